// The add-on with the change event's real totaller and transaction handler,
// made by the factory manager as the change event and the add-on set make
// them: the line's share lands in the totaller's running totals, and its
// rows make the handler see changed transaction data.
#include "addonfixture.h"

#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"

namespace addontest {
namespace {

class AddonPartners : public AddonFixture {
 protected:
  template <class I>
  CComPtr<I> Make(const CLSID& clsid) {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<I> made;
    EXPECT_EQ(S_OK, factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made))) << ErrorText();
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
    if (needs) {
      EXPECT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
    }
    return made;
  }
};

TEST_F(AddonPartners, APercentageLineAddsItsShareToTheTotallersRunningTotals) {
  CComPtr<ICETotaller> totaller = Make<ICETotaller>(CLSID_CETotaller);
  ASSERT_TRUE(totaller);
  CComQIPtr<ICETotals> totals(totaller.p);
  ASSERT_TRUE(totals);
  ASSERT_EQ(S_OK, totals->SetTotal(CETT_CED_LABOR_AMOUNT, 1000.0));
  ASSERT_EQ(S_OK, totals->SetTotal(CETT_CED_LABOR_COST, 800.0));

  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_Labor(VARIANT_TRUE));
  ASSERT_EQ(S_OK, addon->put_Percentage(12.5));
  ASSERT_EQ(S_OK, addon->put_CostPercentage(3.333));
  ASSERT_EQ(S_OK, addon->SetTotaller(totaller));
  ASSERT_EQ(S_OK, addon->UpdateTotals(nullptr, totals));

  EXPECT_EQ(125.0, Number(addon, "Price"));
  EXPECT_DOUBLE_EQ(26.66, Number(addon, "CostAmount"));  // 26.664 to the cent
  double value = 0.0;
  ASSERT_EQ(S_OK, totals->GetTotal(CETT_ACCUMULATOR_AMOUNT, &value));
  EXPECT_EQ(125.0, value);
  ASSERT_EQ(S_OK, totals->GetTotal(CETT_CEA_SUBTOTAL_COST, &value));
  EXPECT_DOUBLE_EQ(26.66, value);
  VARIANT_BOOL suspended = VARIANT_TRUE;
  ASSERT_EQ(S_OK, totaller->IsSuspended(&suspended));
  EXPECT_EQ(VARIANT_FALSE, suspended);
}

TEST_F(AddonPartners, ANewLinesRowsAreNewTransactionDataForTheHandler) {
  CComPtr<ICETransactionHandler> handler = Make<ICETransactionHandler>(CLSID_CETransactionHandler);
  ASSERT_TRUE(handler);
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, addon->put_CostAmount(60.0));
  VARIANT_BOOL changed = VARIANT_TRUE;
  ASSERT_EQ(S_OK, handler->HasTransactionDataChanged(CE_TRANTYPE_EST, &changed));
  EXPECT_EQ(VARIANT_FALSE, changed);
  ASSERT_EQ(S_OK, addon->SetTransactionHandler(handler)) << ErrorText();
  ASSERT_EQ(S_OK, handler->HasTransactionDataChanged(CE_TRANTYPE_EST, &changed));
  EXPECT_EQ(VARIANT_TRUE, changed);

  // Dropping the unsaved line drops its rows again.
  ASSERT_EQ(S_OK, addon->ReverseTransactionData());
  ASSERT_EQ(S_OK, handler->HasTransactionDataChanged(CE_TRANTYPE_EST, &changed));
  EXPECT_EQ(VARIANT_FALSE, changed);
}

}  // namespace
}  // namespace addontest
