// The job-cost and contract look-ups over the job-cost fixture: codes of the
// job, standard codes with the job rule, and the job's own answers.
#include "changeeventfixture.h"

#include "business/shared/ChangeManagementValidationHelper.h"
#include "com/bstr.h"
#include "suite/CostrailLookups.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/options.h"

#include <iterator>
#include <utility>
#include <vector>

namespace changeeventtest {
namespace {

// The values a business object would give, set by the test.
class Helper : public ChangeManagementValidationHelper {
 public:
  // The factory is held as a plain pointer without a reference, so it has to outlive the helper.
  explicit Helper(IUnknown* factory) : factory_(factory) {}
  // This getter and those below are what the base class calls to learn the object's values during
  // a look-up. A test changes the values between two calls to make the same helper stand for
  // another object.
  HRESULT GetContract(BSTR* contract) override { return contract_.CopyTo(contract); }
  HRESULT GetJCJobID(BSTR* jcJobId) override { return jcJob_.CopyTo(jcJobId); }
  HRESULT GetQZJobID(long* jobIndex) override {
    *jobIndex = job_;
    return S_OK;
  }
  // Hands out the borrowed pointer without adding a reference, so the caller must not release it.
  IUnknown* GetObjectFactory() override { return factory_; }
  HRESULT GetExtra(BSTR* extra) override { return extra_.CopyTo(extra); }
  HRESULT GetCostCode(BSTR* costCode) override { return costCode_.CopyTo(costCode); }

  // Sets the two ids of a job together so that they cannot drift apart. OnJob(0, "") stands for an
  // object without a job.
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
  // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a look-up that returns without
  // writing its answer matches neither expectation.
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
  // A number is answered with "does not exist" and S_OK; it is not treated as an error of the
  // call.
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(static_cast<LONG>(3))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(static_cast<LONG>(3))));
}

TEST_F(ValidationHelper, ExtrasAreLookedUpOnTheObjectsJob) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text("E1"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text("E9"))));
  helper.OnJob(0, "");
  // Without a job an extra is simply not found, with S_OK. A cost code in the same position fails
  // with E_FAIL, as the next test shows.
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesExtraExist, helper, CComVariant(Text("E1"))));
}

TEST_F(ValidationHelper, CostCodesOfTheJobOrOfTheStandardListResolvingForItExist) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("01-100"))));
  // Not on the job yet, but a standard cost code the job may take.
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("09-900"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("77-777"))));
  // 03-300 belongs to the job's extra E1, so the helper has to carry that extra before the code
  // can be found. The table further down expects the same code to be missing when the extra is
  // empty.
  helper.extra_ = Text("E1");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("03-300"))));
  helper.OnJob(0, "");
  // Even on failure the answer is written: E_FAIL comes together with VARIANT_FALSE and not with
  // the 5 that Answer starts from.
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCostCodeExist, helper, CComVariant(Text("01-100")), E_FAIL));
}

TEST_F(ValidationHelper, ACategoryWithoutACostCodeIsLookedUpInTheStandardListOnly) {
  Helper helper(FactoryManager());
  helper.OnJob(1, "J-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text("S"))));
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text("Q"))));
  // From here the object has a cost code, and category M is looked up with it. The standard
  // look-ups that follow still give their answers with that code set.
  helper.costCode_ = Text("01-100");
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesCategoryExist, helper, CComVariant(Text("M"))));
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesSTDCategoryExist, helper, CComVariant(Text("S"))));
  EXPECT_EQ(VARIANT_TRUE, Answer(&Helper::DoesSTDCostCodeExist, helper, CComVariant(Text("09-900"))));
  // 03-300 exists on the job's extra but not in the standard list, so this look-up must not fall
  // back to the job's codes.
  EXPECT_EQ(VARIANT_FALSE, Answer(&Helper::DoesSTDCostCodeExist, helper, CComVariant(Text("03-300"))));
}

// One code check as a test asks it: the object's values and the code.
struct CodeCheck {
  const char* name;
  // Typed on the base class because the look-ups are inherited: &Helper::DoesExtraExist is a
  // pointer to a member of the base, even when it is named through Helper.
  HRESULT (ChangeManagementValidationHelper::*lookup)(VARIANT, VARIANT_BOOL*);
  long job;
  const char* jcJob;
  const char* extra;
  const char* costCode;
  const char* code;
};

// What a check answers: its status and the answer.
std::pair<HRESULT, VARIANT_BOOL> Ask(Helper& helper, const CodeCheck& check) {
  // All the object's values are set anew before each call, so nothing is left over from the
  // previous check. That is what allows the checks to be asked in any order on one helper.
  helper.OnJob(check.job, check.jcJob);
  helper.extra_ = Text(check.extra);
  helper.costCode_ = Text(check.costCode);
  VARIANT_BOOL exists = 5;
  const HRESULT hr = (helper.*check.lookup)(CComVariant(Text(check.code)), &exists);
  return {hr, exists};
}

// Inside a look-up scope a check's answer is kept; asked again there, and
// asked in any order, each answer is the one given outside any scope.
TEST_F(ValidationHelper, ChecksAnswerTheSameInsideALookupScopeAsOutsideAny) {
  // Several rows ask for the same code under different values: E1 with and without a job, 03-300
  // with extra E1, without an extra and in the standard list. Answers kept by code alone would be
  // mixed up here. Rows 0 and 8 are also read by position below, so add new rows at the end.
  const CodeCheck checks[] = {
      {"extra of the job", &Helper::DoesExtraExist, 1, "J-100", "", "", "E1"},
      {"extra not on the job", &Helper::DoesExtraExist, 1, "J-100", "", "", "E9"},
      {"extra without a job", &Helper::DoesExtraExist, 0, "", "", "", "E1"},
      {"cost code of the job", &Helper::DoesCostCodeExist, 1, "J-100", "", "", "01-100"},
      {"cost code of the job's extra", &Helper::DoesCostCodeExist, 1, "J-100", "E1", "", "03-300"},
      {"cost code only of another extra", &Helper::DoesCostCodeExist, 1, "J-100", "", "", "03-300"},
      {"standard cost code for the job", &Helper::DoesCostCodeExist, 1, "J-100", "", "", "09-900"},
      {"unknown cost code", &Helper::DoesCostCodeExist, 1, "J-100", "", "", "77-777"},
      {"cost code without a job", &Helper::DoesCostCodeExist, 0, "", "", "", "01-100"},
      {"category of the cost code", &Helper::DoesCategoryExist, 1, "J-100", "", "01-100", "M"},
      {"standard category without a cost code", &Helper::DoesCategoryExist, 1, "J-100", "", "", "S"},
      {"unknown category", &Helper::DoesCategoryExist, 1, "J-100", "", "", "Q"},
      {"standard category", &Helper::DoesSTDCategoryExist, 1, "J-100", "", "", "S"},
      {"standard cost code", &Helper::DoesSTDCostCodeExist, 1, "J-100", "", "", "09-900"},
      {"no standard cost code", &Helper::DoesSTDCostCodeExist, 1, "J-100", "", "", "03-300"},
  };
  std::vector<std::pair<HRESULT, VARIANT_BOOL>> outside;
  {
    // The reference answers come from a helper of their own, in a block that ends before the scope
    // begins, so neither kept answers nor that helper's state reach the second run.
    Helper helper(FactoryManager());
    for (const CodeCheck& check : checks) outside.push_back(Ask(helper, check));
  }
  // Fixes one success and one failure to known results. Without these two, a look-up that was
  // wrong in the same way inside and outside a scope would pass the comparison.
  EXPECT_EQ(std::make_pair(S_OK, VARIANT_TRUE), outside[0]);
  EXPECT_EQ(std::make_pair(E_FAIL, VARIANT_FALSE), outside[8]);  // a failure is never kept
  Helper helper(FactoryManager());
  const vysuite::jc::LookupScope scope;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(checks); ++i) {
      // The first round goes forward and the second backward: with 15 checks, i = 0 asks check 14
      // and i = 14 asks check 0. By the second round each check has been asked once inside the
      // scope, so an answer kept for the wrong question would show.
      const size_t asked = round == 0 ? i : std::size(checks) - 1 - i;
      EXPECT_EQ(outside[asked], Ask(helper, checks[asked])) << checks[asked].name << ", round " << round;
    }
  }
}

// A cost code written through the job-cost store while a look-up scope
// lives is found by the next check of it, though "not found" was kept.
TEST_F(ValidationHelper, ACostCodeWrittenInsideALookupScopeIsFoundThere) {
  const CodeCheck check{"new cost code", &Helper::DoesCostCodeExist, 1, "J-100", "", "", "55-555"};
  Helper helper(FactoryManager());
  const vysuite::jc::LookupScope scope;
  // Asked twice before the write: the first call looks the code up, and the second may be served
  // from the kept "not found" that the write has to overcome.
  ASSERT_EQ(std::make_pair(S_OK, VARIANT_FALSE), Ask(helper, check));
  ASSERT_EQ(std::make_pair(S_OK, VARIANT_FALSE), Ask(helper, check));
  vysuite::jc::Row row;
  row.SetText("JobID", "J-100");
  // The row must match the check in all three keys. The check carries no extra, so the code is
  // written with an empty one.
  row.SetText("ExtraID", "");
  row.SetText("CostCodeID", "55-555");
  // The write goes through the store itself, the path by which a living scope is expected to learn
  // of the change.
  ASSERT_EQ(S_OK, vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCostCodes)).Write(row));
  EXPECT_EQ(std::make_pair(S_OK, VARIANT_TRUE), Ask(helper, check));
}

TEST_F(ValidationHelper, TheJobsOwnAnswersStandAndTheFoundJobIsKept) {
  Helper helper(FactoryManager());
  // The look-ups take the job by address, hence named variables and not literals.
  long dualJob = 1, plainJob = 2, noJob = 0;
  VARIANT_BOOL dual = VARIANT_FALSE;
  EXPECT_EQ(S_OK, helper.IsJobDual(&dual, &dualJob));
  EXPECT_EQ(VARIANT_TRUE, dual);
  // A job that is not dual is not made dual by the look-up.
  EXPECT_EQ(S_OK, helper.IsJobDual(&dual, &plainJob));
  EXPECT_EQ(VARIANT_FALSE, dual);
  // Starts as true so that the false expected below must have been written by the call. The same
  // holds for dual above, which still has the true of job 1 when job 2 is asked.
  VARIANT_BOOL uses = VARIANT_TRUE;
  EXPECT_EQ(S_OK, helper.IsJobUsingNewCOMethod(&uses, &plainJob));
  EXPECT_EQ(VARIANT_FALSE, uses);
  CComPtr<IUnknown> first, second, none;
  EXPECT_EQ(S_OK, helper.GetJobObject(&first, &plainJob));
  EXPECT_EQ(S_OK, helper.GetJobObject(&second, &plainJob));
  // The same pointer twice means that the second call gave the kept job object and did not create
  // another.
  EXPECT_EQ(first.p, second.p);
  // Job 0 is no error: the call succeeds and leaves the object null, so callers have to test the
  // pointer as well as the status.
  EXPECT_EQ(S_OK, helper.GetJobObject(&none, &noJob));
  EXPECT_EQ(nullptr, none.p);
  long missing = 99;
  CComPtr<IUnknown> unknown;
  EXPECT_EQ(E_FAIL, helper.GetJobObject(&unknown, &missing));
  CComPtr<IUnknown> still;
  // Neither the call for job 0 nor the failed one for job 99 may push out the kept object; job 2
  // still gives the first pointer.
  EXPECT_EQ(S_OK, helper.GetJobObject(&still, &plainJob));
  EXPECT_EQ(first.p, still.p);
  EXPECT_EQ(E_POINTER, helper.IsJobDual(nullptr, &plainJob));
}

TEST_F(ValidationHelper, ASharedJobIsTakenOnlyWhenNoneIsCached) {
  Helper helper(FactoryManager());
  long job = 1;
  CComPtr<IUnknown> found;
  // Fills the helper's cache with job 1 before anything is shared, which is the state this test is
  // about.
  ASSERT_EQ(S_OK, helper.GetJobObject(&found, &job));
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<IUnknown> other;
  ASSERT_EQ(S_OK, factory->CreateObject(Costrail::CLSID_JCJob, IIDOf<Costrail::IJCJob>, reinterpret_cast<void**>(&other)));
  EXPECT_EQ(E_INVALIDARG, helper._ShareJobObject(nullptr));
  // S_OK does not say that the object was taken. With a job already cached the offer is passed
  // over, and the next call for job 1 still gives the object found first.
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
  // exists is still true from K-1, so the false shows that a missing contract is written as an
  // answer, with S_OK. IsContractInUse below behaves differently and leaves its output alone.
  EXPECT_EQ(S_OK, helper.DoesContractExist(&exists, Text("K-9")));
  EXPECT_EQ(VARIANT_FALSE, exists);
  EXPECT_EQ(S_OK, helper.DoesContractExist(&exists, Text("")));
  EXPECT_EQ(VARIANT_FALSE, exists);
  VARIANT_BOOL uses = VARIANT_FALSE;
  EXPECT_EQ(S_OK, helper.IsContractUsingNewCOMethod(&uses, Text("K-1")));
  EXPECT_EQ(VARIANT_TRUE, uses);
  // Asked right after K-1 on the same helper, so a contract kept from the last call must not
  // answer for another id.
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
  // Starts as true, so the false expected without a contract has to come from the call.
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
  // Item 200 is under the same contract, so only its link to the job can make the answer false.
  EXPECT_EQ(S_OK, helper.IsJobValidOnContractItem(&valid, Text("200")));  // linked otherwise
  EXPECT_EQ(VARIANT_FALSE, valid);
  // The same item id under another contract is another item.
  helper.contract_ = Text("K-2");
  // Item 100 costs 12.5 under K-1 and 4 under K-2. The changed contract has to be noticed between
  // two calls with the same item id, so a kept item cannot be recognised by its id alone.
  EXPECT_EQ(S_OK, helper.GetContractItemUnitPrice(Text("100"), &price));
  EXPECT_DOUBLE_EQ(4, price);
  EXPECT_EQ(S_OK, helper.IsJobValidOnContractItem(&valid, Text("100")));
  EXPECT_EQ(VARIANT_FALSE, valid);  // the item is J-200's
}

TEST_F(ValidationHelper, TheBillingTypeIsAskedOnlyWhenContractsIsInstalled) {
  Helper helper(FactoryManager());
  helper.contract_ = Text("K-1");
  long billing = 0;
  // Before Contracts is installed the call succeeds and billing is 0, so a caller cannot tell from
  // the status that no type was looked up.
  EXPECT_EQ(S_OK, helper.GetContractItemBillingType(Text("100"), &billing));
  EXPECT_EQ(0, billing);
  // A null output is accepted here but gives E_POINTER once Contracts is installed, so the
  // installed test comes before the pointer test. Swapping the two would break this line.
  EXPECT_EQ(S_OK, helper.GetContractItemBillingType(Text("100"), nullptr));
  // Marks the application as installed in the fixture's folder. The same helper is used on, so the
  // answer must not have been fixed when the helper was made or first asked.
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), true));
  EXPECT_TRUE(ChangeManagementValidationHelper::IsContractsInstalled());
  EXPECT_EQ(S_OK, helper.GetContractItemBillingType(Text("100"), &billing));
  EXPECT_EQ(3, billing);
  EXPECT_EQ(E_POINTER, helper.GetContractItemBillingType(Text("100"), nullptr));
}

}  // namespace
}  // namespace changeeventtest
