// How a detail prices itself: rounding of rate times quantity, lump-sum
// amounts per cost type, subtotal lines, the user-override flags, the quote
// that prefills a price, and the data-exists tests.
#include "detailtesthelpers.h"

#include "com/bstr.h"

#include <algorithm>

namespace changeeventtest {
namespace {

// Prices single details through their COM interface and checks the amounts, flags, read-only
// states and totals that result. Store lays down the starting values, then a put method or
// UpdateTotals makes the detail calculate, and Amount and FlagSet read the outcome back by
// property name. A RecordingTotaller plays two parts: attached with SetTotaller it hears requests
// to recalculate, and passed to UpdateTotals it collects sums per total kind. Tests that need
// their inputs in place before any calculation build the line without a totaller and attach one
// afterwards, so that order matters.
class DetailPricing : public DetailRulesFixture {
 protected:
  // A new amount line priced by the given method, given a totaller.
  CComPtr<IChangeEventDetail> PricedLine(LONG pricing, RecordingTotaller* totaller) {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"PricingMethod", CComVariant(pricing)}});
    // A null totaller leaves the detail without one. Tests use this to store inputs first, or to
    // see how a detail behaves when it has nobody to report to.
    if (totaller) {
      // EXPECT is used because the fatal ASSERT macros contain a plain return and do not compile
      // in a function that returns a value.
      EXPECT_EQ(S_OK, detail->SetTotaller(totaller));
    }
    return detail;
  }
};

// Each case puts the same rates on the price and the cost side, so one expected amount checks
// both. A cost type's own quantity or rate takes precedence over the line's, and the missing one
// is borrowed from the line: 3 of its own at the line rate 10 gives 30.00, while 2.5 at 1.1 gives
// 2.75 and ignores the line's 4 at 7. The halves, such as 0.125 and 1.125, are exact in binary, so
// they test the rounding rule and not a representation error.
TEST_F(DetailPricing, LumpSumAmountsRoundHalvesAwayFromZero) {
  struct Case {
    double lineQuantity, typeQuantity, lineRate, typeRate, amount;
  } cases[] = {
      {2, 0, 10, 25.5, 51.00},       // the cost type's rate on the line quantity
      {2, 3, 10, 0, 30.00},          // the line rate on the cost type's quantity
      {2, 0, 10, 0, 0.00},           // neither of its own: nothing
      {1, 0, 0, 0.125, 0.13},        // a half cent goes up ...
      {1, 0, 0, -0.125, -0.13},      // ... and down for a negative amount
      {0, 1, 0, -1.125, -1.13},
      {4, 2.5, 7, 1.1, 2.75},
      {1, 0.000001, 3, 0, 0.00},     // a quantity of its own however small
  };
  for (const Case& c : cases) {
    CComPtr<IChangeEventDetail> detail = PricedLine(kLumpSum, nullptr);
    Store(detail, {{"Quantity", CComVariant(c.lineQuantity)},
                   {"OtherQuantity", CComVariant(c.typeQuantity)},
                   {"UnitPrice", CComVariant(c.lineRate)},
                   {"OtherUnitPrice", CComVariant(c.typeRate)},
                   {"UnitCost", CComVariant(c.lineRate)},
                   {"OtherUnitCost", CComVariant(c.typeRate)}});
    CComPtr<RecordingTotaller> totaller = NewTotaller();
    ASSERT_EQ(S_OK, detail->SetTotaller(totaller));
    // UpdateTotals takes the address of an interface pointer, so a raw pointer is handed over
    // while the smart pointer keeps the reference. Here the same object is both the detail's
    // totaller and the collector of sums.
    ICETotals* totals = totaller;
    ASSERT_EQ(S_OK, detail->UpdateTotals(Text("J-100"), &totals)) << ErrorText();
    EXPECT_DOUBLE_EQ(c.amount, Amount(detail, "OtherPriceAmount"))
        << c.lineQuantity << " " << c.typeQuantity << " " << c.lineRate << " " << c.typeRate;
    EXPECT_DOUBLE_EQ(c.amount, Amount(detail, "OtherCostAmount"));
    EXPECT_DOUBLE_EQ(c.amount, totaller->totals[CETT_CED_OTHER_AMOUNT]);
    // The other cost types have neither a quantity nor a rate of their own and add nothing, so the
    // line's total equals this one amount. In the first case that is 2 x 25.5 = 51, without the
    // line's own 2 x 10.
    EXPECT_DOUBLE_EQ(c.amount, Amount(detail, "TotalAmount"));
  }
}

// Rounding is applied to the product and not to the rate: 3 x 0.3333 = 0.9999 becomes 1.00,
// whereas a rate rounded to 0.33 first would give 0.99.
TEST_F(DetailPricing, TimeAndMaterialPriceAndCostAreRoundedRateTimesQuantity) {
  struct Case {
    double quantity, unitPrice, unitCost, price, cost;
  } cases[] = {
      {1, 0.125, 0.125, 0.13, 0.13},
      {1, -0.125, -0.125, -0.13, -0.13},
      {3, 0.3333, 2.5, 1.00, 7.50},
      {2, 2.5, 0, 5.00, 0.00},
  };
  for (const Case& c : cases) {
    CComPtr<RecordingTotaller> totaller = NewTotaller();
    CComPtr<IChangeEventDetail> detail = PricedLine(kTimeAndMaterial, totaller);
    // With the totaller already attached, each put may recalculate at once. The amounts are read
    // only after quantity and both rates are in, so they reflect the full set of inputs.
    ASSERT_EQ(S_OK, detail->put_Quantity(c.quantity)) << ErrorText();
    ASSERT_EQ(S_OK, detail->put_UnitPrice(c.unitPrice)) << ErrorText();
    ASSERT_EQ(S_OK, detail->put_UnitCost(c.unitCost)) << ErrorText();
    double price = 0, cost = 0;
    EXPECT_EQ(S_OK, detail->get_Price(&price));
    EXPECT_EQ(S_OK, detail->get_CostAmount(&cost));
    EXPECT_DOUBLE_EQ(c.price, price) << c.quantity << " x " << c.unitPrice;
    EXPECT_DOUBLE_EQ(c.cost, cost) << c.quantity << " x " << c.unitCost;
    // A new line works out its own amounts and then asks for a new-row total.
    EXPECT_GT(totaller->recalculations, 0);
    EXPECT_EQ(CETO_CHANGEEVENTDETAIL, totaller->lastOriginator);
    EXPECT_EQ(1, totaller->lastNewRow);
    // A recalculation must not leave the totaller suspended.
    EXPECT_FALSE(totaller->Suspended());
  }
}

// Hears the after-events of a detail: "<name> <read-only>" for each.
class CReadOnlyLog : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<vyMiddleLayerBusiness::IPropertyUpdateSink,
                                          &IIDOf<vyMiddleLayerBusiness::IPropertyUpdateSink>> {
 public:
  VY_COM_INTERFACES(CReadOnlyLog, VY_COM_ENTRY(vyMiddleLayerBusiness::IPropertyUpdateSink),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPropertyUpdateSink))
  HRESULT OnPropertyUpdate(BSTR name, VARIANT_BOOL readOnly, VARIANT) override {
    // VARIANT_TRUE is -1, so the flag is compared with that constant. The new value passed with
    // the event is ignored.
    heard << QStringFromBSTR(name) + (readOnly == VARIANT_TRUE ? QStringLiteral(" 1") : QStringLiteral(" 0"));
    return S_OK;
  }
  QStringList heard;
};

// A recalculation opens every property and then puts each read-only state
// back: silently for the four carried properties, and for every other one
// with its events, in the order of the names as text (letter case counts).
TEST_F(DetailPricing, ARecalculationPutsTheReadOnlyStatesBackAndAnnouncesThemByName) {
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  CComPtr<IChangeEventDetail> detail = PricedLine(kTimeAndMaterial, totaller);
  CChangeEventDetail* object = DetailObject(detail);
  // PricingMethod is one of the carried properties. Locking it gives the recalculation a state to
  // restore there, which must come back without an event.
  object->GetDomainProperty(Text("PricingMethod"))->SetReadOnly(true);
  CComObject<CReadOnlyLog>* log = nullptr;
  // CreateInstance returns an object with a reference count of zero. The smart pointer below takes
  // the first reference and keeps the object alive, and the raw pointer stays usable for reading
  // the log.
  ASSERT_EQ(S_OK, CComObject<CReadOnlyLog>::CreateInstance(&log));
  CComPtr<vyMiddleLayerBusiness::IPropertyUpdateSink> sink(log);
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::INamedProperty>(detail.p)->Advise(sink, &cookie));

  // The second round sees the state of its own time, not the first one's.
  for (int round = 0; round < 2; ++round) {
    const bool described = round == 0;
    object->GetDomainProperty(Text("Description"))->SetReadOnly(described);
    // Cleared after the read-only state is set, so that an event from that change cannot be
    // counted as part of the recalculation.
    log->heard.clear();
    // The rate is 10.5 in the first round and 11.5 in the second, so both rounds put a value that
    // really changes.
    ASSERT_EQ(S_OK, detail->put_UnitPrice(10.5 + round)) << ErrorText();
    const QStringList carried = {"CEStatus", "HasRevenueBeenSent", "HaveEstimatesBeenSent", "PricingMethod"};
    QStringList expected;
    // The expected lines are built from the states found after the put. They prove that events and
    // states agree, and the checks on Description, PricingMethod and Price below prove that the
    // states themselves are right.
    for (const auto& [name, property] : object->DomainProperties()) {
      if (carried.contains(name.ToQString())) continue;
      expected << name.ToQString() + (property->IsReadOnly() ? QStringLiteral(" 1") : QStringLiteral(" 0"));
    }
    // QString compares by character code, which gives the case-sensitive order the events must
    // follow, whatever order the property collection has.
    std::sort(expected.begin(), expected.end());
    // Guards the subtraction below, which would give a negative start if fewer events were heard
    // than expected.
    ASSERT_GE(log->heard.size(), expected.size());
    // Only the tail is compared, because the put and the calculation may raise events of their own
    // before the states are put back. With 45 events heard and 40 expected, the comparison would
    // start at index 5.
    EXPECT_EQ(expected, log->heard.mid(log->heard.size() - expected.size())) << round;
    EXPECT_TRUE(expected.contains(described ? QStringLiteral("Description 1") : QStringLiteral("Description 0")));
    EXPECT_EQ(described, object->GetDomainProperty(Text("Description"))->IsReadOnly());
    EXPECT_TRUE(object->GetDomainProperty(Text("PricingMethod"))->IsReadOnly());
    EXPECT_FALSE(object->GetDomainProperty(Text("Price"))->IsReadOnly());
  }
}

TEST_F(DetailPricing, ALumpSumLineAddsEachCostTypeAndItsSumsIntoTheTotals) {
  CComPtr<IChangeEventDetail> detail = PricedLine(kLumpSum, nullptr);
  Store(detail, {{"Quantity", CComVariant(2.0)},
                 {"UnitPrice", CComVariant(10.0)},
                 {"UnitCost", CComVariant(6.0)},
                 {"LaborUnitPrice", CComVariant(25.5)},
                 {"MaterialQuantity", CComVariant(3.0)},
                 {"EquipmentUnitCost", CComVariant(-0.125)},
                 {"EquipmentQuantity", CComVariant(1.0)}});
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  ASSERT_EQ(S_OK, detail->SetTotaller(totaller));
  // A second recorder collects the sums, so what UpdateTotals adds is seen apart from anything the
  // detail's own totaller receives.
  CComPtr<RecordingTotaller> totals = NewTotaller();
  ICETotals* given = totals;
  ASSERT_EQ(S_OK, detail->UpdateTotals(Text("J-100"), &given)) << ErrorText();

  // Labor has only a price rate, so it borrows the line quantity: 2 x 25.5 = 51.
  EXPECT_DOUBLE_EQ(51.0, Amount(detail, "LaborPriceAmount"));
  EXPECT_DOUBLE_EQ(0.0, Amount(detail, "LaborCostAmount"));  // no cost rate or quantity of its own
  // Material has only a quantity and borrows both line rates: 3 x 10 = 30 and 3 x 6 = 18.
  EXPECT_DOUBLE_EQ(30.0, Amount(detail, "MaterialPriceAmount"));
  EXPECT_DOUBLE_EQ(18.0, Amount(detail, "MaterialCostAmount"));
  // Equipment mixes the two: its quantity 1 takes the line price 10, but its own cost rate gives
  // -0.125, rounded to -0.13.
  EXPECT_DOUBLE_EQ(10.0, Amount(detail, "EquipmentPriceAmount"));
  EXPECT_DOUBLE_EQ(-0.13, Amount(detail, "EquipmentCostAmount"));
  EXPECT_DOUBLE_EQ(0.0, Amount(detail, "OtherPriceAmount"));
  EXPECT_DOUBLE_EQ(91.0, Amount(detail, "TotalAmount"));
  // The sums are made from rounded amounts: 51 + 30 + 10 = 91 for the price and 18 - 0.13 = 17.87
  // for the cost.
  EXPECT_DOUBLE_EQ(17.87, Amount(detail, "TotalCost"));
  EXPECT_DOUBLE_EQ(51.0, totals->totals[CETT_CED_LABOR_AMOUNT]);
  EXPECT_DOUBLE_EQ(-0.13, totals->totals[CETT_CED_EQUIPMENT_COST]);
  for (EnumCETotalType kind : {CETT_ACCUMULATOR_AMOUNT, CETT_CED_SUBTOTAL_AMOUNT, CETT_CED_ACCUMULATOR_AMOUNT,
                               CETT_CEA_SUBTOTAL_AMOUNT, CETT_CED_LUMP_SUM_PRICE}) {
    EXPECT_DOUBLE_EQ(91.0, totals->totals[kind]) << kind;
  }
  EXPECT_DOUBLE_EQ(17.87, totals->totals[CETT_ACCUMULATOR_COST]);
  // The line-level amounts belong to time and material and stay as they were.
  EXPECT_DOUBLE_EQ(0.0, Amount(detail, "Price"));
  // The computed totals are read-only again once the recalculation is over.
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
  EXPECT_EQ(S_OK, named->GetProperty(Text("TotalAmount"), &locked, &value));
  EXPECT_EQ(VARIANT_TRUE, locked);
  EXPECT_FALSE(totaller->Suspended());
}

TEST_F(DetailPricing, ASubtotalLineShowsTheAmountLinesSinceThePreviousOne) {
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  // The override flag makes the stored price stand as typed, since the line has no quantity or
  // rate to calculate it from.
  const auto line = [&](double price) {
    CComPtr<IChangeEventDetail> detail = PricedLine(kTimeAndMaterial, nullptr);
    Store(detail, {{"UserPrice", CComVariant(true)}, {"Price", CComVariant(price)}});
    EXPECT_EQ(S_OK, detail->SetTotaller(totaller));
    return detail;
  };
  const auto subtotal = [&] {
    CComPtr<IChangeEventDetail> detail = PricedLine(kTimeAndMaterial, nullptr);
    Store(detail, {{"DetailType", CComVariant(static_cast<LONG>(DT_SUBTOTAL))}});
    EXPECT_EQ(S_OK, detail->SetTotaller(totaller));
    return detail;
  };
  std::vector<CComPtr<IChangeEventDetail>> set = {line(100), line(50), subtotal(), line(30), subtotal()};
  ICETotals* totals = totaller;
  // The lines share one set of totals and must be visited in their order, because a subtotal shows
  // what has built up since the subtotal before it: 100 + 50 = 150, then 30 alone.
  for (const auto& detail : set) ASSERT_EQ(S_OK, detail->UpdateTotals(Text("J-100"), &totals)) << ErrorText();
  EXPECT_DOUBLE_EQ(150.0, Amount(set[2], "Price"));
  EXPECT_DOUBLE_EQ(30.0, Amount(set[4], "Price"));
  // A subtotal adds nothing of its own to the event's total.
  EXPECT_DOUBLE_EQ(180.0, totaller->totals[CETT_ACCUMULATOR_AMOUNT]);
  // The running subtotal is zero here because the last line is a subtotal, which starts it afresh.
  EXPECT_DOUBLE_EQ(0.0, totaller->totals[CETT_CED_SUBTOTAL_AMOUNT]);
}

TEST_F(DetailPricing, ATypedAmountWinsUntilItAndItsQuantitiesAreZeroAgain) {
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  CComPtr<IChangeEventDetail> detail = PricedLine(kLumpSum, totaller);
  ASSERT_EQ(S_OK, detail->put_LaborUnitPrice(40.0)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_LaborPriceAmount(120.0)) << ErrorText();
  EXPECT_TRUE(FlagSet(detail, "UserLaborPriceAmount"));
  EXPECT_FALSE(FlagSet(detail, "UserLaborCostAmount"));
  ASSERT_EQ(S_OK, detail->put_LaborQuantity(2.0)) << ErrorText();
  // Not 2 x 40: the typed amount is kept.
  EXPECT_DOUBLE_EQ(120.0, Amount(detail, "LaborPriceAmount"));
  // The quantity goes to zero first, so that when the amount is then put to zero nothing is left
  // to hold the override flag.
  ASSERT_EQ(S_OK, detail->put_LaborQuantity(0.0));
  ASSERT_EQ(S_OK, detail->put_LaborPriceAmount(0.0));
  EXPECT_FALSE(FlagSet(detail, "UserLaborPriceAmount"));

  // Under time and material a cost-type amount sets the line's price flag.
  CComPtr<IChangeEventDetail> line = PricedLine(kTimeAndMaterial, totaller);
  ASSERT_EQ(S_OK, line->put_Quantity(1.0));
  ASSERT_EQ(S_OK, line->put_LaborPriceAmount(75.0));
  EXPECT_TRUE(FlagSet(line, "UserPrice"));
  EXPECT_FALSE(FlagSet(line, "UserLaborPriceAmount"));
}

TEST_F(DetailPricing, WithoutATotallerNoFlagChangesAndNothingIsTotalled) {
  CComPtr<IChangeEventDetail> detail = PricedLine(kLumpSum, nullptr);
  ASSERT_EQ(S_OK, detail->put_LaborPriceAmount(120.0));
  EXPECT_DOUBLE_EQ(120.0, Amount(detail, "LaborPriceAmount"));
  EXPECT_FALSE(FlagSet(detail, "UserLaborPriceAmount"));
  CComPtr<RecordingTotaller> totals = NewTotaller();
  ICETotals* given = totals;
  EXPECT_EQ(S_OK, detail->UpdateTotals(Text("J-100"), &given));
  // An empty collection means that no kind of total was touched at all, not even with a zero.
  EXPECT_TRUE(totals->totals.empty());
  // The null pointer is refused even though this detail has no totaller and would have added
  // nothing.
  EXPECT_EQ(E_POINTER, detail->UpdateTotals(Text("J-100"), nullptr));
}

TEST_F(DetailPricing, AValueThatDoesNotChangeIsNotCheckedButStillRecalculates) {
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  CComPtr<IChangeEventDetail> detail = PricedLine(kTimeAndMaterial, totaller);
  ASSERT_EQ(S_OK, detail->put_Quantity(2.0));
  const int before = totaller->recalculations;
  CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(detail.p);
  // Making the object read-only turns the pre-put check into a visible refusal, so a put that
  // still succeeds must have skipped it.
  ASSERT_EQ(S_OK, info->put_ReadOnly(VARIANT_TRUE));
  // Within the tolerance of the stored 2: no pre-put check, so no refusal.
  EXPECT_EQ(S_OK, detail->put_Quantity(2.000001));
  EXPECT_EQ(before + 1, totaller->recalculations);
  EXPECT_EQ(E_FAIL, detail->put_Quantity(3.0));
  // This also shows that the earlier 2.000001 was not stored, as it lies outside the few rounding
  // steps that EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(2.0, Amount(detail, "Quantity"));
}

TEST_F(DetailPricing, AQuoteFillsThePriceItStandsFor) {
  struct Case {
    const char* what;
    LONG pricing;
    bool unitPriceContractItem;
    double existingPrice;
    double price;
    bool userPrice;
  } cases[] = {
      {"time and material", kTimeAndMaterial, false, 0.0, 500.0, true},
      {"a price too small to count", kTimeAndMaterial, false, 0.000001, 500.0, true},
      {"a price already typed", kTimeAndMaterial, false, 0.5, 0.5, true},
      {"a unit-price contract item", kTimeAndMaterial, true, 0.0, 0.0, false},
      // Lump sum goes to the material or subcontract amount, by the vendor's
      // commitments on the job; without a vendor neither is filled.
      {"lump sum without a vendor", kLumpSum, false, 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    CComPtr<RecordingTotaller> totaller = NewTotaller();
    CComPtr<IChangeEventDetail> detail = PricedLine(c.pricing, totaller);
    // The limit 0.1 only splits this table's prices: 0.5 is marked as typed, while 0.000001 is not
    // and so may be replaced by the quote.
    const VARIANT_BOOL typed = c.existingPrice > 0.1 ? VARIANT_TRUE : VARIANT_FALSE;
    Store(detail, {{"Price", CComVariant(c.existingPrice)},
                   {"UserPrice", CComVariant(typed == VARIANT_TRUE)},
                   {"UnitPriceContractItem", CComVariant(c.unitPriceContractItem)}});
    ASSERT_EQ(S_OK, detail->put_QuoteAmount(500.0)) << c.what << ": " << ErrorText();
    EXPECT_DOUBLE_EQ(500.0, Amount(detail, "QuoteAmount")) << c.what;
    EXPECT_DOUBLE_EQ(c.price, Amount(detail, "Price")) << c.what;
    // A price filled from the quote carries the same override flag as a typed one.
    EXPECT_EQ(c.userPrice, FlagSet(detail, "UserPrice")) << c.what;
    EXPECT_DOUBLE_EQ(0.0, Amount(detail, "MaterialPriceAmount")) << c.what;
    EXPECT_DOUBLE_EQ(0.0, Amount(detail, "SubcontractPriceAmount")) << c.what;
  }
}

TEST_F(DetailPricing, TheDataExistsTestsLookAtTheirOwnAmounts) {
  using Test = HRESULT (IChangeEventDetail::*)(VARIANT_BOOL*);
  // Holding the method as a member pointer lets one loop run all the tests. The limit shows in the
  // values: 0.000009 does not count as data, 0.00001 does, and -3 counts despite its sign.
  struct Case {
    const char* what;
    Test test;
    LONG pricing;
    const char* name;
    double value;
    bool exists;
  } cases[] = {
      {"price", &IChangeEventDetail::DoesTMPriceDataExist, kLumpSum, "Price", 1.0, true},
      {"quote under T&M", &IChangeEventDetail::DoesTMPriceDataExist, kTimeAndMaterial, "QuoteAmount", 9.0, true},
      {"quote under lump sum", &IChangeEventDetail::DoesTMPriceDataExist, kLumpSum, "QuoteAmount", 9.0, false},
      {"tiny price", &IChangeEventDetail::DoesTMPriceDataExist, kTimeAndMaterial, "Price", 0.000009, false},
      {"cost", &IChangeEventDetail::DoesTMCostDataExist, kLumpSum, "CostAmount", -3.0, true},
      {"unit price", &IChangeEventDetail::DoesTMUnitPriceDataExist, kLumpSum, "UnitPrice", 2.0, true},
      {"unit cost", &IChangeEventDetail::DoesTMUnitCostDataExist, kLumpSum, "UnitPrice", 2.0, false},
      {"overhead price", &IChangeEventDetail::DoesLSPriceDataExist, kLumpSum, "OverheadPriceAmount", 4.0, true},
      {"quote without a vendor", &IChangeEventDetail::DoesLSPriceDataExist, kLumpSum, "QuoteAmount", 500.0, false},
      {"other cost", &IChangeEventDetail::DoesLSCostDataExist, kLumpSum, "OtherCostAmount", 1.0, true},
      {"equipment unit price", &IChangeEventDetail::DoesLSUnitPriceDataExist, kLumpSum, "EquipmentUnitPrice", 1.0, true},
      {"labor unit cost", &IChangeEventDetail::DoesLSUnitCostDataExist, kLumpSum, "LaborUnitCost", 0.00001, true},
      {"line cost is no cost-type cost", &IChangeEventDetail::DoesLSCostDataExist, kLumpSum, "CostAmount", 1.0, false},
  };
  for (const Case& c : cases) {
    CComPtr<IChangeEventDetail> detail = PricedLine(c.pricing, nullptr);
    // Only one amount is stored per case, so a positive answer can come from that property alone.
    Store(detail, {{c.name, CComVariant(c.value)}});
    // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so a method that succeeds without writing its
    // result fails the check.
    VARIANT_BOOL exists = 5;
    EXPECT_EQ(S_OK, (detail.p->*c.test)(&exists)) << c.what;
    EXPECT_EQ(c.exists ? VARIANT_TRUE : VARIANT_FALSE, exists) << c.what;
    // A null result pointer gives E_FAIL from these methods, unlike the E_POINTER that
    // UpdateTotals returns for its null argument.
    EXPECT_EQ(E_FAIL, (detail.p->*c.test)(nullptr)) << c.what;
  }
}

}  // namespace
}  // namespace changeeventtest
