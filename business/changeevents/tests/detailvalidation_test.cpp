// A detail's property rules: each rule's failure code and message, read
// from the message catalogue, in the order the rules are asked, for one
// value put or tested and for the whole detail.
#include "detailtesthelpers.h"

#include "business/changeevents/ChangeEventDetailValidators.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "testsupport/testenv.h"

#include <QDir>
#include "suite/companysettings.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/options.h"
#include "suite/vyComUtils.h"

namespace changeeventtest {
namespace {

// The one contact the address book knows in these tests. C-1 is the id the whole-detail test
// counts on being found, while its C-404 is left out so that the contact rule has something to
// miss.
constexpr char kContacts[] = R"([contacts]
ID   | Name
C-1  | Ada Builder
)";

// What one check answered. The defaults describe a pass with nothing to report, so code, text and
// property stay zero or empty when the check hands back no failure object.
struct Failure {
  VARIANT_BOOL valid = VARIANT_TRUE;
  long code = 0;
  QString text;
  QString property;
};

// Asks the detail's named-property interface about one value and flattens the COM answer into
// plain fields. The property name is added to the assertion message because many cases share this
// call.
Failure Checked(IUnknown* detail, const char* property, const CComVariant& value) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail);
  CComPtr<IValidationFailure> failure;
  Failure result;
  EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text(property), value, &failure, &result.valid)) << property;
  // A pass may come without a failure object, so the getters are called only when there is one. A
  // case that expected a failure then shows up in Expect as mismatched values instead of a null
  // call.
  if (failure) {
    (void)failure->get_Code(&result.code);
    CComBSTR text, name;
    (void)failure->get_Description(&text);
    (void)failure->get_PropertyName(&name);
    result.text = text.ToQString();
    result.property = name.ToQString();
  }
  return result;
}

class DetailValidation : public DetailRulesFixture {
 protected:
  // The base fixture must run first, because the contacts are loaded into the folder it provides.
  // A failed assertion here ends SetUp, and the test body is then not run.
  void SetUp() override {
    DetailRulesFixture::SetUp();
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kContacts));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }

  // An amount line on J-100 (billed through contracts) under contract K-1.
  CComPtr<IChangeEventDetail> LineOnJob(LONG job = 1, const char* jcJob = "J-100") {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    // The job's index and its job cost id are separate properties and have to name the same job: 1
    // goes with J-100 and 2 with J-200. A caller that changes one argument must change the other.
    Store(detail, {{"QZJobID", CComVariant(job)}, {"JCJobID", CComVariant(jcJob)}, {"Contract", CComVariant("K-1")}});
    return detail;
  }
};

// One failing check. The setup values are stored on a new line in the order given, then the value
// is tested against the property. A phrasebankId of 0 means that ownText holds the expected
// message, and otherwise ownText is null.
struct Case {
  const char* what;
  std::vector<std::pair<const char*, CComVariant>> setup;
  LONG job;
  const char* property;
  CComVariant value;
  long code;
  long phrasebankId;     // the message, when it is the catalogue's
  const char* ownText;   // else the text itself
};

void Expect(const Case& c, const Failure& failure) {
  EXPECT_EQ(VARIANT_FALSE, failure.valid) << c.what;
  EXPECT_EQ(c.code, failure.code) << c.what;
  EXPECT_EQ(QString::fromLatin1(c.property), failure.property) << c.what;
  // Zero selects the literal text. A row such as "a contract item too long" has id 0 and is
  // compared with its own sentence, while "an unknown contract item" has id 652 and is compared
  // with what the catalogue holds under it.
  const QString text = c.phrasebankId ? Catalogue(c.phrasebankId) : QString::fromLatin1(c.ownText);
  EXPECT_EQ(text, failure.text) << c.what;
}

TEST_F(DetailValidation, EachRuleFailsWithItsCodeAndTheCataloguesMessage) {
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), true));
  using P = std::pair<const char*, CComVariant>;
  // A sent flag alone does not make a cost code necessary. The rows that use these flags also
  // store an amount of 10, a cost for the estimates and a price for the revenue.
  const P estimatesSent{"HaveEstimatesBeenSent", CComVariant(true)};
  const P revenueSent{"HasRevenueBeenSent", CComVariant(true)};
  // The category rows share message 1931, so only the code and the property name tell which rule
  // answered. A number given as a category counts as not found, but a number given as a contract
  // item fails earlier with code 2. The text "12345678901" has 11 characters, one more than the 10
  // allowed.
  const Case cases[] = {
      {"an extra the job lacks", {}, 1, "Extra", CComVariant("E9"), vfcQZDetailExtraNotFound, 1929, nullptr},
      {"an unknown cost code", {}, 1, "CostCode", CComVariant("77-777"), vfcQZDetailCostCodeNotFound, 1930, nullptr},
      {"an unknown category", {}, 1, "Category", CComVariant("Q"), vfcQZDetailCategoryNotFound, 1931, nullptr},
      {"labor", {}, 1, "LaborCategory", CComVariant("Q"), vfcQZDetailLaborCategoryNotFound, 1931, nullptr},
      {"material", {}, 1, "MaterialCategory", CComVariant("Q"), vfcQZDetailMaterialCategoryNotFound, 1931, nullptr},
      {"equipment", {}, 1, "EquipmentCategory", CComVariant("Q"), vfcQZDetailEquipmentCategoryNotFound, 1931, nullptr},
      {"subcontract", {}, 1, "SubcontractCategory", CComVariant("Q"), vfcQZDetailSubCategoryNotFound, 1931, nullptr},
      {"overhead", {}, 1, "OverheadCategory", CComVariant("Q"), vfcQZDetailOverheadCategoryNotFound, 1931, nullptr},
      {"other", {}, 1, "OtherCategory", CComVariant("Q"), vfcQZDetailOtherCategoryNotFound, 1931, nullptr},
      {"a category that is no text", {}, 1, "Category", CComVariant(static_cast<LONG>(7)), vfcQZDetailCategoryNotFound,
       1931, nullptr},
      {"no cost code once estimates were sent", {estimatesSent, {"CostAmount", CComVariant(10.0)}}, 1, "CostCode",
       CComVariant(""), vfcQZDetailCostCodeRequiredIfEstimatesSent, 1932, nullptr},
      {"no cost code on a quick-bill job after revenue was sent", {revenueSent, {"Price", CComVariant(10.0)}}, 2,
       "CostCode", CComVariant(""), vfcQZDetailCostCodeRequiredForApprovedStatus, 1934, nullptr},
      {"a contract item that is no text", {}, 1, "ContractItem", CComVariant(static_cast<LONG>(5)), 2, 0,
       "The value must be text."},
      {"a contract item too long", {}, 1, "ContractItem", CComVariant("12345678901"), 3, 0,
       "The text may hold at most 10 characters."},
      {"an unknown contract item", {}, 1, "ContractItem", CComVariant("999"), vfcQZDetailContractItemNotFound, 652,
       nullptr},
      {"a contract item of another job link", {}, 1, "ContractItem", CComVariant("200"),
       vfcQZDetailContractItemJobNotValid, 0, "The <303> <304> is not valid for the <16>."},
      {"no contract item on an approved and posted event billed through contracts",
       {{"CEStatus", CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))}, {"Price", CComVariant(10.0)}}, 1,
       "ContractItem", CComVariant(""), vfcQZDetailContractItemRequiredForApprovedStatus, 1936, nullptr},
      // The rules are asked in order: existence before what the status needs.
      {"an unknown item on an approved and posted event",
       {{"CEStatus", CComVariant(static_cast<LONG>(CES_APPROVED_POSTED))}, {"Price", CComVariant(10.0)}}, 1,
       "ContractItem", CComVariant("999"), vfcQZDetailContractItemNotFound, 652, nullptr},
      {"an unknown cost code once estimates were sent", {estimatesSent, {"CostAmount", CComVariant(10.0)}}, 1,
       "CostCode", CComVariant("77-777"), vfcQZDetailCostCodeNotFound, 1930, nullptr},
  };
  // A new line for each case keeps the flags and amounts of one row from deciding the next. Job 2
  // is the quick-bill job and needs J-200 beside it.
  for (const Case& c : cases) {
    CComPtr<IChangeEventDetail> detail = LineOnJob(c.job, c.job == 2 ? "J-200" : "J-100");
    for (const auto& [name, value] : c.setup) Store(detail, {{name, value}});
    Expect(c, Checked(detail, c.property, c.value));
  }
}

TEST_F(DetailValidation, ValuesTheRulesAcceptPass) {
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), true));
  // An empty value passes here because the line has no sent flag, no approved status and no
  // amount. The same empty cost code and contract item fail in the test above once those are
  // stored. The commitment number passes on a line that has no vendor.
  const std::pair<const char*, CComVariant> cases[] = {
      {"Extra", CComVariant("")},        {"Extra", CComVariant("E1")},       {"CostCode", CComVariant("")},
      {"CostCode", CComVariant("01-100")}, {"Category", CComVariant("S")},   {"OtherCategory", CComVariant("")},
      {"ContractItem", CComVariant("100")}, {"ContractItem", CComVariant("")}, {"CommittmentNumber", CComVariant("PO-1")},
  };
  for (const auto& [property, value] : cases) {
    CComPtr<IChangeEventDetail> detail = LineOnJob();
    EXPECT_EQ(VARIANT_TRUE, Checked(detail, property, value).valid) << property;
  }
  // A subtotal line needs no cost code, whatever was sent.
  CComPtr<IChangeEventDetail> subtotal = LineOnJob();
  // These are the flag and cost that make an empty cost code fail with message 1932 on an amount
  // line. Only the detail type differs, so the pass comes from the subtotal.
  Store(subtotal, {{"DetailType", CComVariant(static_cast<LONG>(DT_SUBTOTAL))},
                   {"HaveEstimatesBeenSent", CComVariant(true)},
                   {"CostAmount", CComVariant(10.0)}});
  EXPECT_EQ(VARIANT_TRUE, Checked(subtotal, "CostCode", CComVariant("")).valid);
  // After estimates were sent, a quantity and no unit cost need no cost code.
  CComPtr<IChangeEventDetail> untracked = LineOnJob();
  // The flag is the same as in the failing row, but no cost amount is stored, only a quantity of
  // 2.
  Store(untracked, {{"HaveEstimatesBeenSent", CComVariant(true)}, {"Quantity", CComVariant(2.0)}});
  EXPECT_EQ(VARIANT_TRUE, Checked(untracked, "CostCode", CComVariant("")).valid);
}

TEST_F(DetailValidation, CategoriesAreRequiredForTheCostsSentOnceCategoriesAreUsed) {
  vysuite::JobCostSettings settings;
  // The category rules read this setting from the job cost settings, so it must be written to the
  // folder before the lines are checked.
  settings.categoryUsage = 1;
  ASSERT_TRUE(settings.Write(Folder()));
  using P = std::pair<const char*, CComVariant>;
  const P sent{"HaveEstimatesBeenSent", CComVariant(true)};
  // Each cost needs the category of its own type, and the shared message 1933 leaves the code to
  // tell them apart. The labor row uses 0.00001, a cost that just counts, and the overhead row
  // uses -5 to show that a negative cost counts as well.
  const Case cases[] = {
      {"the line's category", {sent, {"CostAmount", CComVariant(10.0)}}, 1, "Category", CComVariant(""),
       vfcQZDetailCategoryRequiredIfEstimatesSent, 1933, nullptr},
      {"labor", {sent, {"LaborCostAmount", CComVariant(0.00001)}}, 1, "LaborCategory", CComVariant(""),
       vfcQZDetailLaborCategoryRequiredIfEstimatesSent, 1933, nullptr},
      {"overhead", {sent, {"OverheadCostAmount", CComVariant(-5.0)}}, 1, "OverheadCategory", CComVariant(""),
       vfcQZDetailOverheadCategoryRequiredIfEstimatesSent, 1933, nullptr},
      {"other", {sent, {"OtherCostAmount", CComVariant(5.0)}}, 1, "OtherCategory", CComVariant(""),
       vfcQZDetailOtherCategoryRequiredIfEstimatesSent, 1933, nullptr},
  };
  for (const Case& c : cases) {
    CComPtr<IChangeEventDetail> detail = LineOnJob();
    for (const auto& [name, value] : c.setup) Store(detail, {{name, value}});
    Expect(c, Checked(detail, c.property, c.value));
  }
  // A cost below the tolerance needs no category.
  CComPtr<IChangeEventDetail> tiny = LineOnJob();
  // One step under the labor row's 0.00001: at 0.000009 the cost is treated as none, which places
  // the limit between the two values.
  Store(tiny, {sent, {"LaborCostAmount", CComVariant(0.000009)}});
  EXPECT_EQ(VARIANT_TRUE, Checked(tiny, "LaborCategory", CComVariant("")).valid);
}

// A cost type that no rule passes is a fault of the caller: it is reported
// as a failure, not answered as a category that is present.
TEST_F(DetailValidation, AnUnknownCostTypeIsAFailureNotAPass) {
  CComPtr<IChangeEventDetail> detail = LineOnJob();
  Store(detail, {{"CostAmount", CComVariant(10.0)}});
  // The method is called on the implementing class, since a cost type that no rule passes cannot
  // be produced by testing a property.
  CChangeEventDetail* object = DetailObject(detail);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Type 99 must end in an error and a message. With type 1, the missing category is an ordinary
  // answer instead: the call succeeds and says false for "" and true for "M", with the cost of 10
  // stored above.
  EXPECT_EQ(E_FAIL, object->IsCategoryOKForSendingAnEstimate(1, Text(""), 99, &ok));
  EXPECT_EQ(std::string("CChangeEventDetail::IsCategoryOKForSendingAnEstimate - unexpected cost type."), ErrorText());
  EXPECT_EQ(S_OK, object->IsCategoryOKForSendingAnEstimate(1, Text(""), 1, &ok));
  EXPECT_EQ(VARIANT_FALSE, ok);
  EXPECT_EQ(S_OK, object->IsCategoryOKForSendingAnEstimate(1, Text("M"), 1, &ok));
  EXPECT_EQ(VARIANT_TRUE, ok);
}

TEST_F(DetailValidation, TheWholeDetailIsCheckedContactsFirst) {
  // The address book that the contact rule asks.
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
  // The unknown contact stands before a known one, so one bad entry is enough to fail the list.
  // Its name can come only from this text, as the address book has no C-404, and the expected
  // message ends with it.
  const char* unknownVendor =
      R"(<Contacts><ContactList><Contact Id="C-404" Name="Nobody Known"/><Contact Id="C-1" Name="Ada Builder"/></ContactList></Contacts>)";
  const char* knownVendor = R"(<Contacts><ContactList><Contact Id="C-1" Name="Ada Builder"/></ContactList></Contacts>)";
  CComPtr<IChangeEventDetail> detail = LineOnJob();
  // Two properties are wrong at once, the vendor and the extra. Whichever failure is reported
  // shows which rule is asked first.
  Store(detail, {{"VendorContact", CComVariant(unknownVendor)}, {"Extra", CComVariant("E9")}});
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(detail.p);
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  ASSERT_EQ(S_OK, persistent->IsValid(&failure, &valid)) << ErrorText();
  EXPECT_EQ(VARIANT_FALSE, valid);
  ASSERT_TRUE(failure);
  long code = 0;
  CComBSTR text, property;
  (void)failure->get_Code(&code);
  (void)failure->get_Description(&text);
  (void)failure->get_PropertyName(&property);
  EXPECT_EQ(vfcQZContactDoesNotExist, code);
  EXPECT_EQ(QStringLiteral("VendorContact"), property.ToQString());
  EXPECT_EQ(QStringLiteral("Invalid Contact - the contact does not exist in the AddressBook.Nobody Known"),
            text.ToQString());

  // With a vendor the address book knows, the extra is next.
  Store(detail, {{"VendorContact", CComVariant(knownVendor)}});
  // The pointer is emptied before its address is passed again, so that the next answer does not
  // overwrite a failure object that is still held.
  failure.Release();
  ASSERT_EQ(S_OK, persistent->IsValid(&failure, &valid)) << ErrorText();
  EXPECT_EQ(VARIANT_FALSE, valid);
  ASSERT_TRUE(failure);
  (void)failure->get_Code(&code);
  EXPECT_EQ(vfcQZDetailExtraNotFound, code);

  // With the extra corrected nothing else fails, although the cost code, the categories and the
  // contract item are still empty.
  Store(detail, {{"Extra", CComVariant("E1")}});
  failure.Release();
  ASSERT_EQ(S_OK, persistent->IsValid(&failure, &valid)) << ErrorText();
  EXPECT_EQ(VARIANT_TRUE, valid);
}

}  // namespace
}  // namespace changeeventtest
