// The rules of a commitment change order: each value checked when it is
// put, and the whole order before it is saved, with the failure codes,
// message ids and texts the rules give.
#include "business/commitments/CommitmentCO.h"
#include "commitmentcofixture.h"

#include "business/commitments/CommitmentCOValidators.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace commitmentcotest {
namespace {

using changeeventtest::Text;
using vyMiddleLayerBusiness::INamedProperty;
using vyMiddleLayerBusiness::IPersistentObject;

struct Failure {
  bool valid = true;
  long code = 0;
  std::string description;
};

Failure FailureOf(IValidationFailure* failure, VARIANT_BOOL valid) {
  Failure found;
  found.valid = valid == VARIANT_TRUE;
  if (!failure) return found;
  (void)failure->get_Code(&found.code);
  CComBSTR text;
  (void)failure->get_Description(&text);
  found.description = text.ToQString().toStdString();
  return found;
}

class Rules : public CommitmentCOFixture {
 protected:
  Failure Check(IUnknown* order, const char* name, const CComVariant& value) {
    CComQIPtr<INamedProperty> named(order);
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text(name), value, &failure, &valid)) << ErrorText();
    return FailureOf(failure, valid);
  }
  Failure CheckOrder(IUnknown* order) {
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(order)->IsValid(&failure, &valid)) << ErrorText();
    return FailureOf(failure, valid);
  }
  // A writable order of SC-1 that passes every rule.
  CComPtr<ICommitmentCO> GoodOrder() {
    CComPtr<ICommitmentCO> order = NewOrder();
    EXPECT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
    EXPECT_EQ(S_OK, order->put_Number(Text("5"))) << ErrorText();
    return order;
  }
};

TEST_F(Rules, PutValuesAreCheckedWithTheirCodesAndMessages) {
  SavedOrder("3");
  struct Case {
    const char* property;
    CComVariant value;
    long code;            // 0: valid
    const char* message;  // the start of the failure's text
  };
  const Case cases[] = {
      {"Number", CComVariant(Text("3")), CCO::vfcQZCommitmentCONumberNotUnique, "Duplicate Entry"},
      {"Number", CComVariant(Text("1234567890123")), 3, ""},
      {"Number", CComVariant(Text("123456789012")), 0, ""},
      {"Number", CComVariant(Text("")), 0, ""},  // even while revising: the save checks that
      {"Number", CComVariant(12L), 2, ""},
      {"QZJobID", CComVariant(0L), 0, ""},
      {"QZJobID", CComVariant(1L), 0, ""},
      {"QZJobID", CComVariant(-1L), 11, ""},
      {"QZJobID", CComVariant(2L), CCO::vfcQZCommitmentCOJobIsDual, "is not dual"},
      {"QZJobID", CComVariant(8L), CCO::vfcQZCommitmentCOJobUsingNewCOMethod, "not using new"},
      {"Description", CComVariant(Text("anything")), 0, ""},
  };
  CComPtr<ICommitmentCO> order = GoodOrder();
  for (const Case& c : cases) {
    const Failure failure = Check(order, c.property, c.value);
    EXPECT_EQ(c.code == 0, failure.valid) << c.property;
    EXPECT_EQ(c.code, failure.code) << c.property;
    EXPECT_EQ(0u, failure.description.find(c.message)) << c.property << ": " << failure.description;
  }
}

TEST_F(Rules, ARefusedNumberIsNotStoredAndLeavesNoSortKey) {
  CComPtr<ICommitmentCO> order = GoodOrder();
  CComBSTR before, number, key;
  ASSERT_EQ(S_OK, order->get_NumberSortAs(&before));
  EXPECT_EQ(E_FAIL, order->put_Number(Text("1234567890123")));
  ASSERT_EQ(S_OK, order->get_Number(&number));
  ASSERT_EQ(S_OK, order->get_NumberSortAs(&key));
  EXPECT_EQ(QStringLiteral("5"), number.ToQString());
  EXPECT_EQ(before.ToQString(), key.ToQString());
}

TEST_F(Rules, TheWholeOrderIsCheckedInOrderBeforeItIsSaved) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, CComVariant>> values;
    long code;
    const char* message;
  };
  const Case cases[] = {
      {"no commitment", {{"Commitment", CComVariant(Text(""))}, {"QZJobID", CComVariant(2L)}},
       CCO::vfcQZCommitmentRequired, ""},
      {"unknown commitment", {{"Commitment", CComVariant(Text("SC-9"))}}, CCO::vfcQZCommitmentExists, ""},
      {"job not dual", {{"QZJobID", CComVariant(2L)}}, CCO::vfcQZCommitmentCOJobIsDual, "is not dual"},
      {"no number while revising", {{"Number", CComVariant(Text(""))}},
       CCO::vfcQZCommitmentCONumberRequiredIfReviseCommitment, "is required"},
  };
  for (const Case& c : cases) {
    CComPtr<ICommitmentCO> order = GoodOrder();
    ASSERT_EQ(VARIANT_TRUE, Value(order, "ReviseCommitment").boolVal);
    Store(order, c.values);
    const Failure failure = CheckOrder(order);
    EXPECT_FALSE(failure.valid) << c.what;
    EXPECT_EQ(c.code, failure.code) << c.what;
    EXPECT_EQ(0u, failure.description.find(c.message)) << c.what << ": " << failure.description;
  }
  CComPtr<ICommitmentCO> good = GoodOrder();
  EXPECT_TRUE(CheckOrder(good).valid);
}

TEST_F(Rules, ASaveRefusedByARuleNamesThePropertyAndTheMessage) {
  CComPtr<ICommitmentCO> order = GoodOrder();
  Store(order, {{"Number", CComVariant(Text(""))}});
  EXPECT_EQ(E_FAIL, CComQIPtr<IPersistentObject>(order.p)->Save());
  EXPECT_EQ("Number: is required", ErrorText());
}

TEST_F(Rules, AnOrderNeverEnabledForWritesHasNoDetailsToCheck) {
  CComPtr<ICommitmentCO> order = MakeOrder();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(order.p)->New()) << ErrorText();
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_FALSE, nullptr, &status));
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Number(Text("5"))) << ErrorText();
  EXPECT_EQ(E_FAIL, CComQIPtr<IPersistentObject>(order.p)->Save());
  EXPECT_EQ("CCommitmentCO::AreDetailsValid - failed to get the child container.", ErrorText());
}

}  // namespace
}  // namespace commitmentcotest
