// The job-cost and contract look-ups over the job-cost fixture: codes of the
// job, standard codes with the job rule, and the job's own answers.
#include "changeeventfixture.h"

#include "business/shared/ChangeManagementValidationHelper.h"
#include "com/bstr.h"
#include "suite/CostrailLookups.h"
#include "suite/options.h"

namespace changeeventtest {
namespace {

// The values a business object would give, set by the test.
class Helper : public ChangeManagementValidationHelper {
 public:
  explicit Helper(IUnknown* factory) : factory_(factory) {}
  HRESULT GetContract(BSTR* contract) override { return contract_.CopyTo(contract); }
  HRESULT GetJCJobID(BSTR* jcJobId) override { return jcJob_.CopyTo(jcJobId); }
  HRESULT GetQZJobID(long* jobIndex) override {
    *jobIndex = job_;
    return S_OK;
  }
  IUnknown* GetObjectFactory() override { return factory_; }
  HRESULT GetExtra(BSTR* extra) override { return extra_.CopyTo(extra); }
  HRESULT GetCostCode(BSTR* costCode) override { return costCode_.CopyTo(costCode); }

  void OnJob(long job, const char* jcJob) {
    job_ = job;
    jcJob_ = Text(jcJob);
  }
  CComBSTR contract_, extra_, costCode_;

 private:
  IUnknown* factory_;
  long job_ = 0;
  CComBSTR jcJob_;
};

using ValidationHelper = ChangeEventFixture;

VARIANT_BOOL Answer(HRESULT (ChangeManagementValidationHelper::*lookup)(VARIANT, VARIANT_BOOL*), Helper& helper,
                    const CComVariant& value, HRESULT expected = S_OK) {
  VARIANT_BOOL exists = 5;
  EXPECT_EQ(expected, (helper.*lookup)(value, &exists));
  return exists;
}

TEST_F(ValidationHelper, EmptyCodesExistAndValuesThatAreNoTextDoNot) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text(""))));
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text(""))));
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text(""))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(static_cast<LONG>(3))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(static_cast<LONG>(3))));
}

TEST_F(ValidationHelper, ExtrasAreLookedUpOnTheObjectsJob) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text("E1"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text("E9"))));
  helper.OnJob(0, "");
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text("E1"))));
}

TEST_F(ValidationHelper, CostCodesOfTheJobOrOfTheStandardListResolvingForItExist) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("01-100"))));
  // Not on the job yet, but a standard cost code the job may take.
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("09-900"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("77-777"))));
  helper.extra_ = Text("E1");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("03-300"))));
  helper.OnJob(0, "");
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("01-100")), E_FAIL));
}

TEST_F(ValidationHelper, ACategoryWithoutACostCodeIsLookedUpInTheStandardListOnly) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text("S"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text("Q"))));
  helper.costCode_ = Text("01-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text("M"))));
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesSTDCategoryExist, helper, CComVariant(Text("S"))));
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesSTDCostCodeExist, helper, CComVariant(Text("09-900"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesSTDCostCodeExist, helper, CComVariant(Text("03-300"))));
}

TEST_F(ValidationHelper, TheJobsOwnAnswersStandAndTheFoundJobIsKept) {
  Helper helper(FactoryManager());
  long dualJob = 1, plainJob = 2, noJob = 0;
  VARIANT_BOOL dual = VARIANT_FALSE;
  EXPECT_EQ(S_OK, helper.IsJobDual(&dual, &dualJob));
  EXPECT_EQ(VARIANT_TRUE, dual);
  // A job that is not dual is not made dual by the look-up.
  EXPECT_EQ(S_OK, helper.IsJobDual(&dual, &plainJob));
  EXPECT_EQ(VARIANT_FALSE, dual);
  VARIANT_BOOL uses = VARIANT_TRUE;
  EXPECT_EQ(S_OK, helper.IsJobUsingNewCOMethod(&uses, &plainJob));
  EXPECT_EQ(VARIANT_FALSE, uses);
  CComPtr<IUnknown> first, second, none;
  EXPECT_EQ(S_OK, helper.GetJobObject(&first, &plainJob));
  EXPECT_EQ(S_OK, helper.GetJobObject(&second, &plainJob));
  EXPECT_EQ(first.p, second.p);
  EXPECT_EQ(S_OK, helper.GetJobObject(&none, &noJob));
  EXPECT_EQ(nullptr, none.p);
  long missing = 99;
  CComPtr<IUnknown> unknown;
  EXPECT_EQ(E_FAIL, helper.GetJobObject(&unknown, &missing));
  CComPtr<IUnknown> still;
  EXPECT_EQ(S_OK, helper.GetJobObject(&still, &plainJob));
  EXPECT_EQ(first.p, still.p);
  EXPECT_EQ(E_POINTER, helper.IsJobDual(nullptr, &plainJob));
}

TEST_F(ValidationHelper, ASharedJobIsTakenOnlyWhenNoneIsCached) {
  Helper helper(FactoryManager());
  long job = 1;
  CComPtr<IUnknown> found;
  ASSERT_EQ(S_OK, helper.GetJobObject(&found, &job));
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<IUnknown> other;
  ASSERT_EQ(S_OK, factory->CreateObject(Costrail::CLSID_JCJob, IIDOf<Costrail::IJCJob>, reinterpret_cast<void**>(&other)));
  EXPECT_EQ(E_INVALIDARG, helper._ShareJobObject(nullptr));
  EXPECT_EQ(S_OK, helper._ShareJobObject(other));
  CComPtr<IUnknown> again;
  ASSERT_EQ(S_OK, helper.GetJobObject(&again, &job));
  EXPECT_EQ(found.p, again.p);
}

TEST_F(ValidationHelper, ContractsAreFoundAndTheLastOneIsKept) {
  Helper helper(FactoryManager());
  VARIANT_BOOL exists = VARIANT_FALSE;
  EXPECT_EQ(S_OK, helper.DoesContractExist(&exists, Text("K-1")));
  EXPECT_EQ(VARIANT_TRUE, exists);
  EXPECT_EQ(S_OK, helper.DoesContractExist(&exists, Text("K-9")));
  EXPECT_EQ(VARIANT_FALSE, exists);
  EXPECT_EQ(S_OK, helper.DoesContractExist(&exists, Text("")));
  EXPECT_EQ(VARIANT_FALSE, exists);
  VARIANT_BOOL uses = VARIANT_FALSE;
  EXPECT_EQ(S_OK, helper.IsContractUsingNewCOMethod(&uses, Text("K-1")));
  EXPECT_EQ(VARIANT_TRUE, uses);
  EXPECT_EQ(S_OK, helper.IsContractUsingNewCOMethod(&uses, Text("K-2")));
  EXPECT_EQ(VARIANT_FALSE, uses);
  // Not found: the answer is left as it was.
  VARIANT_BOOL inUse = 5;
  EXPECT_EQ(S_OK, helper.IsContractInUse(&inUse, Text("K-9")));
  EXPECT_EQ(5, inUse);
  EXPECT_EQ(S_OK, helper.IsContractInUse(&inUse, Text("K-1")));
  EXPECT_EQ(VARIANT_TRUE, inUse);
}

TEST_F(ValidationHelper, ContractItemsBelongToTheObjectsContractAndJob) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  VARIANT_BOOL exists = VARIANT_TRUE;
  EXPECT_EQ(S_OK, helper.DoesContractItemExist(&exists, Text("100")));
  EXPECT_EQ(VARIANT_FALSE, exists);  // no contract: nothing is asked
  helper.contract_ = Text("K-1");
  EXPECT_EQ(S_OK, helper.DoesContractItemExist(&exists, Text("100")));
  EXPECT_EQ(VARIANT_TRUE, exists);
  double price = 0;
  EXPECT_EQ(S_OK, helper.GetContractItemUnitPrice(Text("100"), &price));
  EXPECT_DOUBLE_EQ(12.5, price);
  VARIANT_BOOL valid = VARIANT_FALSE;
  EXPECT_EQ(S_OK, helper.IsJobValidOnContractItem(&valid, Text("100")));
  EXPECT_EQ(VARIANT_TRUE, valid);
  EXPECT_EQ(S_OK, helper.IsJobValidOnContractItem(&valid, Text("200")));  // linked otherwise
  EXPECT_EQ(VARIANT_FALSE, valid);
  // The same item id under another contract is another item.
  helper.contract_ = Text("K-2");
  EXPECT_EQ(S_OK, helper.GetContractItemUnitPrice(Text("100"), &price));
  EXPECT_DOUBLE_EQ(4, price);
  EXPECT_EQ(S_OK, helper.IsJobValidOnContractItem(&valid, Text("100")));
  EXPECT_EQ(VARIANT_FALSE, valid);  // the item is J-200's
}

TEST_F(ValidationHelper, TheBillingTypeIsAskedOnlyWhenContractsIsInstalled) {
  Helper helper(FactoryManager());
  helper.contract_ = Text("K-1");
  long billing = 0;
  EXPECT_EQ(S_OK, helper.GetContractItemBillingType(Text("100"), &billing));
  EXPECT_EQ(0, billing);
  EXPECT_EQ(S_OK, helper.GetContractItemBillingType(Text("100"), nullptr));
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), true));
  EXPECT_TRUE(ChangeManagementValidationHelper::IsContractsInstalled());
  EXPECT_EQ(S_OK, helper.GetContractItemBillingType(Text("100"), &billing));
  EXPECT_EQ(3, billing);
  EXPECT_EQ(E_POINTER, helper.GetContractItemBillingType(Text("100"), nullptr));
}

}  // namespace
}  // namespace changeeventtest
