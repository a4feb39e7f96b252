// The job-cost, contracts and payables look-up servers over the sample data:
// each made by class and by ProgID through the factory manager, loaded by
// its key, failing for an unknown key as its callers expect, and the
// containers that find, sort and answer whether they hold a key.

#include "suitetest.h"

#include "jobcostsample.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"
#include "suite/Pactrail.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/store.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/rightsstore.h"
#include "suite/vyAPBusiness.h"
#include "suite/vyAPVendor.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "vycommon/rightsfile.h"
#include "vycommon/status.h"
#include "vycommon/xio.h"

namespace {

using namespace suitetest;
using vyMiddleLayer::IPersistentObject;
using vyMiddleLayer::IPersistentObjectSet;

// A property of an object's dual interface, read by name.
CComVariant property(IUnknown* object, const IID& iid, const char* name) {
  // The interface is known only by its IID at run time, so the reference is kept in a plain
  // IUnknown pointer, which also keeps the object alive until the value has been read.
  CComPtr<IUnknown> dual;
  EXPECT_EQ(S_OK, object->QueryInterface(iid, reinterpret_cast<void**>(&dual)));
  // The pointer came back for the dual interface asked for, and a dual interface derives from
  // IDispatch, so the cast down is valid. It holds only for IIDs of dual interfaces: with a plain
  // one, the two calls below would go through the wrong vtable slots.
  auto* dispatch = static_cast<IDispatch*>(static_cast<IUnknown*>(dual.p));
  CComBSTR member = Text(name);
  LPOLESTR names[] = {member.m_str};
  DISPID id = DISPID_UNKNOWN;
  // An EXPECT does not stop the function, so a misspelt name is reported here and then once more
  // by the Invoke below, both times with the name.
  EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << name;
  DISPPARAMS none;
  CComVariant value;
  EXPECT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) << name;
  return value;
}

// Turns a value of whatever variant type into text, so that one table of strings can hold the
// expected values of text and number properties alike: "250" for a unit price, "3" for a cost
// type, "1200.5" for a unit cost.
QString textOf(const CComVariant& value) {
  CComVariant text;
  EXPECT_EQ(S_OK, text.ChangeType(VT_BSTR, &value));
  return QStringFromBSTR(text.bstrVal);
}

// SetUp runs before each test, so each starts from newly loaded sample rows. The tests that write
// count on this: one expects a completion date of 46000 and then saves 46031, and others add cost
// codes, contacts and contract items.
class Lookups : public SuiteTest {
 protected:
  void SetUp() override {
    // The base has to be set up before the load, which writes the sample into Folder().
    SuiteTest::SetUp();
    LoadSampleJobCost(Folder());
  }
};

// One look-up object with a key that loads it, a property to read afterwards as text, and a key
// that must fail. The keys are functions, so each Load gets a newly built pair collection and the
// two objects made for a case share none.
struct ObjectCase {
  const CLSID* clsid;
  const char* progId;
  const IID* iid;
  std::function<CComVariant()> key;
  const char* property;
  const char* expected;
  std::function<CComVariant()> unknownKey;
  // The exact failure is part of what callers rely on, and it differs by object: jobs,
  // commitments, contracts and their items, and vendors fail with the data layer's "no such row",
  // while cost codes, categories, extras and the standard codes fail with the job-cost library's
  // own kJCNotFound.
  HRESULT notFound;
};

// Runs each row of the table twice, over an object made by class and one made by ProgID, and
// expects the same from both. The good load comes first on purpose, so that the failing one acts
// on an object that already holds a row.
TEST_F(Lookups, EachObjectLoadsByItsKeyAndFailsForAnUnknownOne) {
  const HRESULT kNoRow = VYIO_E_NO_SUCH_ROW;
  const ObjectCase cases[] = {
      {&Costrail::CLSID_JCJob, Costrail::kJCJobProgId, &IIDOf<Costrail::IJCJob>,
       [] { return Pairs({{"JobIndex", CComVariant(1L)}}); }, "JobID", "J-100",
       [] { return Pairs({{"JobIndex", CComVariant(9L)}}); }, kNoRow},
      {&Costrail::CLSID_JCCostCode, Costrail::kJCCostCodeProgId, &IIDOf<Costrail::IJCCostCode>,
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("")}, {"CostCodeID", CComVariant("01-100")}}); },
       "Description", "Concrete",
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("")}, {"CostCodeID", CComVariant("99")}}); },
       Costrail::kJCNotFound},
      {&Costrail::CLSID_JCCategory, Costrail::kJCCategoryProgId, &IIDOf<Costrail::IJCCategory>,
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("")}, {"CostCodeID", CComVariant("01-100")}, {"CategoryID", CComVariant("M")}}); },
       "Description", "Material",
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"CategoryID", CComVariant("Q")}}); }, Costrail::kJCNotFound},
      {&Costrail::CLSID_JCExtra, Costrail::kJCExtraProgId, &IIDOf<Costrail::IJCExtra>,
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("E1")}}); }, "Description", "Phase one",
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("E9")}}); }, Costrail::kJCNotFound},
      {&Costrail::CLSID_JCSTDCostCode, Costrail::kJCSTDCostCodeProgId, &IIDOf<Costrail::IJCSTDCostCode>,
       [] { return Pairs({{"STDCostCodeID", CComVariant("09-900")}}); }, "Description", "Painting",
       [] { return Pairs({{"STDCostCodeID", CComVariant("00-000")}}); }, Costrail::kJCNotFound},
      {&Costrail::CLSID_JCSTDCategory, Costrail::kJCSTDCategoryProgId, &IIDOf<Costrail::IJCSTDCategory>,
       [] { return Pairs({{"STDCategoryID", CComVariant("S")}}); }, "CostType", "3",
       [] { return Pairs({{"STDCategoryID", CComVariant("Z")}}); }, Costrail::kJCNotFound},
      {&Costrail::CLSID_JCCommitment, Costrail::kJCCommitmentProgId, &IIDOf<Costrail::IJCCommitment>,
       [] { return Pairs({{"CommitmentID", CComVariant("SC-001")}}); }, "VendorID", "V-ELEC",
       [] { return Pairs({{"CommitmentID", CComVariant("SC-404")}}); }, kNoRow},
      {&Costrail::CLSID_JCCommitmentItem, Costrail::kJCCommitmentItemProgId, &IIDOf<Costrail::IJCCommitmentItem>,
       [] { return Pairs({{"CommitmentID", CComVariant("SC-001")}, {"ItemNumber", CComVariant(short{1})}}); }, "ItemID", "101",
       [] { return Pairs({{"CommitmentID", CComVariant("SC-001")}, {"ItemNumber", CComVariant(short{7})}}); }, kNoRow},
      {&Pactrail::CLSID_Contract, Pactrail::kContractProgId, &IIDOf<Pactrail::IContract>,
       [] { return Pairs({{"contractId", CComVariant("K-100")}}); }, "NewCOMethod", "-1",
       [] { return Pairs({{"contractId", CComVariant("K-404")}}); }, kNoRow},
      {&Pactrail::CLSID_ContractItem, Pactrail::kContractItemProgId, &IIDOf<Pactrail::IContractItem>,
       [] { return Pairs({{"contractId", CComVariant("K-100")}, {"contractItemId", CComVariant("1")}}); }, "UnitPrice", "250",
       [] { return Pairs({{"contractId", CComVariant("K-100")}, {"contractItemId", CComVariant("3")}}); }, kNoRow},
      {&vyAPBusiness::CLSID_APVendor, vyAPBusiness::kAPVendorProgId, &IIDOf<vyAPBusiness::IAPVendor>,
       [] { return Pairs({{"ID", CComVariant("V-ELEC")}}); }, "ContactID", "C-003",
       [] { return Pairs({{"ID", CComVariant("V-NONE")}}); }, kNoRow},
  };
  for (const ObjectCase& c : cases) {
    for (auto object : {CreateThroughFactory<IPersistentObject>(*c.clsid), CreateThroughFactory<IPersistentObject>(c.progId)}) {
      ASSERT_TRUE(object) << c.progId;
      EXPECT_EQ(S_OK, object->Load(c.key())) << c.progId;
      EXPECT_EQ(textOf(property(object, *c.iid, c.property)), QString::fromUtf8(c.expected)) << c.progId;
      // The same object is loaded again with the unknown key. Besides returning the failure, it
      // must stop counting as persisted, or a caller that ignores the result would go on with the
      // earlier row's state.
      EXPECT_EQ(c.notFound, object->Load(c.unknownKey())) << c.progId;
      // Starts at true, so a call that leaves the flag unwritten fails the test.
      VARIANT_BOOL persisted = VARIANT_TRUE;
      object->IsPersisted(&persisted);
      EXPECT_EQ(persisted, VARIANT_FALSE) << c.progId;
    }
  }
}

// A container with its key names, a key it holds and one it lacks. Most of the missing keys differ
// from the held one in a single part: extra E1 exists on J-100 but not on J-200, and cost code
// 03-300 exists under extra E1 but not under the empty extra. A container that compared only some
// of the parts would therefore be caught. The pair "M" and "m" shows that category ids differ by
// case.
struct ContainerCase {
  const CLSID* clsid;
  const char* progId;
  std::vector<const char*> sort;
  std::function<CComVariant()> held;
  std::function<CComVariant()> missing;
};

// Sets the sort, then asks each container the same question in two ways, by Contains and by
// FindObject, whose answers have to agree for both keys.
TEST_F(Lookups, ContainersSortedByKeyNamesAnswerWhetherTheyHoldAPairCollection) {
  const ContainerCase cases[] = {
      {&Costrail::CLSID_JCExtraContainer, Costrail::kJCExtraContainerProgId, {"JobID", "ExtraID"},
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("E1")}}); },
       [] { return Pairs({{"JobID", CComVariant("J-200")}, {"ExtraID", CComVariant("E1")}}); }},
      {&Costrail::CLSID_JCCostCodeContainer, Costrail::kJCCostCodeContainerProgId, {"JobID", "ExtraID", "CostCodeID"},
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("E1")}, {"CostCodeID", CComVariant("03-300")}}); },
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("")}, {"CostCodeID", CComVariant("03-300")}}); }},
      {&Costrail::CLSID_JCCategoryContainer, Costrail::kJCCategoryContainerProgId, {"JobID", "ExtraID", "CostCodeID", "CategoryID"},
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("")}, {"CostCodeID", CComVariant("01-100")}, {"CategoryID", CComVariant("L")}}); },
       [] { return Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("")}, {"CostCodeID", CComVariant("02-200")}, {"CategoryID", CComVariant("L")}}); }},
      {&Costrail::CLSID_JCSTDCategoryContainer, Costrail::kJCSTDCategoryContainerProgId, {"STDCategoryID"},
       [] { return Pairs({{"STDCategoryID", CComVariant("M")}}); }, [] { return Pairs({{"STDCategoryID", CComVariant("m")}}); }},
      {&Costrail::CLSID_JCSTDCostCodeContainer, Costrail::kJCSTDCostCodeContainerProgId, {"STDCostCodeID"},
       [] { return Pairs({{"STDCostCodeID", CComVariant("01-100")}}); }, [] { return Pairs({{"STDCostCodeID", CComVariant("01-101")}}); }},
  };
  for (const ContainerCase& c : cases) {
    for (auto set : {CreateThroughFactory<IPersistentObjectSet>(*c.clsid), CreateThroughFactory<IPersistentObjectSet>(c.progId)}) {
      ASSERT_TRUE(set) << c.progId;
      auto sort = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
      long index = 0;
      // The names go in key order, widest first, such as job, extra, cost code, category. The
      // position that Add hands back in index is not needed.
      for (const char* name : c.sort) sort->Add(Text(name), &index);
      ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportSorting>(set)->put_Sort(sort)) << c.progId;
      VARIANT_BOOL contained = VARIANT_FALSE;
      // The held key is asked about first, which leaves the flag true, so the missing key's answer
      // has to write false over it.
      EXPECT_EQ(S_OK, set->Contains(c.held(), &contained)) << c.progId;
      EXPECT_EQ(contained, VARIANT_TRUE) << c.progId;
      EXPECT_EQ(S_OK, set->Contains(c.missing(), &contained)) << c.progId;
      EXPECT_EQ(contained, VARIANT_FALSE) << c.progId;
      long status = 2;
      CComPtr<IPersistentObject> object;
      // Unlike Load, a look-up that finds nothing succeeds: the call returns S_OK and the status
      // alone tells found from not found. Callers must test the status before they use the object.
      EXPECT_EQ(S_OK, set->FindObject(c.missing(), &status, &object)) << c.progId;
      EXPECT_EQ(status, vyMiddleLayer::POS_NOT_FOUND) << c.progId;
      EXPECT_EQ(S_OK, set->FindObject(c.held(), &status, &object)) << c.progId;
      EXPECT_EQ(status, vyMiddleLayer::POS_FOUND) << c.progId;
    }
  }
}

// What a bare value means as a key depends on the container's sort. With no sort set a number is
// taken as the job index; once sorted by "Number" or "JobID", a text is taken as the job's number.
TEST_F(Lookups, TheJobServerFindsJobsByIndexOrByNumberWhenSortedByIt) {
  for (auto jobs : {CreateThroughFactory<IPersistentObjectSet>(Costrail::CLSID_JCJobContainer),
                    CreateThroughFactory<IPersistentObjectSet>(Costrail::kJCJobContainerProgId)}) {
    // Set to something other than the 0 asserted below, so a call that writes no status is
    // noticed.
    long status = 2;
    CComPtr<IPersistentObject> object;
    // Index 2 is job J-200, which the number read back below confirms.
    ASSERT_EQ(S_OK, jobs->FindObject(CComVariant(2L), &status, &object));
    ASSERT_EQ(status, 0);
    CComBSTR number;
    EXPECT_EQ(S_OK, Query<Costrail::IJCJob>(object)->get_JobID(&number));
    EXPECT_EQ(number.ToQString(), "J-200");

    auto sort = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
    long index = 0;
    // A job's number is its job-cost job id, under either name.
    for (const char* name : {"Number", "JobID"}) {
      // One collection serves both names, so it is emptied first, or the second round would sort
      // by two names. The sort is then put again for each name, so neither round depends on the
      // container watching the collection for changes.
      sort->Clear();
      sort->Add(Text(name), &index);
      ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportSorting>(jobs)->put_Sort(sort)) << name;
      // The pointer still holds the job found before. Its address is about to be passed as an out
      // parameter, which would overwrite it without giving up that reference, so it is released
      // first.
      object.Release();
      ASSERT_EQ(S_OK, jobs->FindObject(CComVariant("J-100"), &status, &object)) << name;
      ASSERT_EQ(status, 0);
      long jobIndex = 0;
      EXPECT_EQ(S_OK, Query<Costrail::IJCJob>(object)->get_JobIndex(&jobIndex));
      EXPECT_EQ(jobIndex, 1);
    }
    object.Release();
    // The sort by "JobID" from the last round is still in force for this look-up, and the miss is
    // again S_OK with a status rather than an error.
    EXPECT_EQ(S_OK, jobs->FindObject(CComVariant(7L), &status, &object));
    EXPECT_EQ(status, vyMiddleLayer::POS_NOT_FOUND);
  }
}

// Reads the settings of the sample's job 1, then changes one field, saves it and reads it back
// through a second object.
TEST_F(Lookups, AJobAnswersItsSettingsAndSavesItsRevisedCompletionDate) {
  auto job = CreateThroughFactory<Costrail::IJCJob>(Costrail::CLSID_JCJob);
  ASSERT_EQ(S_OK, Query<IPersistentObject>(job)->Load(Pairs({{"JobIndex", CComVariant(1L)}})));
  long method = 0, level = 0;
  VARIANT_BOOL dual = VARIANT_FALSE, newMethod = VARIANT_FALSE, has = VARIANT_FALSE;
  EXPECT_EQ(S_OK, job->get_BillingMethod(&method));
  EXPECT_EQ(S_OK, job->get_BillingLevel(&level));
  EXPECT_EQ(S_OK, job->IsDualJob(&dual));
  EXPECT_EQ(S_OK, job->IsUsingNewCOMethod(&newMethod));
  EXPECT_EQ(method, 2);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(dual, VARIANT_TRUE);
  EXPECT_EQ(newMethod, VARIANT_TRUE);
  // Both questions name the same vendor, whose commitment in the sample is SC-001. The flag is
  // true after the first call, so the second one has to write false itself, which shows that the
  // two kinds of commitment are told apart.
  EXPECT_EQ(S_OK, job->HasSubcontract(Text("V-ELEC"), &has));
  EXPECT_EQ(has, VARIANT_TRUE);
  EXPECT_EQ(S_OK, job->HasPurchaseOrder(Text("V-ELEC"), &has));
  EXPECT_EQ(has, VARIANT_FALSE);
  CComBSTR group;
  EXPECT_EQ(S_OK, job->get_TaxGroup(2, &group));
  EXPECT_EQ(group.ToQString(), "ST");
  // An index outside the tax group slots is refused as a bad argument instead of giving an empty
  // group.
  EXPECT_EQ(E_INVALIDARG, job->get_TaxGroup(7, &group));

  DATE date = 0;
  EXPECT_EQ(S_OK, job->get_RevisedCompletionDate(&date));
  // A DATE is a count of days held in a double. Whole days are exact in it, so a plain comparison
  // is enough here and for 46031, which is 31 days later.
  EXPECT_EQ(date, 46000.0);
  ASSERT_EQ(S_OK, job->put_RevisedCompletionDate(46031.0));
  ASSERT_EQ(S_OK, Query<IPersistentObject>(job)->Save());
  // The date is read through a new object, made by ProgID this time, so it has to come from the
  // saved row and not from what the first object still holds in memory.
  auto again = CreateThroughFactory<Costrail::IJCJob>(Costrail::kJCJobProgId);
  ASSERT_EQ(S_OK, Query<IPersistentObject>(again)->Load(Pairs({{"JobIndex", CComVariant(1L)}})));
  again->get_RevisedCompletionDate(&date);
  EXPECT_EQ(date, 46031.0);
  CComBSTR name;
  again->get_Name(&name);
  EXPECT_EQ(name.ToQString(), "Harbour Offices");  // the rest of the row is kept
}

// Hands a job a list with a repeated and an empty id, then counts the rows in the contact table
// itself.
TEST_F(Lookups, AJobAddsEachNewContactToItsContactListOnce) {
  auto job = CreateThroughFactory<Costrail::IJCJob>(Costrail::CLSID_JCJob);
  ASSERT_EQ(S_OK, Query<IPersistentObject>(job)->Load(Pairs({{"JobIndex", CComVariant(1L)}})));
  auto ids = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
  long index = 0;
  // These four entries must end as two rows: the empty id is passed over, and the second P-010
  // adds nothing to the first.
  for (const char* id : {"C-001", "P-010", "", "P-010"}) ids->Add(Text(id), &index);
  ASSERT_EQ(S_OK, job->AddContacts(ids));
  // A missing list is refused. The rows are counted after this call, so the count also shows that
  // it added none.
  EXPECT_EQ(E_INVALIDARG, job->AddContacts(nullptr));
  // Reads the table directly instead of asking the job object, so the check covers what was
  // written to the data folder. The rows are selected by job index 1, the job loaded above.
  const auto list = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kProjectJobContacts))
                        .Select({{"JobIndex", vyioValue::FromInteger(1)}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Text("ContactID"), "C-001");
  EXPECT_EQ(list[1].Text("ContactID"), "P-010");
}

// Follows a standard cost code and a standard category onto jobs. In both cases a first request
// creates the row, a repeat finds it and creates no second one, and a request with an unknown
// parent fails without creating anything.
TEST_F(Lookups, StandardCodesResolveForAJobAndStandardCategoriesAddThemselves) {
  auto standard = CreateThroughFactory<Costrail::IJCSTDCostCode>(Costrail::kJCSTDCostCodeProgId);
  ASSERT_EQ(S_OK, Query<IPersistentObject>(standard)->Load(Pairs({{"STDCostCodeID", CComVariant("01-100")}})));
  CComPtr<IDispatch> costCode;
  // J-100 already has code 01-100, so this call only finds it. The empty text for the extra means
  // the job's own codes, outside any extra.
  ASSERT_EQ(S_OK, standard->GetJobCostCode(Text("J-100"), Text(""), &costCode));
  EXPECT_EQ(textOf(property(costCode, IIDOf<Costrail::IJCCostCode>, "UnitOfMeasure")), "CY");
  costCode.Release();
  // A job that lacks the code gets it from the standard code, once.
  ASSERT_EQ(S_OK, standard->GetJobCostCode(Text("J-200"), Text(""), &costCode));
  // J-200 had no such code, so the description read here was carried over from the standard code.
  EXPECT_EQ(textOf(property(costCode, IIDOf<Costrail::IJCCostCode>, "Description")), "Concrete");
  costCode.Release();
  // The repeat must find the row that the call before it created. The row count below would be 2
  // if it added another.
  ASSERT_EQ(S_OK, standard->GetJobCostCode(Text("J-200"), Text(""), &costCode));
  costCode.Release();
  // The selection is by job alone, so the single row shows both that the repeat added nothing and
  // that J-200 has no other codes.
  const auto addedCode = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCostCodes))
                             .Select({{"JobID", vyioValue::FromText("J-200")}});
  ASSERT_EQ(addedCode.size(), 1u);
  EXPECT_EQ(addedCode[0].Text("CostCodeID"), "01-100");
  EXPECT_EQ(addedCode[0].Text("ProductionUnits"), "CY");
  // Neither an unknown job nor an extra the job lacks gets one.
  EXPECT_EQ(VYIO_E_NO_SUCH_ROW, standard->GetJobCostCode(Text("J-999"), Text(""), &costCode));
  // Here the job exists and only the extra does not, so the extra is checked on its own and not
  // just the job.
  EXPECT_EQ(VYIO_E_NO_SUCH_ROW, standard->GetJobCostCode(Text("J-100"), Text("E9"), &costCode));
  // The pointer was released before the two refused calls, so finding it empty shows that a
  // refusal hands out no object.
  EXPECT_FALSE(costCode);

  auto category = CreateThroughFactory<Costrail::IJCSTDCategory>(Costrail::CLSID_JCSTDCategory);
  ASSERT_EQ(S_OK, Query<IPersistentObject>(category)->Load(Pairs({{"STDCategoryID", CComVariant("S")}})));
  auto check = CreateThroughFactory<Costrail::IJCCategoryCheck>(Costrail::CLSID_JCCategoryCheck);
  long flags = 0;
  // The flag before the result decides whether a category known only as a standard one will do.
  // Category S is not yet on J-100 under 02-200, so with false the check reports it as standard
  // and not valid; with true, the same question leaves only the standard bit.
  ASSERT_EQ(S_OK, check->Check(Text("J-100"), Text(""), Text("02-200"), Text("S"), VARIANT_FALSE, &flags));
  EXPECT_EQ(flags, Costrail::CategoryStandard | Costrail::CategoryNotValid);
  ASSERT_EQ(S_OK, check->Check(Text("J-100"), Text(""), Text("02-200"), Text("S"), VARIANT_TRUE, &flags));
  EXPECT_EQ(flags, Costrail::CategoryStandard);

  ASSERT_EQ(S_OK, category->AddToJob(Text("J-100"), Text(""), Text("02-200")));
  ASSERT_EQ(S_OK, category->AddToJob(Text("J-100"), Text(""), Text("02-200")));  // once is enough
  // The job is known but the cost code is not, and a category cannot be added without its code.
  EXPECT_EQ(VYIO_E_NO_SUCH_ROW, category->AddToJob(Text("J-100"), Text(""), Text("77-777")));
  // The strict form of the check, which refused the category before, now reports it as on the job
  // and raises no "not valid" bit.
  ASSERT_EQ(S_OK, check->Check(Text("J-100"), Text(""), Text("02-200"), Text("S"), VARIANT_FALSE, &flags));
  EXPECT_EQ(flags, Costrail::CategoryOnJob | Costrail::CategoryStandard);
  // The selection is by cost code over all jobs, so one row means that the second AddToJob was a
  // no-op. Its cost type of 3 is that of standard category S.
  const auto added = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCategories))
                         .Select({{"CostCodeID", vyioValue::FromText("02-200")}});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].Integer("CostType"), 3);
  EXPECT_EQ(added[0].Text("UnitOfMeasure"), "LS");
}

// Covers the sample's two groups, the split of a tax amount, and then a data folder that has no
// groups at all.
TEST_F(Lookups, TheTaxGroupListCountsItsGroupsAndSplitsOffTheNonCostedTax) {
  auto list = CreateThroughFactory<Costrail::IJCTaxGroupList>(Costrail::CLSID_JCTaxGroupList);
  ASSERT_EQ(S_OK, list->Load());
  long count = 0;
  list->get_Count(&count);
  ASSERT_EQ(count, 2);
  CComBSTR name;
  double rate = 0;
  // Items count from zero: with two groups, index 1 is the last one and index 2 is already
  // refused.
  ASSERT_EQ(S_OK, list->Item(1, &name, &rate));
  EXPECT_EQ(name.ToQString(), "ST");
  EXPECT_EQ(rate, 6.5);
  EXPECT_EQ(E_INVALIDARG, list->Item(2, &name, &rate));
  long cents = 0;
  // The result is 325.5, half of the 651 cents passed in, brought up to a whole cent. 6.5 per cent
  // of 10000 would be 650 and half of that 325, so the case tells the tax as passed from one
  // worked out again from the amount.
  EXPECT_EQ(S_OK, list->GetNonCostedTax(Text("ST"), 10000, 651, &cents));
  EXPECT_EQ(cents, 326);
  // An unknown group is an error, so a caller cannot mistake it for a group without any such tax.
  EXPECT_EQ(E_INVALIDARG, list->GetNonCostedTax(Text("XX"), 10000, 651, &cents));

  // The folder is switched before the second list is made, so that list loads from the bare folder
  // and not from the sample.
  vyPath::SetDataFolder(MakeDataFolder(QStringLiteral("bare-taxgroups")));
  auto empty = Create<Costrail::IJCTaxGroupList>(Costrail::CLSID_JCTaxGroupList);
  // Loading from a folder without groups returns a failure code, yet the list stays usable and
  // answers a count. The count still holds 2 from above, so reading 0 shows that it was written.
  EXPECT_EQ(VYIO_E_BEFORE_FIRST, empty->Load());
  empty->get_Count(&count);
  EXPECT_EQ(count, 0);
}

// Takes the default tax group from the payables settings, then looks for a vendor through a
// contact that has one and through one that has none.
TEST_F(Lookups, PayablesGiveTheDefaultTaxGroupAndTheVendorOfAContact) {
  auto settings = CreateThroughFactory<vyAPBusiness::IAPSettings>(vyAPBusiness::CLSID_APControls);
  CComBSTR group;
  ASSERT_EQ(S_OK, settings->get_DefaultTaxGroup(&group));
  EXPECT_EQ(group.ToQString(), "ST");

  auto vendor = CreateThroughFactory<vyAPBusiness::IAPVendor>(vyAPBusiness::kAPVendorProgId);
  CComBSTR id;
  VARIANT_BOOL exists = VARIANT_FALSE;
  ASSERT_EQ(S_OK, vendor->FindByContact(Text("C-004"), &id, &exists));
  EXPECT_EQ(id.ToQString(), "V-CONC");
  EXPECT_EQ(exists, VARIANT_TRUE);
  // The text is emptied before its address is passed again, as the out parameter would otherwise
  // overwrite a string that still needs freeing.
  id.Empty();
  // A contact without a vendor is an ordinary answer: the call succeeds and only the flag says no.
  // The flag is true from the call before, so it must be written here.
  ASSERT_EQ(S_OK, vendor->FindByContact(Text("P-010"), &id, &exists));
  EXPECT_EQ(exists, VARIANT_FALSE);
}

// Narrows the commitments with two conditions and walks what is left, then looks up a single
// commitment item by its two-part key.
TEST_F(Lookups, CommitmentsAndTheirItemsAreWalkedByFilter) {
  auto commitments = CreateThroughFactory<IPersistentObjectSet>(Costrail::CLSID_JCCommitmentContainer);
  auto filter = Create<vyMiddleLayer::IFilterItemCollection>(vyMiddleLayer::CLSID_FilterItemCollection);
  auto item = Create<vyMiddleLayer::IFilterItem>(vyMiddleLayer::CLSID_FilterItem);
  long index = 0;
  item->put_PropertyName(Text("Job"));
  item->put_Value(CComVariant("J-100"));
  filter->Add(item, &index);
  item->put_PropertyName(Text("Vendor"));
  item->put_Value(CComVariant("V-CONC"));
  filter->Add(item, &index);
  // An object must meet both conditions. Job J-100 and vendor V-CONC together leave only PO-002;
  // SC-001 belongs to V-ELEC and drops out.
  ASSERT_EQ(S_OK, Query<vyMiddleLayer::ISupportFiltering>(commitments)->put_Filter(filter));
  long status = 2;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> it;
  // Begin hands back an iterator that already stands on the first match, so the object is read
  // before any Next.
  ASSERT_EQ(S_OK, commitments->Begin(&status, &it));
  ASSERT_EQ(status, 0);
  CComPtr<IPersistentObject> object;
  ASSERT_EQ(S_OK, it->get_Object(&object));
  EXPECT_EQ(textOf(property(object, IIDOf<Costrail::IJCCommitment>, "CommitmentID")), "PO-002");
  VARIANT_BOOL more = VARIANT_TRUE;
  // Next reports that there is nothing further, which is how the test knows that PO-002 was the
  // only match.
  it->Next(&more);
  EXPECT_EQ(more, VARIANT_FALSE);

  auto items = CreateThroughFactory<IPersistentObjectSet>(Costrail::kJCCommitmentItemContainerProgId);
  object.Release();
  // The item number goes in as a 16-bit value, the same variant type that the item's own Load is
  // given in the table of objects above.
  ASSERT_EQ(S_OK, items->FindObject(Pairs({{"CommitmentID", CComVariant("SC-001")}, {"ItemNumber", CComVariant(short{1})}}),
                                    &status, &object));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(textOf(property(object, IIDOf<Costrail::IJCCommitmentItem>, "UnitCost")), "1200.5");
}

// Shows that the rights apply to the open through which a container reads. Each container is asked
// once on its own and once with a data-file manager that shares an open made under the user's
// rights; only the second must pass over J-100 and what belongs to it.
TEST_F(Lookups, GivenTheSecuredJobCostFileTheLookUpsPassOverAJobTheUserMayNotRead) {
  // J-100 is secured by an id the user is denied.
  using namespace vysuite::jc;
  const TableStore jobs(Folder(), TableNamed(kJobs));
  std::optional<Row> harbour = jobs.Find({{"JobID", vyioValue::FromText("J-100")}});
  ASSERT_TRUE(harbour);
  harbour->SetText(kJobSecurityId, "North");
  ASSERT_EQ(S_OK, jobs.Write(*harbour));
  // Record security has to be on for the job-cost file as well: the id on the job's row and the
  // denial below only name what is to be kept from whom. Zero means success.
  ASSERT_EQ(0, xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("JCM"), 1, 1)));
  // The denial is for the user running the test, so the look-ups below are made by the very user
  // who is kept out.
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Deny(vyioRights::ProcessUser(),
                                                  QString::fromLatin1(vyioRights::kRecordSecurityKind), "North"));
  // The job-cost file opened under the user's rights, shared by a data-file manager.
  vyioDataFile secured;
  // This open has to outlast the look-ups, as they use its file number. Being declared before the
  // manager, it is also destroyed after it.
  ASSERT_EQ(vyioStatus::Success, secured.OpenPrenamed(QStringLiteral("JCM")));
  // The policy belongs to this open. The containers asked without the manager go on reading J-100,
  // as the first check in the loop below shows.
  ASSERT_EQ(vyioStatus::Success, secured.rlsSetFilePolicy(RLS_AUTH_FILE));
  auto manager = Create<vyDataFileManager::IDataFileManager>(vyDataFileManager::CLSID_DataFileManager);
  ASSERT_EQ(S_OK, manager->AddDataFileReference(Text("JCM"), kJobCostFileNumber, kJobCostFileResource));
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  // The name, file number and resource together identify a reference, so the same three values
  // that added it are needed to fetch it.
  ASSERT_EQ(S_OK, manager->GetDataFileReference(Text("JCM"), kJobCostFileNumber, kJobCostFileResource, &reference));
  // From here on, a container given the manager reads through the secured open instead of making
  // its own.
  ASSERT_EQ(S_OK, reference->put_FileNumber(secured.FileNum()));

  // Asks a new container each time, so nothing read without the manager can be left over when it
  // is asked with it. Contains and FindObject must agree, which keeps a hidden row from showing up
  // through one of them.
  const auto held = [&](const CLSID& clsid, const CComVariant& key, bool managed) {
    auto set = CreateThroughFactory<IPersistentObjectSet>(clsid);
    if (managed) EXPECT_EQ(S_OK, Query<vyDataFileManager::IRequireDataFileManager>(set)->SetDataFileManager(manager));
    VARIANT_BOOL contained = VARIANT_FALSE;
    EXPECT_EQ(S_OK, set->Contains(key, &contained));
    long status = 2;
    CComPtr<IPersistentObject> object;
    EXPECT_EQ(S_OK, set->FindObject(key, &status, &object));  // through the container's list
    EXPECT_EQ(contained == VARIANT_TRUE, status == vyMiddleLayer::POS_FOUND);
    return contained == VARIANT_TRUE;
  };
  const struct {
    const CLSID* clsid;
    CComVariant key;
    bool readable;
  } cases[] = {
      {&Costrail::CLSID_JCJobContainer, Pairs({{"JobIndex", CComVariant(1L)}}), false},
      {&Costrail::CLSID_JCExtraContainer, Pairs({{"JobID", CComVariant("J-100")}, {"ExtraID", CComVariant("E1")}}), false},
      {&Costrail::CLSID_JCCommitmentContainer, Pairs({{"CommitmentID", CComVariant("PO-002")}}), false},
      // The standard codes belong to no job.
      {&Costrail::CLSID_JCSTDCostCodeContainer, Pairs({{"STDCostCodeID", CComVariant("01-100")}}), true},
  };
  for (const auto& c : cases) {
    // Without the manager every key must be found. This proves that the rows exist, so a miss on
    // the next line comes from the rights and not from a wrong key.
    EXPECT_TRUE(held(*c.clsid, c.key, false)) << textOf(c.key).toStdString();
    EXPECT_EQ(c.readable, held(*c.clsid, c.key, true)) << textOf(c.key).toStdString();
  }
  // J-200's job, read through the same open, is there.
  EXPECT_TRUE(held(Costrail::CLSID_JCJobContainer, Pairs({{"JobIndex", CComVariant(2L)}}), true));

  // The code check of the look-ups finds none of the job's codes either.
  auto check = CreateThroughFactory<Costrail::IJCCategoryCheck>(Costrail::CLSID_JCCategoryCheck);
  long flags = 0;
  ASSERT_EQ(S_OK, check->CheckExtra(Text("J-100"), Text("E1"), &flags));
  EXPECT_EQ(0, flags);
  // The check object that has just answered 0 is used again, so the manager is the only thing that
  // changes between the two answers.
  ASSERT_EQ(S_OK, Query<vyDataFileManager::IRequireDataFileManager>(check)->SetDataFileManager(manager));
  ASSERT_EQ(S_OK, check->CheckExtra(Text("J-100"), Text("E1"), &flags));
  // Only this bit is tested, so the check may set others beside it.
  EXPECT_NE(0, flags & Costrail::CodeNotFound);
}

// Both containers accept the setup call. The finds further down use a container that was not given
// it, so a look-up by id does not depend on it.
TEST_F(Lookups, TheContractContainersAreSetUpAndFindContractsById) {
  for (const CLSID* clsid : {&Pactrail::CLSID_ContractContainer, &Pactrail::CLSID_ContractItemContainer}) {
    auto set = CreateThroughFactory<IPersistentObjectSet>(*clsid);
    EXPECT_EQ(S_OK, Query<Pactrail::IContractContainerSetup>(set)->Initialize(1));
  }
  auto contracts = CreateThroughFactory<IPersistentObjectSet>(Pactrail::kContractContainerProgId);
  long status = 2;
  CComPtr<IPersistentObject> object;
  // A bare text is taken as the contract id when no sort is set.
  ASSERT_EQ(S_OK, contracts->FindObject(CComVariant("K-100"), &status, &object));
  ASSERT_EQ(status, 0);
  VARIANT_BOOL inUse = VARIANT_TRUE;
  EXPECT_EQ(S_OK, Query<Pactrail::IContract>(object)->get_InUse(&inUse));
  EXPECT_EQ(inUse, VARIANT_FALSE);
  object.Release();
  EXPECT_EQ(S_OK, contracts->FindObject(CComVariant("K-404"), &status, &object));
  EXPECT_EQ(status, vyMiddleLayer::POS_NOT_FOUND);
  // The look-ups' key name.
  EXPECT_EQ(S_OK, contracts->FindObject(Pairs({{"CONTRACT_ID", CComVariant("K-100")}}), &status, &object));
  EXPECT_EQ(status, 0);
}

// A contract row carries no job of its own here; the job stands on its items. Filtering contracts
// by JobID therefore has to go through the items, and a contract matches as soon as one of its
// items is of that job.
TEST_F(Lookups, AContractIsOfTheJobsOfItsItems) {
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
      "[contracts]\nContractID | Description\nK-200 | Quarry road\n"
      "[contractitems]\nContractID | ContractItemID | JobID\nK-200 | 1 | J-200\n");
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  auto contracts = CreateThroughFactory<IPersistentObjectSet>(Pactrail::kContractContainerProgId);
  auto filtering = Query<vyMiddleLayer::ISupportFiltering>(contracts);
  // Builds a new filter from name and value pairs and returns the result of setting it, so a test
  // can also expect a refusal. It reaches the container through the captured reference to
  // filtering, and so follows that variable when it is pointed at another container.
  const auto filterOn = [&](std::vector<std::pair<const char*, const char*>> conditions) {
    auto filter = Create<vyMiddleLayer::IFilterItemCollection>(vyMiddleLayer::CLSID_FilterItemCollection);
    for (const auto& [name, value] : conditions) {
      auto item = Create<vyMiddleLayer::IFilterItem>(vyMiddleLayer::CLSID_FilterItem);
      long index = 0;
      item->put_PropertyName(Text(name));
      item->put_Value(CComVariant(value));
      filter->Add(item, &index);
    }
    return filtering->put_Filter(filter);
  };
  // Asks for the two contracts by id in a fixed order instead of walking the container, so the
  // lists compared below do not depend on its sort. Contains must respect the filter for this to
  // work.
  const auto ids = [&] {
    QStringList found;
    for (const char* id : {"K-100", "K-200"}) {
      VARIANT_BOOL contained = VARIANT_FALSE;
      EXPECT_EQ(S_OK, contracts->Contains(CComVariant(id), &contained));
      if (contained == VARIANT_TRUE) found << id;
    }
    return found;
  };
  ASSERT_EQ(S_OK, filterOn({{"JobID", "J-100"}}));
  EXPECT_EQ(ids(), QStringList({"K-100"}));
  ASSERT_EQ(S_OK, filterOn({{"JobID", "J-200"}}));
  // K-100 was also found for J-100, so a contract with items on two jobs appears under each of
  // them. Each new filter replaces the one before it; otherwise J-100 and J-200 would both still
  // apply.
  EXPECT_EQ(ids(), QStringList({"K-100", "K-200"}));
  // The job condition combines with an ordinary column: of the two contracts on J-200, only the
  // one with the given id remains.
  ASSERT_EQ(S_OK, filterOn({{"JobID", "J-200"}, {"ContractID", "K-200"}}));
  EXPECT_EQ(ids(), QStringList({"K-200"}));
  ASSERT_EQ(S_OK, filterOn({{"JobID", "J-999"}}));
  EXPECT_TRUE(ids().isEmpty());
  // Only the contracts know the link.
  auto items = CreateThroughFactory<IPersistentObjectSet>(Pactrail::kContractItemContainerProgId);
  // Points filterOn at the item container; the two calls below no longer touch the contracts.
  filtering = Query<vyMiddleLayer::ISupportFiltering>(items);
  EXPECT_EQ(S_OK, filterOn({{"JobID", "J-100"}}));
  EXPECT_EQ(E_INVALIDARG, filterOn({{"ContractJob", "J-100"}}));
}

// Each refusal is a success code with the flag false, so a caller has to read the flag to learn
// whether the item was added.
TEST_F(Lookups, AQuickAddAddsAnApprovedItemOnlyToAKnownContractAndJob) {
  auto quickAdd = CreateThroughFactory<Pactrail::IContractItemQuickAdd>(Pactrail::CLSID_ContractItemQuickAdd);
  struct Case {
    const char* item;
    const char* job;
    const char* contract;
    bool added;
  };
  // The order matters: the second case repeats the first and is refused only because the first has
  // just added item 7. The others fail for one reason each: an item already on the contract, an
  // unknown job, an unknown contract, and an empty item id.
  for (const Case& c : {Case{"7", "J-100", "K-100", true}, Case{"7", "J-100", "K-100", false},  // on file now
                        Case{"1", "J-100", "K-100", false}, Case{"8", "J-999", "K-100", false},
                        Case{"8", "J-100", "K-404", false}, Case{"", "J-100", "K-100", false}}) {
    // Reset to true in each round, so a refusal has to write false itself.
    VARIANT_BOOL added = VARIANT_TRUE;
    ASSERT_EQ(S_OK, quickAdd->QuickAdd(Text(c.item), Text(c.job), Text(c.contract), Text("Extra work"), &added));
    EXPECT_EQ(added == VARIANT_TRUE, c.added) << c.item << " " << c.job << " " << c.contract;
  }
  auto items = CreateThroughFactory<IPersistentObjectSet>(Pactrail::kContractItemContainerProgId);
  long status = 2;
  CComPtr<IPersistentObject> object;
  ASSERT_EQ(S_OK, items->FindObject(Pairs({{"contractId", CComVariant("K-100")}, {"contractItemId", CComVariant("7")}}),
                                    &status, &object));
  ASSERT_EQ(status, 0);
  // The description and the job are those passed to QuickAdd; the approval status was not passed,
  // so it is set by the quick add itself.
  EXPECT_EQ(textOf(property(object, IIDOf<Pactrail::IContractItem>, "cniDescription")), "Extra work");
  EXPECT_EQ(textOf(property(object, IIDOf<Pactrail::IContractItem>, "ApprovalStatus")), "3");
  EXPECT_EQ(textOf(property(object, IIDOf<Pactrail::IContractItem>, "JobID")), "J-100");
}

}  // namespace

namespace {

// The source hands out a container, whose objects are read here by property name and not through
// their own interface.
TEST_F(Lookups, TheStandardCategorySourceWalksCategoriesReadByPropertyName) {
  auto source = CreateThroughFactory<Costrail::IJCSTDCategorySource>(Costrail::CLSID_JCSTDCategorySource);
  ASSERT_TRUE(source);
  CComPtr<IUnknown> unknown;
  // The set comes back as a plain IUnknown, whichever interface was asked for, so it is queried
  // again before use.
  ASSERT_EQ(S_OK, source->GetObjectSet(IIDOf<IPersistentObjectSet>, &unknown));
  CComQIPtr<IPersistentObjectSet> set(unknown);
  ASSERT_TRUE(set);
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  ASSERT_EQ(S_OK, set->Begin(&status, &iterator));
  ASSERT_EQ(status, vyMiddleLayer::POS_FOUND);
  QStringList read;
  // Begin has already placed the iterator on the first category, so the flag starts true and Next
  // runs only after the body. Asking Next first would skip that category. An empty set never gets
  // here, because the status is asserted above.
  for (VARIANT_BOOL moved = VARIANT_TRUE; moved == VARIANT_TRUE; iterator->Next(&moved)) {
    CComPtr<IPersistentObject> object;
    ASSERT_EQ(S_OK, iterator->get_Object(&object));
    CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(object);
    ASSERT_TRUE(named);
    QStringList values;
    for (const char* name : {"STDCategoryID", "STDCategoryDescription", "STDCategoryCostType"}) {
      CComVariant value;
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      ASSERT_EQ(S_OK, named->GetProperty(CComBSTR(QString::fromLatin1(name)), &readOnly, &value)) << name;
      EXPECT_EQ(readOnly, VARIANT_TRUE);
      values << textOf(value);
    }
    read << values.join('/');
    CComVariant value;
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    // The names known here are a list of their own. CostType is a property of the category's dual
    // interface, but by this route it is called STDCategoryCostType and the short name is unknown.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, named->GetProperty(CComBSTR(QStringLiteral("CostType")), &readOnly, &value));
    // Writing fails, in line with the read-only flag reported for each name above.
    EXPECT_TRUE(FAILED(named->PutProperty(CComBSTR(QStringLiteral("STDCategoryID")), CComVariant("X"))));
  }
  // Each entry is the id, description and cost type joined by slashes. The comparison covers the
  // order as well, so the walk must go by category id.
  EXPECT_EQ(read, QStringList({"L/Labor/1", "M/Material/2", "S/Subcontract/3"}));
  CComPtr<IUnknown> other;
  // The source gives out object sets only; asked for the interface of a single job, it says it has
  // none.
  EXPECT_EQ(E_NOINTERFACE, source->GetObjectSet(IIDOf<Costrail::IJCJob>, &other));
}

}  // namespace

namespace {

// Hears a container's sort and filter changes, as "sort <names>" and
// "filter <properties>".
class CChangeListener : public CComObjectRootEx<CComSingleThreadModel>,
                        public IDispatchImpl<vyMiddleLayer::ISortingEvents>,
                        public IDispatchImpl<vyMiddleLayer::IFilteringEvents> {
 public:
  // One object answers to both event interfaces, so a single list records sort and filter changes
  // in the order in which they arrive.
  VY_COM_INTERFACES(CChangeListener, VY_COM_ENTRY(vyMiddleLayer::ISortingEvents),
                    VY_COM_ENTRY(vyMiddleLayer::IFilteringEvents))

  HRESULT OnSortChanged(vyComUtils::IStringCollection* sort) override {
    QStringList names;
    long count = 0;
    // A null collection means that the sort was taken away. The count then stays 0 and the entry
    // is "sort " with no names after it.
    if (sort) sort->get_Count(&count);
    for (long at = 0; at < count; ++at) {
      CComBSTR name;
      sort->Item(at, &name);
      names << name.ToQString();
    }
    heard << QStringLiteral("sort ") + names.join(',');
    return S_OK;
  }
  HRESULT OnFilterChanged(vyMiddleLayer::IFilterItemCollection* filter) override {
    QStringList names;
    long count = 0;
    if (filter) filter->get_Count(&count);
    for (long at = 0; at < count; ++at) {
      CComPtr<vyMiddleLayer::IFilterItem> item;
      CComBSTR name;
      // An item that cannot be read still adds an empty name below, so the entry shows as many
      // names as the filter has items.
      if (SUCCEEDED(filter->Item(at, &item)) && item) item->get_PropertyName(&name);
      names << name.ToQString();
    }
    heard << QStringLiteral("filter ") + names.join(',');
    return S_OK;
  }

  QStringList heard;
};

// Advises one listener for both kinds of event, makes changes that are accepted and changes that
// are refused, and checks that only the accepted ones were heard. It then unadvises and checks
// that further changes are not heard.
TEST_F(Lookups, AdvisedSinksHearEachSortAndFilterThatTakesUntilTheyAreUnadvised) {
  auto set = CreateThroughFactory<IPersistentObjectSet>(Costrail::CLSID_JCCostCodeContainer);
  auto sorting = Query<vyMiddleLayer::ISupportSorting>(set);
  auto filtering = Query<vyMiddleLayer::ISupportFiltering>(set);
  ASSERT_TRUE(sorting && filtering);
  CComObject<CChangeListener>* listener = nullptr;
  ASSERT_EQ(S_OK, CComObject<CChangeListener>::CreateInstance(&listener));
  // CreateInstance returns an object with a reference count of zero. This pointer takes the first
  // reference and keeps the listener alive to the end of the test; without it, the listener would
  // be destroyed once the container let go, and reading heard afterwards would touch freed memory.
  CComPtr<vyMiddleLayer::ISortingEvents> hold(listener);
  long sortCookie = 0;
  long filterCookie = 0;
  ASSERT_EQ(S_OK, sorting->AdviseSortingEvents(listener, &sortCookie));
  ASSERT_EQ(S_OK, filtering->AdviseFilteringEvents(listener, &filterCookie));
  EXPECT_NE(sortCookie, 0);
  EXPECT_NE(filterCookie, 0);

  // Refusals: no sink, a sink twice, an unknown cookie.
  long refused = 7;
  // The out value starts at 7, so the check that follows shows that a refused advise sets the
  // cookie to 0 and leaves no stale number to be used later.
  EXPECT_EQ(E_INVALIDARG, sorting->AdviseSortingEvents(nullptr, &refused));
  EXPECT_EQ(refused, 0);
  // The listener is already advised for filter events; a second entry would make it hear each
  // change twice.
  EXPECT_EQ(E_INVALIDARG, filtering->AdviseFilteringEvents(listener, &refused));
  // One more than the only cookie handed out for sorting belongs to nobody, and 0 is not a cookie,
  // as the checks after the two advises show.
  EXPECT_EQ(E_INVALIDARG, sorting->UnAdviseSortingEvents(sortCookie + 1));
  EXPECT_EQ(E_INVALIDARG, filtering->UnAdviseFilteringEvents(0));

  auto sort = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
  long index = 0;
  // The cost code goes before the job, unlike the key's own order, so the entry heard shows that
  // the order given by the caller is passed on.
  sort->Add(Text("CostCodeID"), &index);
  sort->Add(Text("JobID"), &index);
  auto badSort = Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
  badSort->Add(Text("NoSuchColumn"), &index);
  auto filter = Create<vyMiddleLayer::IFilterItemCollection>(vyMiddleLayer::CLSID_FilterItemCollection);
  auto item = Create<vyMiddleLayer::IFilterItem>(vyMiddleLayer::CLSID_FilterItem);
  item->put_PropertyName(Text("JobID"));
  item->put_Value(CComVariant("J-100"));
  filter->Add(item, &index);
  auto badFilter = Create<vyMiddleLayer::IFilterItemCollection>(vyMiddleLayer::CLSID_FilterItemCollection);
  auto badItem = Create<vyMiddleLayer::IFilterItem>(vyMiddleLayer::CLSID_FilterItem);
  badItem->put_PropertyName(Text("NoSuchColumn"));
  badItem->put_Value(CComVariant("x"));
  badFilter->Add(badItem, &index);

  EXPECT_EQ(S_OK, sorting->put_Sort(sort));
  EXPECT_EQ(E_INVALIDARG, sorting->put_Sort(badSort));  // not taken: not heard
  EXPECT_EQ(S_OK, filtering->put_Filter(filter));
  EXPECT_EQ(E_INVALIDARG, filtering->put_Filter(badFilter));
  // Taking the filter away is a change too and is heard as "filter " with nothing after it. With
  // the two accepted changes before it, that makes three entries, while the two refused ones leave
  // no trace.
  EXPECT_EQ(S_OK, filtering->put_Filter(nullptr));
  EXPECT_EQ(listener->heard, QStringList({"sort CostCodeID,JobID", "filter JobID", "filter "}));

  EXPECT_EQ(S_OK, sorting->UnAdviseSortingEvents(sortCookie));
  EXPECT_EQ(S_OK, filtering->UnAdviseFilteringEvents(filterCookie));
  EXPECT_EQ(E_INVALIDARG, sorting->UnAdviseSortingEvents(sortCookie));  // once only
  // Emptied so that the final check sees only what arrives after the unadvise. Both changes below
  // are accepted by the container, so the silence is due to the unadvise and not to a refusal.
  listener->heard.clear();
  EXPECT_EQ(S_OK, sorting->put_Sort(nullptr));
  EXPECT_EQ(S_OK, filtering->put_Filter(filter));
  EXPECT_TRUE(listener->heard.isEmpty());
}

}  // namespace
