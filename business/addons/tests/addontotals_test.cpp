// The money side of an add-on against a scripted totaller: the base a
// percentage line takes, its rounding, what each line type adds to the
// running totals, and the transaction rows it records.
#include "addondoubles.h"
#include "addonfixture.h"

namespace addontest {
namespace {

// Each test runs with its own totaller and handler. Neither is attached to a line by the fixture:
// a test first fills in the totals or sets the line's values, then attaches the double through
// Total, SetTotaller or SetTransactionHandler.
class AddonTotals : public AddonFixture {
 protected:
  void SetUp() override {
    AddonFixture::SetUp();
    // The raw pointer gives the tests the double's own fields, while the returned reference keeps
    // the object alive.
    totallerHeld_ = MakeDouble(&totaller);
    handlerHeld_ = MakeDouble(&handler);
  }
  void TearDown() override {
    // The doubles are let go in the reverse of the SetUp order, before the base fixture ends. The
    // raw pointers must not be used after this.
    totallerHeld_.Release();
    handlerHeld_.Release();
    AddonFixture::TearDown();
  }

  // A percentage line of a saved change event, its amounts open.
  CComPtr<IAddon> PercentageLine() {
    // No type is set here: the tests rely on a new line being a percentage line. The two helpers
    // below start from this one and change the type.
    CComPtr<IAddon> addon = NewAddon();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
    return addon;
  }
  CComPtr<IAddon> AmountLine(double price, double cost) {
    CComPtr<IAddon> addon = PercentageLine();
    EXPECT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
    EXPECT_EQ(S_OK, addon->put_Price(price));
    EXPECT_EQ(S_OK, addon->put_CostAmount(cost));
    return addon;
  }
  CComPtr<IAddon> SubtotalLine() {
    CComPtr<IAddon> addon = PercentageLine();
    EXPECT_EQ(S_OK, addon->put_AddonType(AT_SUBTOTAL));
    return addon;
  }
  // The totaller asks the line for its share, as it does in its calculation.
  void Total(IAddon* addon) {
    // The totaller must be set before UpdateTotals is called; a line without one answers S_OK and
    // computes nothing. The same double serves as totaller and as the totals, so the casts choose
    // the interface. An ASSERT that fails here leaves this helper only, and the test goes on.
    ASSERT_EQ(S_OK, addon->SetTotaller(static_cast<ICETotaller*>(totaller)));
    ASSERT_EQ(S_OK, addon->UpdateTotals(nullptr, static_cast<ICETotals*>(totaller)));
  }
  // The subscript adds a zero entry for a kind that is not there yet. Tests that check for empty
  // totals therefore look at the map directly.
  double Kind(EnumCETotalType kind) { return totaller->totals[kind]; }

  CComObject<CScriptedTotaller>* totaller = nullptr;
  CComObject<CScriptedHandler>* handler = nullptr;

 private:
  // These references own the doubles; the public pointers above only borrow them.
  CComPtr<IUnknown> totallerHeld_;
  CComPtr<IUnknown> handlerHeld_;
};

TEST_F(AddonTotals, APercentageOfLaborTakesTheLaborDetailsAsItsBaseAndAddsItsAmountsToTheRunningTotals) {
  CComPtr<IAddon> addon = PercentageLine();
  ASSERT_EQ(S_OK, addon->put_Labor(VARIANT_TRUE));
  ASSERT_EQ(S_OK, addon->put_Percentage(10.0));
  ASSERT_EQ(S_OK, addon->put_CostPercentage(5.0));
  // The material amount is there to be left out: with it the base would be 1500. From labor alone
  // the price is 10% of 1000 = 100 and the cost is 5% of 800 = 40.
  totaller->totals = {{CETT_CED_LABOR_AMOUNT, 1000.0}, {CETT_CED_LABOR_COST, 800.0}, {CETT_CED_MATERIAL_AMOUNT, 500.0}};
  Total(addon);
  EXPECT_EQ(1000.0, Number(addon, "Base"));
  EXPECT_EQ(800.0, Number(addon, "CostBase"));
  EXPECT_EQ(100.0, Number(addon, "Price"));
  EXPECT_EQ(40.0, Number(addon, "CostAmount"));
  // None of these six kinds was filled in beforehand, so each must end up holding exactly this
  // line's share. The kind is printed on a failure to show which pair went wrong.
  for (auto [amount, cost] : {std::pair{CETT_ACCUMULATOR_AMOUNT, CETT_ACCUMULATOR_COST},
                              std::pair{CETT_CEA_ACCUMULATOR_AMOUNT, CETT_CEA_ACCUMULATOR_COST},
                              std::pair{CETT_CEA_SUBTOTAL_AMOUNT, CETT_CEA_SUBTOTAL_COST}}) {
    EXPECT_EQ(100.0, Kind(amount)) << amount;
    EXPECT_EQ(40.0, Kind(cost)) << cost;
  }
  // The totaller stays suspended through the line's own writes, and not after.
  EXPECT_EQ(1, totaller->mostSuspended);
  EXPECT_EQ(0, totaller->suspendCount);
  // Its computed fields are locked again as they were.
  EXPECT_FALSE(ReadOnly(addon, "Price"));
  EXPECT_TRUE(ReadOnly(addon, "Category"));
}

TEST_F(AddonTotals, WithNoCostTypeChosenThePercentageTakesEveryDetail) {
  CComPtr<IAddon> addon = PercentageLine();
  ASSERT_EQ(S_OK, addon->put_Percentage(10.0));
  // The base comes from the accumulated details here and not from a single cost type: 10% of 1500
  // = 150.
  totaller->totals = {{CETT_CED_ACCUMULATOR_AMOUNT, 1500.0}, {CETT_CED_ACCUMULATOR_COST, 900.0}};
  Total(addon);
  EXPECT_EQ(1500.0, Number(addon, "Base"));
  EXPECT_EQ(150.0, Number(addon, "Price"));
}

TEST_F(AddonTotals, ACumulativePercentageTakesEverythingBeforeIt) {
  CComPtr<IAddon> first = PercentageLine();
  ASSERT_EQ(S_OK, first->put_Labor(VARIANT_TRUE));
  ASSERT_EQ(S_OK, first->put_Percentage(10.0));
  CComPtr<IAddon> second = PercentageLine();
  ASSERT_EQ(S_OK, second->put_Cumulate(VARIANT_TRUE));
  ASSERT_EQ(S_OK, second->put_Percentage(5.0));
  EXPECT_TRUE(ReadOnly(second, "Labor"));  // a cumulative line chooses no cost type
  totaller->totals = {{CETT_CED_LABOR_AMOUNT, 1000.0}, {CETT_ACCUMULATOR_AMOUNT, 2000.0}};
  // The order matters. The first line adds 10% of 1000 = 100 to the accumulator, which makes 2100,
  // and the second takes 5% of that = 105. Totalled the other way round, the second would see 2000
  // and give 100.
  Total(first);
  Total(second);
  EXPECT_EQ(2100.0, Number(second, "Base"));
  EXPECT_EQ(105.0, Number(second, "Price"));
}

TEST_F(AddonTotals, TypedInBaseOrPriceIsKeptAndStillCounted) {
  CComPtr<IAddon> typedBase = PercentageLine();
  // The flag marks the base as typed in. Without it the line would take the 1000 of the details as
  // its base and give 100 instead of 40.
  ASSERT_EQ(S_OK, typedBase->put_UserBase(VARIANT_TRUE));
  ASSERT_EQ(S_OK, typedBase->put_Base(400.0));
  ASSERT_EQ(S_OK, typedBase->put_Percentage(10.0));
  CComPtr<IAddon> typedPrice = PercentageLine();
  // Here the price itself is typed in, so the 50 percent must not replace the 7 with a computed
  // amount.
  ASSERT_EQ(S_OK, typedPrice->put_UserPrice(VARIANT_TRUE));
  ASSERT_EQ(S_OK, typedPrice->put_Price(7.0));
  ASSERT_EQ(S_OK, typedPrice->put_Percentage(50.0));
  totaller->totals = {{CETT_CED_ACCUMULATOR_AMOUNT, 1000.0}};
  Total(typedBase);
  EXPECT_EQ(400.0, Number(typedBase, "Base"));
  EXPECT_EQ(40.0, Number(typedBase, "Price"));
  Total(typedPrice);
  EXPECT_EQ(7.0, Number(typedPrice, "Price"));
  // Both lines count towards the run: 40 from the typed base plus 7 from the typed price.
  EXPECT_EQ(47.0, Kind(CETT_ACCUMULATOR_AMOUNT));
}

TEST_F(AddonTotals, PercentagesAreRoundedToTheCentHalvesAwayFromZero) {
  // 12.5% of 1 is 0.125 and goes up to 0.13, where rounding halves to even would give 0.12. The
  // negative base mirrors it to -0.13. 10% of 0.05 is 0.005 and becomes a whole cent, 3.333 loses
  // its last digit, and 3.3 stays as it is.
  const struct {
    double percentage;
    double base;
    double price;
  } cases[] = {{3.333, 100.0, 3.33}, {12.5, 1.0, 0.13}, {12.5, -1.0, -0.13}, {10.0, 0.05, 0.01}, {33.0, 10.0, 3.3}};
  for (const auto& c : cases) {
    CComPtr<IAddon> addon = PercentageLine();
    // With a typed base the result does not depend on the totaller, which is shared by the cases
    // and still holds the shares of the earlier ones.
    ASSERT_EQ(S_OK, addon->put_UserBase(VARIANT_TRUE));
    ASSERT_EQ(S_OK, addon->put_Base(c.base));
    ASSERT_EQ(S_OK, addon->put_Percentage(c.percentage));
    Total(addon);
    // Amounts such as 3.33 have no exact binary form, so the comparison allows for the last few
    // bits.
    EXPECT_DOUBLE_EQ(c.price, Number(addon, "Price")) << c.percentage << "% of " << c.base;
  }
}

TEST_F(AddonTotals, ASubtotalShowsTheRunSinceThePreviousOneAndStartsTheNext) {
  // The run already holds 1500 before the first add-on. The two amount lines bring it to 1500 + 50
  // + 25 = 1575, with a cost of 30 + 20 = 50.
  totaller->totals = {{CETT_CEA_SUBTOTAL_AMOUNT, 1500.0}};
  // The line itself is a temporary and is gone after this statement; what it added stays in the
  // totaller.
  Total(AmountLine(50.0, 30.0));
  Total(AmountLine(25.0, 20.0));
  CComPtr<IAddon> first = SubtotalLine();
  Total(first);
  EXPECT_EQ(1575.0, Number(first, "Price"));
  EXPECT_EQ(50.0, Number(first, "CostAmount"));
  // Showing the subtotal also sets the run back to zero, for the amount and the cost alike.
  EXPECT_EQ(0.0, Kind(CETT_CEA_SUBTOTAL_AMOUNT));
  EXPECT_EQ(0.0, Kind(CETT_CEA_SUBTOTAL_COST));
  // A subtotal adds nothing of its own.
  EXPECT_EQ(75.0, Kind(CETT_ACCUMULATOR_AMOUNT));
  EXPECT_EQ(75.0, Kind(CETT_CEA_ACCUMULATOR_AMOUNT));

  Total(AmountLine(10.0, 0.0));
  CComPtr<IAddon> second = SubtotalLine();
  Total(second);
  // Just the line since the first subtotal. Had the run not been reset, this would be 1585.
  EXPECT_EQ(10.0, Number(second, "Price"));
}

TEST_F(AddonTotals, WithoutATotallerOrTotalsNothingIsComputed) {
  CComPtr<IAddon> addon = PercentageLine();
  // Missing totals are an error, but a missing totaller is not: the next call succeeds and leaves
  // the totals untouched.
  EXPECT_EQ(E_POINTER, addon->UpdateTotals(nullptr, nullptr));
  EXPECT_EQ(S_OK, addon->UpdateTotals(nullptr, static_cast<ICETotals*>(totaller)));
  EXPECT_TRUE(totaller->totals.empty());
}

TEST_F(AddonTotals, AnEditOfANewLineAddsItsShareAndAsksTheTotallerForANewRow) {
  CComPtr<IAddon> addon = PercentageLine();
  ASSERT_EQ(S_OK, addon->SetTotaller(static_cast<ICETotaller*>(totaller)));
  totaller->totals = {{CETT_CED_ACCUMULATOR_AMOUNT, 200.0}};
  // The totaller is already attached, so the setter itself works out the price, 10% of 200 = 20,
  // with no call to UpdateTotals.
  ASSERT_EQ(S_OK, addon->put_Percentage(10.0));
  EXPECT_EQ(20.0, Number(addon, "Price"));
  ASSERT_FALSE(totaller->calculations.empty());
  EXPECT_EQ(CETO_ADDON, totaller->calculations.back().first);
  EXPECT_EQ(1, totaller->calculations.back().second);  // the value 1, not VARIANT_TRUE

  // Once the set counts it, an edit only asks for the recalculation.
  ASSERT_EQ(S_OK, addon->put_bDoTotalling(VARIANT_TRUE));
  // The totals are emptied so that any amount the next edit added would show up. The edit must
  // leave them empty and ask for a calculation with 0, not with 1 as for a new row.
  totaller->totals.clear();
  ASSERT_EQ(S_OK, addon->put_Percentage(20.0));
  EXPECT_TRUE(totaller->totals.empty());
  EXPECT_EQ(0, totaller->calculations.back().second);
}

// ---------------------------------------------------------------------------
// Transaction rows.

TEST_F(AddonTotals, ANewLineRecordsItsValuesAsNewDataWhenItJoinsTheHandler) {
  CComPtr<IAddon> addon = AmountLine(80.0, 60.0);
  ASSERT_EQ(S_OK, addon->put_Description(Text("Permit")));
  // The values were set before the handler was there, so joining it is what records them. The old
  // side is switched off for this, and both switches end at 0.
  ASSERT_EQ(S_OK, addon->SetTransactionHandler(static_cast<ICETransactionHandler*>(handler)));
  EXPECT_EQ((std::vector<QString>{QStringLiteral("SetIgnoreOldData(1)"), QStringLiteral("SetIgnoreNewData(0)"),
                                  QStringLiteral("SetIgnoreOldData(0)")}),
            handler->calls);
  // Price, cost, description, contract item and exclusion: no cost code,
  // extra or category to record.
  std::vector<long> properties;
  for (const Row& row : handler->rows) {
    properties.push_back(row.property);
    EXPECT_EQ(IdOf(addon), row.index);
  }
  EXPECT_EQ((std::vector<long>{TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_PROPTYPE_COST_AMOUNT, TRAN_PROPTYPE_DESCRIPTION,
                               TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_PROPTYPE_EXCLUDE}),
            properties);
  EXPECT_EQ(TRAN_GROUPTYPE_ALL, handler->rows[3].group);
  EXPECT_EQ(80.0, handler->rows[0].newValue.dblVal);
  // The row carries the same value on its old side too. It is the switch, not the row, that makes
  // this new data only.
  EXPECT_EQ(80.0, handler->rows[0].oldValue.dblVal);
}

TEST_F(AddonTotals, ASetterRecordsARowAlsoWhenTheValueStaysButNotForTwoZeros) {
  CComPtr<IAddon> addon = AmountLine(0.0, 0.0);
  ASSERT_EQ(S_OK, addon->SetTransactionHandler(static_cast<ICETransactionHandler*>(handler)));
  // Joining has recorded rows of its own; they are cleared so that the counts below cover the
  // setters alone.
  handler->rows.clear();
  // Zero to zero is the one unchanged value here that leaves no row.
  ASSERT_EQ(S_OK, addon->put_Price(0.0));
  EXPECT_TRUE(handler->rows.empty());
  ASSERT_EQ(S_OK, addon->put_ContractItem(Text("")));  // locked, unchanged: recorded, not refused
  ASSERT_EQ(1u, handler->rows.size());
  EXPECT_EQ(TRAN_PROPTYPE_CONTRACT_ITEM, handler->rows[0].property);
  ASSERT_EQ(S_OK, addon->put_Price(30.0));
  ASSERT_EQ(2u, handler->rows.size());
  EXPECT_EQ(0.0, handler->rows[1].oldValue.dblVal);
  EXPECT_EQ(30.0, handler->rows[1].newValue.dblVal);
}

TEST_F(AddonTotals, ASubtotalNeverRecordsARow) {
  CComPtr<IAddon> addon = SubtotalLine();
  ASSERT_EQ(S_OK, addon->SetTransactionHandler(static_cast<ICETransactionHandler*>(handler)));
  EXPECT_EQ(S_OK, addon->put_Description(Text("Again")));
  // The rows were not cleared after joining, so this covers the joining as well as the setter.
  EXPECT_TRUE(handler->rows.empty());
}

TEST_F(AddonTotals, DeletingANewLineDropsItsRowsAndASavedLineRecordsItsReversal) {
  CComPtr<IAddon> addon = AmountLine(40.0, 0.0);
  ASSERT_EQ(S_OK, addon->SetTransactionHandler(static_cast<ICETransactionHandler*>(handler)));
  handler->calls.clear();
  handler->rows.clear();
  // Nothing of a new line has been saved, so there is nothing to reverse: its estimate and revenue
  // rows are deleted by id and the switches are reset.
  ASSERT_EQ(S_OK, addon->ReverseTransactionData());
  const QString id = QString::number(IdOf(addon));
  EXPECT_EQ((std::vector<QString>{QStringLiteral("DeleteEstimateTransactions(%1)").arg(id),
                                  QStringLiteral("DeleteRevenueTransactions(%1)").arg(id), QStringLiteral("SetIgnoreNewData(0)"),
                                  QStringLiteral("SetIgnoreOldData(0)")}),
            handler->calls);
  EXPECT_TRUE(handler->rows.empty());

  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(addon.p);
  ASSERT_EQ(S_OK, object->Save()) << ErrorText();
  handler->calls.clear();
  ASSERT_EQ(S_OK, addon->PopulateTransactionMap(TRAN_POPULATE_FOR_ADD));
  EXPECT_TRUE(handler->rows.empty());  // a saved line is not added again
  ASSERT_EQ(S_OK, object->Delete()) << ErrorText();
  // The mirror image of an add: a reversal switches off the new side, where joining the handler
  // switched off the old one.
  EXPECT_EQ(QStringLiteral("SetIgnoreNewData(1)"), handler->calls.at(2));
  EXPECT_FALSE(handler->rows.empty());
  EXPECT_EQ(0, handler->ignoreNew);
  EXPECT_EQ(0, handler->ignoreOld);
}

// A row the handler cannot keep is a lost transaction: the failure comes
// back to the caller instead of a success, and the switches are reset.
TEST_F(AddonTotals, ARowTheHandlerCannotKeepFailsTheRecording) {
  CComPtr<IAddon> addon = AmountLine(40.0, 10.0);
  // The refusal is set up before the line joins, so recording its existing values is what fails
  // first.
  handler->storeResult = E_OUTOFMEMORY;
  EXPECT_EQ(E_OUTOFMEMORY, addon->SetTransactionHandler(static_cast<ICETransactionHandler*>(handler)));
  EXPECT_EQ(0, handler->ignoreOld);
  EXPECT_EQ(0, handler->ignoreNew);
  // A setter whose row is refused stores nothing.
  EXPECT_EQ(E_OUTOFMEMORY, addon->put_Price(55.0));
  EXPECT_EQ(40.0, Number(addon, "Price"));
}

TEST_F(AddonTotals, UpdatePriceAndCostStoreSilently) {
  CComPtr<IAddon> addon = PercentageLine();
  ASSERT_EQ(S_OK, addon->SetTransactionHandler(static_cast<ICETransactionHandler*>(handler)));
  handler->rows.clear();
  // Unlike put_Price, which records a row for a change from 0, these two change the value and
  // leave the handler alone.
  ASSERT_EQ(S_OK, addon->UpdatePrice(12.5));
  ASSERT_EQ(S_OK, addon->UpdateCostAmount(7.5));
  EXPECT_EQ(12.5, Number(addon, "Price"));
  EXPECT_EQ(7.5, Number(addon, "CostAmount"));
  EXPECT_TRUE(handler->rows.empty());
}

}  // namespace
}  // namespace addontest
