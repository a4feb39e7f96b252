// The add-on's rules over the job-cost fixture: each failure with its code
// and its text from the message catalogue, and the order in which a
// reference's rules run.
#include "addonfixture.h"

namespace addontest {
namespace {

using AddonRules = AddonFixture;

// The defaults describe a passed check: valid, code 0 and no text. Tests compare these plain
// copies and need not hold the failure object.
struct Failure {
  bool valid = true;
  long code = 0;
  QString description;
};

// Puts the question through IsValidValueForProperty rather than a setter. A broken rule still
// answers S_OK: the verdict comes back in the flag and the reason in the failure object, so an
// HRESULT other than S_OK fails the test itself.
Failure Check(IUnknown* addon, const char* property, const CComVariant& value) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(addon);
  CComPtr<IValidationFailure> failure;
  // Starts as false, so a call that leaves the flag untouched reads as a failed check and not as a
  // pass.
  VARIANT_BOOL valid = VARIANT_FALSE;
  EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text(property), value, &failure, &valid)) << ErrorText();
  Failure result;
  result.valid = valid == VARIANT_TRUE;
  // Without a failure object the code stays 0 and the text empty, so a test that expects code 122
  // also proves that an object came back.
  if (failure) {
    (void)failure->get_Code(&result.code);
    CComBSTR text;
    (void)failure->get_Description(&text);
    result.description = text.ToQString();
  }
  return result;
}

TEST_F(AddonRules, AnExtraMustBelongToTheJob) {
  CComPtr<IAddon> addon = NewAddon();
  // The job is set first because the extra is judged against it: under job 1, E1 is accepted and
  // E9 is not.
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));
  EXPECT_EQ(S_OK, addon->put_Extra(Text("E1"))) << ErrorText();
  // The setter applies the rule too. It answers E_FAIL and puts the property's name at the front
  // of the error text.
  EXPECT_EQ(E_FAIL, addon->put_Extra(Text("E9")));
  EXPECT_TRUE(QString::fromStdString(ErrorText()).startsWith(QStringLiteral("Extra: ")));
  // A refused put leaves the earlier value in place.
  EXPECT_EQ(QStringLiteral("E1"), TextOf(addon, "Extra"));
  const Failure failure = Check(addon, "Extra", CComVariant(Text("E9")));
  EXPECT_FALSE(failure.valid);
  EXPECT_EQ(122, failure.code);
  EXPECT_TRUE(failure.description.contains(QStringLiteral("(QZ1929)"))) << failure.description.toStdString();
}

TEST_F(AddonRules, WithoutAChangeEventCostCodesAndCategoriesComeFromTheStandardLists) {
  CComPtr<IAddon> addon = NewAddon();
  EXPECT_TRUE(Check(addon, "CostCode", CComVariant(Text("09-900"))).valid);
  // An empty cost code passes on a fresh line; the tests below build the states in which it is
  // refused.
  EXPECT_TRUE(Check(addon, "CostCode", CComVariant(Text(""))).valid);
  const Failure costCode = Check(addon, "CostCode", CComVariant(Text("77-777")));
  EXPECT_EQ(131, costCode.code);
  EXPECT_TRUE(costCode.description.contains(QStringLiteral("(QZ1930)")));
  EXPECT_TRUE(Check(addon, "Category", CComVariant(Text("S"))).valid);
  const Failure category = Check(addon, "Category", CComVariant(Text("Q")));
  EXPECT_EQ(132, category.code);
  EXPECT_TRUE(category.description.contains(QStringLiteral("(QZ1931)")));
}

TEST_F(AddonRules, AContractItemIsCheckedForLengthBeforeItsLookUp) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("Contract"), CComVariant(Text("K-1"))));
  EXPECT_TRUE(Check(addon, "ContractItem", CComVariant(Text(""))).valid);
  EXPECT_TRUE(Check(addon, "ContractItem", CComVariant(Text("100"))).valid);
  // Eleven characters answer the length code 3, not the look-up code 119, which shows that the
  // length rule runs first. The value 999 below is short enough to reach the look-up.
  EXPECT_EQ(3, Check(addon, "ContractItem", CComVariant(Text("12345678901"))).code);
  const Failure unknown = Check(addon, "ContractItem", CComVariant(Text("999")));
  EXPECT_EQ(119, unknown.code);
  EXPECT_TRUE(unknown.description.contains(QStringLiteral("(QZ0652)")));
}

TEST_F(AddonRules, ACostCodeIsRequiredOnceEstimatesWereSentForACostAmount) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, addon->put_CostAmount(10.0));
  // The cost amount alone does not make the code required: with 10.0 set and no estimates sent, an
  // empty code passes.
  EXPECT_TRUE(Check(addon, "CostCode", CComVariant(Text(""))).valid);
  CComVariant sent;
  // The type is set by hand because VARIANT_BOOL is a short, and building the variant from
  // VARIANT_TRUE would give VT_I2 instead of VT_BOOL.
  sent.vt = VT_BOOL;
  sent.boolVal = VARIANT_TRUE;
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("HaveEstimatesBeenSent"), sent));
  const Failure failure = Check(addon, "CostCode", CComVariant(Text("")));
  EXPECT_EQ(138, failure.code);
  EXPECT_TRUE(failure.description.contains(QStringLiteral("(QZ1932)")));
  // No amount, no requirement (0.000009 is no amount).
  ASSERT_EQ(S_OK, addon->put_CostAmount(0.000009));
  // The sent flag is still on, so the amount alone makes the difference: 10.0 gave code 138,
  // 0.000009 passes.
  EXPECT_TRUE(Check(addon, "CostCode", CComVariant(Text(""))).valid);
}

TEST_F(AddonRules, APostedApprovedLineBilledThroughContractsNeedsAContractItem) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, addon->put_QZJobID(1));  // billed through contracts
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, addon->put_Price(100.0));
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))));
  const Failure failure = Check(addon, "ContractItem", CComVariant(Text("")));
  EXPECT_EQ(159, failure.code);
  EXPECT_TRUE(failure.description.contains(QStringLiteral("(QZ1935)")));

  // Status, job and price are unchanged, so the exclusion by itself lifts the requirement that
  // gave code 159.
  ASSERT_EQ(S_OK, addon->put_ExcludeFromContract(VARIANT_TRUE));
  EXPECT_TRUE(Check(addon, "ContractItem", CComVariant(Text(""))).valid);

  // The same line as the first, put on job 2 instead of job 1. An empty contract item now passes,
  // so it is the job's billing that decides which field is required.
  CComPtr<IAddon> quickBill = NewAddon();
  ASSERT_EQ(S_OK, quickBill->PrefillProperty(Text("ChangeEventID"), CComVariant(static_cast<LONG>(42))));
  ASSERT_EQ(S_OK, quickBill->put_QZJobID(2));
  ASSERT_EQ(S_OK, quickBill->put_AddonType(AT_AMOUNT));
  ASSERT_EQ(S_OK, quickBill->put_Price(100.0));
  ASSERT_EQ(S_OK, quickBill->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))));
  EXPECT_TRUE(Check(quickBill, "ContractItem", CComVariant(Text(""))).valid);
  // J-200 bills quick at cost-code level: the cost code is required instead.
  const Failure costCode = Check(quickBill, "CostCode", CComVariant(Text("")));
  EXPECT_EQ(153, costCode.code);
  EXPECT_TRUE(costCode.description.contains(QStringLiteral("(QZ1934)")));
}

// Uses the posted status under which the amount lines above fail with codes 159 and 153; a
// subtotal passes with both fields empty.
TEST_F(AddonRules, ASubtotalNeverFailsAStatusRule) {
  CComPtr<IAddon> addon = NewAddon();
  ASSERT_EQ(S_OK, addon->put_AddonType(AT_SUBTOTAL));
  ASSERT_EQ(S_OK, addon->PrefillProperty(Text("CEStatus"), CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))));
  EXPECT_TRUE(Check(addon, "CostCode", CComVariant(Text(""))).valid);
  EXPECT_TRUE(Check(addon, "ContractItem", CComVariant(Text(""))).valid);
}

}  // namespace
}  // namespace addontest
