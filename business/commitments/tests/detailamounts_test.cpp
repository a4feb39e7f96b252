// A detail's amounts: units times unit cost, the tax of the tax group's
// rate, the amount after tax and back, and what the order's total is told.
#include "commitmentsfixture.h"

namespace commitmentstest {
namespace {

using D = ICommitmentCODetail;

class DetailAmounts : public CommitmentsFixture {};

TEST_F(DetailAmounts, TheTaxGroupsRateGivesTaxAndAmountAndBack) {
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_TaxGroup(Text("TX"))) << ErrorText();
  // 100 at the group's rate of 0.0825 gives 8.25 tax and 108.25 in all.
  ASSERT_EQ(S_OK, detail->put_PreTaxAmount(100.0)) << ErrorText();
  EXPECT_DOUBLE_EQ(8.25, Double(detail, &D::get_Tax));
  EXPECT_DOUBLE_EQ(108.25, Double(detail, &D::get_Amount));

  CComPtr<D> back = NewCommitmentDetail();
  ASSERT_EQ(S_OK, back->put_TaxGroup(Text("TX")));
  // The way back divides by one plus the rate: 108.25 / 1.0825 = 100, which leaves 8.25 as tax.
  ASSERT_EQ(S_OK, back->SetAfterTaxAmount(108.25)) << ErrorText();
  EXPECT_DOUBLE_EQ(100.0, Double(back, &D::get_PreTaxAmount));
  EXPECT_DOUBLE_EQ(8.25, Double(back, &D::get_Tax));
  EXPECT_DOUBLE_EQ(108.25, Double(back, &D::get_Amount));
}

TEST_F(DetailAmounts, APreTaxAmountCloseToZeroCarriesNoTax) {
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_TaxGroup(Text("TX")));
  ASSERT_EQ(S_OK, detail->put_PreTaxAmount(0.000001));
  // The rate would give a tax of 0.0000000825, which the comparison would tell from zero; the
  // amount must equal the pre-tax amount exactly as entered.
  EXPECT_DOUBLE_EQ(0.0, Double(detail, &D::get_Tax));
  EXPECT_DOUBLE_EQ(0.000001, Double(detail, &D::get_Amount));
}

TEST_F(DetailAmounts, UnitsTimesUnitCostGiveThePreTaxAmountUnlessTheUserEnteredIt) {
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_Units(3.0));
  ASSERT_EQ(S_OK, detail->put_UnitCost(2.5)) << ErrorText();
  EXPECT_DOUBLE_EQ(7.5, Double(detail, &D::get_PreTaxAmount));
  // Computed money is kept to the cent.
  ASSERT_EQ(S_OK, detail->put_UnitCost(0.3333));
  // 3 times 0.3333 is 0.9999, which becomes 1.00 when rounded to the cent.
  EXPECT_DOUBLE_EQ(1.0, Double(detail, &D::get_PreTaxAmount));

  CComPtr<D> entered = NewCommitmentDetail();
  ASSERT_EQ(S_OK, entered->put_PreTaxAmount(40.0));
  // This flag is what protects the 40: without it, the units and unit cost below would replace it
  // with 7.5.
  ASSERT_EQ(S_OK, entered->put_UserPreTaxAmount(VARIANT_TRUE));
  ASSERT_EQ(S_OK, entered->put_Units(3.0));
  ASSERT_EQ(S_OK, entered->put_UnitCost(2.5));
  EXPECT_DOUBLE_EQ(40.0, Double(entered, &D::get_PreTaxAmount));

  CComPtr<D> noUnits = NewCommitmentDetail();
  ASSERT_EQ(S_OK, noUnits->put_PreTaxAmount(40.0));
  ASSERT_EQ(S_OK, noUnits->put_UnitCost(2.5));
  // No flag is set here. Zero units do not count as a calculation, or 0 times 2.5 would wipe out
  // the 40.
  ASSERT_EQ(S_OK, noUnits->put_Units(0.0));
  EXPECT_DOUBLE_EQ(40.0, Double(noUnits, &D::get_PreTaxAmount));
}

TEST_F(DetailAmounts, WithoutTaxTrackingTheAmountGovernsAndATaxGroupIsIgnored) {
  TrackTaxes(false);
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_Units(4.0));
  ASSERT_EQ(S_OK, detail->put_UnitCost(2.5));
  EXPECT_DOUBLE_EQ(10.0, Double(detail, &D::get_Amount));
  // The product 4 times 2.5 goes into the amount itself, and the pre-tax amount stays untouched at
  // zero.
  EXPECT_DOUBLE_EQ(0.0, Double(detail, &D::get_PreTaxAmount));
  // The put succeeds but stores nothing, so callers need not ask first whether taxes are tracked.
  EXPECT_EQ(S_OK, detail->put_TaxGroup(Text("TX")));
  EXPECT_EQ(QString(), String(detail, &D::get_TaxGroup));
  VARIANT_BOOL exists = VARIANT_FALSE;
  ASSERT_EQ(S_OK, detail->DoesTaxGroupExist(CComVariant(Text("nowhere")), &exists));
  // With tracking off even an unknown group passes as existing, while the question about a changed
  // group is answered with false although TX is in the table.
  EXPECT_EQ(VARIANT_TRUE, exists);
  ASSERT_EQ(S_OK, detail->DoesTaxGroupExistIfChanged(CComVariant(Text("TX")), &exists));
  EXPECT_EQ(VARIANT_FALSE, exists);
}

TEST_F(DetailAmounts, TaxGroupsAreLookedUpByTheirExactName) {
  CComPtr<D> detail = NewCommitmentDetail();
  VARIANT_BOOL exists = VARIANT_FALSE;
  // Case matters, so tx is not TX. An empty name means no tax group and passes.
  for (const auto& [name, expected] : std::vector<std::pair<const char*, VARIANT_BOOL>>{
           {"TX", VARIANT_TRUE}, {"tx", VARIANT_FALSE}, {"", VARIANT_TRUE}, {"ZZ", VARIANT_FALSE}}) {
    ASSERT_EQ(S_OK, detail->DoesTaxGroupExist(CComVariant(Text(name)), &exists));
    EXPECT_EQ(expected, exists) << name;
  }
  EXPECT_EQ(E_POINTER, detail->DoesTaxGroupExist(CComVariant(Text("TX")), nullptr));
}

TEST_F(DetailAmounts, TheOrdersTotalHearsEachAmountUntilTheDetailJoinsTheSet) {
  // With tracking off the amount governs, so the 25 and 30 put below are not mixed with any tax.
  TrackTaxes(false);
  CComPtr<CComObject<CScriptedCommitmentCO>> order = NewOrder(7);
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_Parent(static_cast<vyMiddleLayerBusiness::IPersistentObject*>(order.p)));
  ASSERT_EQ(S_OK, detail->put_Amount(25.0)) << ErrorText();
  ASSERT_EQ(S_OK, detail->SetObjectAddedToSetFlag());
  ASSERT_EQ(S_OK, detail->put_Amount(30.0));
  // The order hears 25, then 0; once the detail is flagged as part of the set, neither the new 30
  // nor the difference of 5 reaches it.
  EXPECT_EQ((std::vector<double>{25.0, 0.0}), order->totals);
}

}  // namespace
}  // namespace commitmentstest
