// The job-cost validation service as another component uses it: made by
// ProgID through the suite's object factory, asked about the extra, cost
// code and category a user typed for a job, and refusing a question it
// cannot look up.
#include "business/validation/IJCValidationHelper.h"
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyObjectFactory.h"
#include "vyDataAccess.h"

namespace {

using sharedtest::ErrorText;

// Beside the folder's job J-100 (index 1, extra E1, cost codes 01-100 and
// 02-200, and 03-300 under E1): a job category and the standard lists.
constexpr char kCodes[] = R"([categories]
JobID | ExtraID | CostCodeID | CategoryID | Description | CostType
J-100 |         | 01-100     | M          | Material    | 2

[stdcostcodes]
STDCostCodeID | Description
01-100        | Concrete
09-900        | Painting

[stdcategories]
STDCategoryID | Description | CostType
M             | Material    | 2
S             | Subcontract | 3
)";

constexpr LONG kJob = 1;

class JCValidation : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    if (HasFatalFailure()) return;
    const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kCodes));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IUnknown> made;
    ASSERT_EQ(S_OK, factory->CreateObjectByName(CComBSTR(u"Brackwater.ChangeManagement.JCAndCNValidationHelper"), &made));
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
    ASSERT_TRUE(needs);
    ASSERT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
    helper = CComQIPtr<IJCValidationHelper>(made.p);
    ASSERT_TRUE(helper);
  }
  void TearDown() override {
    helper.Release();
    JobCostFolder::TearDown();
  }
  static CComBSTR T(const char* text) { return CComBSTR(QString::fromLatin1(text)); }
  VARIANT_BOOL Extra(LONG job, const char* extra) {
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, helper->IsExtraValid(job, T(extra), &valid)) << ErrorText();
    return valid;
  }
  VARIANT_BOOL CostCode(LONG job, const char* extra, const char* costCode) {
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, helper->IsCostCodeValid(job, T(extra), T(costCode), &valid)) << ErrorText();
    return valid;
  }
  VARIANT_BOOL Category(LONG job, const char* extra, const char* costCode, const char* category) {
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, helper->IsCategoryValid(job, T(extra), T(costCode), T(category), &valid)) << ErrorText();
    return valid;
  }

  CComPtr<IJCValidationHelper> helper;
};

TEST_F(JCValidation, ExtrasAreThoseOfTheJobAndAnEmptyOneIsValid) {
  EXPECT_EQ(VARIANT_TRUE, Extra(kJob, "E1"));
  EXPECT_EQ(VARIANT_FALSE, Extra(kJob, "E9"));
  EXPECT_EQ(VARIANT_TRUE, Extra(kJob, ""));
  // No job: nothing but the empty extra is valid.
  EXPECT_EQ(VARIANT_FALSE, Extra(0, "E1"));
  EXPECT_EQ(VARIANT_TRUE, Extra(0, ""));
}

TEST_F(JCValidation, CostCodesAreLookedUpUnderTheExtraGiven) {
  struct Case {
    const char* extra;
    const char* costCode;
    VARIANT_BOOL valid;
  };
  for (const Case& c : {Case{"", "01-100", VARIANT_TRUE}, Case{"", "09-900", VARIANT_TRUE},
                        Case{"", "77-777", VARIANT_FALSE}, Case{"E1", "03-300", VARIANT_TRUE},
                        Case{"", "", VARIANT_TRUE}}) {
    SCOPED_TRACE(std::string(c.extra) + "/" + c.costCode);
    EXPECT_EQ(c.valid, CostCode(kJob, c.extra, c.costCode));
  }
}

// With a cost code the job's categories come first, then the standard ones
// the job may take; without one only the standard list counts.
TEST_F(JCValidation, CategoriesFollowTheCostCodeGiven) {
  EXPECT_EQ(VARIANT_TRUE, Category(kJob, "", "01-100", "M"));
  EXPECT_EQ(VARIANT_TRUE, Category(kJob, "", "", "S"));
  EXPECT_EQ(VARIANT_FALSE, Category(kJob, "", "", "Q"));
  EXPECT_EQ(VARIANT_TRUE, Category(kJob, "", "", ""));
  // The values of one question do not carry into the next.
  EXPECT_EQ(VARIANT_TRUE, Category(kJob, "", "01-100", "M"));
  EXPECT_EQ(VARIANT_FALSE, Category(kJob, "", "", "Q"));
}

TEST_F(JCValidation, ANullAnswerAndAMissingFactoryManagerAreRefused) {
  EXPECT_EQ(E_POINTER, helper->IsExtraValid(kJob, T("E1"), nullptr));
  EXPECT_EQ(E_POINTER, helper->IsCostCodeValid(kJob, T(""), T("01-100"), nullptr));
  EXPECT_EQ(E_POINTER, helper->IsCategoryValid(kJob, T(""), T(""), T("M"), nullptr));
  CComPtr<IJCValidationHelper> alone;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_JCAndCNValidationHelper, nullptr, CLSCTX_ALL, &alone));
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(E_FAIL, alone->IsExtraValid(kJob, T("E1"), &valid));
  EXPECT_EQ("The object factory is not set.", ErrorText());
}

TEST_F(JCValidation, ScriptsReachTheQuestionsByName) {
  CComQIPtr<IDispatch> dispatch(helper.p);
  ASSERT_TRUE(dispatch);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(u"IsExtraValid");
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
  CComVariant args[2];
  args[0] = T("E1");  // arguments last first
  args[1] = kJob;
  DISPPARAMS params{args, nullptr, 2, 0};
  CComVariant valid;
  ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &valid, nullptr,
                                   nullptr));
  EXPECT_EQ(VT_BOOL, valid.vt);
  EXPECT_EQ(VARIANT_TRUE, valid.boolVal);
}

}  // namespace
