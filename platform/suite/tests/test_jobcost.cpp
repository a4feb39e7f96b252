// The job-cost and payables objects, and the suite's installation and option
// tests, over the stores of a data folder.

#include "suitetest.h"

#include "suite/Costrail.h"
#include "suite/companysettings.h"
#include "suite/jobcostfile.h"
#include "suite/options.h"
#include "suite/vyAPBusiness.h"
#include "suite/vyComUtils.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QFile>

namespace {

using namespace suitetest;

// Runs the job-cost, payables and option code against settings kept in a data folder. The tests
// write settings or commitments with the vysuite helpers, then read them back through COM objects
// or the installation and option functions. Job-cost controls keep what they read at Setup until
// the next Setup, while the payables controls show a written change at the next call. Some tests
// switch the data folder midway, so what they ask afterwards depends on that order. The constant
// is the result expected where a folder has no job-cost file.
constexpr HRESULT kJobCostFileMissing = static_cast<HRESULT>(0x80440332u);

class JobCost : public SuiteTest {
 protected:
  void TearDown() override {
    // The fixture's reference is dropped before the base class takes its environment down; waiting
    // for the destructor would be too late.
    controls.Release();
    SuiteTest::TearDown();
  }

  // Creates the controls and sets them up with mode 0, which must happen before a getter answers.
  // Settings a test wants to see have to be written before this call. The fixture keeps one
  // reference and the caller gets another.
  CComPtr<Costrail::IJCControls2> setUpControls() {
    controls = Create<Costrail::IJCControls2>(Costrail::CLSID_JCControls);
    EXPECT_EQ(S_OK, controls->Setup(CComVariant(0L)));
    return controls;
  }

  CComPtr<Costrail::IJCControls2> controls;
};

TEST_F(JobCost, TheGlobalInitializerNeedsTheJobCostFile) {
  auto initializer = Create<Costrail::IJCGlobalInitializer>(Costrail::CLSID_JCGlobalInitializer);
  VARIANT_BOOL initialized = VARIANT_TRUE;
  initializer->get_IsInitialized(&initialized);
  EXPECT_EQ(initialized, VARIANT_FALSE);
  EXPECT_EQ(S_OK, initializer->Initialize());
  // Initializing a second time is allowed and succeeds again.
  EXPECT_EQ(S_OK, initializer->Initialize());
  initializer->get_IsInitialized(&initialized);
  EXPECT_EQ(initialized, VARIANT_TRUE);
  EXPECT_TRUE(Query<IObjectInitializer>(initializer));

  vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("bare")));
  // A fresh object is needed, because the first one is already initialized from the earlier
  // folder.
  auto another = Create<Costrail::IJCGlobalInitializer>(Costrail::CLSID_JCGlobalInitializer);
  EXPECT_EQ(kJobCostFileMissing, another->Initialize());
}

TEST_F(JobCost, ControlsAnswerTheDefaultsOfANewDataFolder) {
  auto jc = setUpControls();
  Costrail::CategoryUsage usage{};
  long extras = 0;
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(S_OK, jc->get_CategoryUsage(&usage));
  EXPECT_EQ(usage, Costrail::CategoriesNotUsed);
  EXPECT_EQ(S_OK, jc->get_ExtrasTracking(&extras));
  EXPECT_EQ(extras, Costrail::ExtrasNotTracked);
  // Pointers to the getters let one loop cover the six unit flags; they are declared on the older
  // interface and called through the newer one.
  for (auto getter : {&Costrail::IJCControls::get_TrackLaborUnits, &Costrail::IJCControls::get_TrackMaterialUnits,
                      &Costrail::IJCControls::get_TrackSubcontractUnits,
                      &Costrail::IJCControls::get_TrackEquipmentUnits, &Costrail::IJCControls::get_TrackOverheadUnits,
                      &Costrail::IJCControls::get_TrackOtherUnits}) {
    // Set back to true on each pass, since the getter before left it false and one that wrote
    // nothing would otherwise pass.
    flag = VARIANT_TRUE;
    EXPECT_EQ(S_OK, (jc.p->*getter)(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
  }
  EXPECT_EQ(S_OK, jc->get_ProhibitClosedJobs(&flag));
  EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(JobCost, ControlsReadTheCompanysSettingsWhenSetUp) {
  vysuite::JobCostSettings settings;
  settings.categoryUsage = Costrail::CategoriesUsed;
  settings.extrasTracking = Costrail::ExtrasTracked;
  settings.trackMaterialUnits = true;
  settings.prohibitClosedJobs = true;
  ASSERT_TRUE(settings.Write(Folder()));
  auto jc = setUpControls();
  Costrail::CategoryUsage usage{};
  long extras = 0;
  // Each flag starts as the opposite of the value expected, so a getter that leaves its output
  // alone is noticed. Labor units were not set above and must come back false.
  VARIANT_BOOL material = VARIANT_FALSE, labor = VARIANT_TRUE, closed = VARIANT_FALSE;
  jc->get_CategoryUsage(&usage);
  jc->get_ExtrasTracking(&extras);
  jc->get_TrackMaterialUnits(&material);
  jc->get_TrackLaborUnits(&labor);
  jc->get_ProhibitClosedJobs(&closed);
  EXPECT_EQ(usage, Costrail::CategoriesUsed);
  EXPECT_EQ(extras, Costrail::ExtrasTracked);
  EXPECT_EQ(material, VARIANT_TRUE);
  EXPECT_EQ(labor, VARIANT_FALSE);
  EXPECT_EQ(closed, VARIANT_TRUE);

  // Read at set-up: a later change shows after the next set-up.
  settings.prohibitClosedJobs = false;
  settings.Write(Folder());
  jc->get_ProhibitClosedJobs(&closed);
  EXPECT_EQ(closed, VARIANT_TRUE);
  // The same object may be set up again, and doing so replaces the values it kept.
  jc->Setup(CComVariant(0L));
  jc->get_ProhibitClosedJobs(&closed);
  EXPECT_EQ(closed, VARIANT_FALSE);
}

TEST_F(JobCost, ControlsAreSetUpOnlyForModeZeroAndAnswerNothingBefore) {
  controls = Create<Costrail::IJCControls2>(Costrail::CLSID_JCControls);
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so finding it unchanged shows that the
  // refused call did not touch its output.
  VARIANT_BOOL closed = 7;
  EXPECT_EQ(E_UNEXPECTED, controls->get_ProhibitClosedJobs(&closed));
  EXPECT_EQ(closed, 7);
  EXPECT_EQ(E_INVALIDARG, controls->Setup(CComVariant(1L)));
  EXPECT_EQ(E_INVALIDARG, controls->Setup(CComVariant("zero")));
  // A 16-bit zero is accepted like the 32-bit one used elsewhere, and the two refused calls before
  // it do not block a later set-up.
  EXPECT_EQ(S_OK, controls->Setup(CComVariant(short{0})));
  // Checked after a successful set-up, so the null pointer is the cause and not the E_UNEXPECTED
  // state seen above.
  EXPECT_EQ(E_POINTER, controls->get_ProhibitClosedJobs(nullptr));
}

// Used categories are written only to the other folder. Reading CategoriesUsed therefore shows
// that the controls took the folder from their connection, as a new folder's default is
// CategoriesNotUsed.
TEST_F(JobCost, ControlsFollowTheirConnectionsFolderAndAnswerTheirOlderInterface) {
  const QString other = MakeDataFolder(QStringLiteral("other"));
  vysuite::JobCostSettings settings;
  settings.categoryUsage = Costrail::CategoriesUsed;
  settings.Write(other);
  auto connection = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  connection->Connect(CComBSTR(other));
  controls = Create<Costrail::IJCControls2>(Costrail::CLSID_JCControls);
  // Must come before Setup, which is when the settings are read.
  Query<vyDataConnection::IRequireDataConnection>(controls)->put_DataConnection(connection);
  auto older = Query<Costrail::IJCControls>(controls);
  ASSERT_EQ(S_OK, older->Setup(CComVariant(0L)));
  Costrail::CategoryUsage usage{};
  older->get_CategoryUsage(&usage);
  EXPECT_EQ(usage, Costrail::CategoriesUsed);
}

// A pair collection holding one key.
CComPtr<vyComUtils::IPairCollection> pairsWith(const char* key, const CComVariant& value) {
  auto collection = Create<vyComUtils::IPairCollection>(vyComUtils::CLSID_PairCollection);
  auto pair = Create<vyComUtils::IPair>(vyComUtils::CLSID_Pair);
  pair->put_Key(Text(key));
  pair->put_Value(value);
  long index = -1;
  collection->Add(pair, &index);
  return collection;
}

// The cast settles which variant constructor is used, so the collection travels as an IDispatch
// object, the form LoadFromPairs is given in these tests.
CComVariant asDispatch(vyComUtils::IPairCollection* collection) {
  return CComVariant(static_cast<IDispatch*>(collection));
}

TEST_F(JobCost, ACommitmentLoadsByItsIdFromTheJobCostFile) {
  // The fields are id, type, closed and units: SC-001 is an open subcontract (1) with units,
  // PO-002 a closed purchase order (2) without.
  ASSERT_EQ(S_OK, vysuite::WriteCommitment(Folder(), {"SC-001", 1, false, true}));
  ASSERT_EQ(S_OK, vysuite::WriteCommitment(Folder(), {"PO-002", 2, true, false}));
  auto commitment = Create<Costrail::IJCCommitment>(Costrail::CLSID_JCCommitment);
  ASSERT_EQ(S_OK, commitment->LoadFromPairs(asDispatch(pairsWith("CommitmentID", CComVariant("SC-001")))));
  long type = 0;
  VARIANT_BOOL units = VARIANT_FALSE, closed = VARIANT_TRUE;
  commitment->get_Type(&type);
  commitment->get_CommitmentUnits(&units);
  commitment->get_Closed(&closed);
  EXPECT_EQ(type, Costrail::CommitmentSubcontract);
  EXPECT_EQ(units, VARIANT_TRUE);
  EXPECT_EQ(closed, VARIANT_FALSE);

  // The same object is loaded again, so the values of SC-001 must give way to those of PO-002. The
  // key is in lower case here and still matches.
  ASSERT_EQ(S_OK, commitment->LoadFromPairs(asDispatch(pairsWith("commitmentid", CComVariant("PO-002")))));
  commitment->get_Type(&type);
  commitment->get_Closed(&closed);
  EXPECT_EQ(type, Costrail::CommitmentPurchaseOrder);
  EXPECT_EQ(closed, VARIANT_TRUE);
}

TEST_F(JobCost, ACommitmentThatIsNotThereOrNotNamedFails) {
  auto commitment = Create<Costrail::IJCCommitment>(Costrail::CLSID_JCCommitment);
  // A well-formed request for an id not on file has a code of its own, apart from the E_INVALIDARG
  // given below for a missing CommitmentID key or an argument that is no collection.
  EXPECT_EQ(static_cast<HRESULT>(0x8044033Cu),
            commitment->LoadFromPairs(asDispatch(pairsWith("CommitmentID", CComVariant("NONE")))));
  EXPECT_EQ(E_INVALIDARG, commitment->LoadFromPairs(asDispatch(pairsWith("JobID", CComVariant("1")))));
  EXPECT_EQ(E_INVALIDARG, commitment->LoadFromPairs(CComVariant(5L)));
  long type = 0;
  // None of the failed loads may leave the object looking loaded.
  EXPECT_EQ(E_UNEXPECTED, commitment->get_Type(&type));
}

class Payables : public SuiteTest {};

TEST_F(Payables, TaxTrackingComesFromTheDataFolder) {
  auto ap = Create<vyAPBusiness::IAPControls>(vyAPBusiness::CLSID_APControls);
  long tracking = -1;
  EXPECT_EQ(S_OK, ap->get_TaxTracking(&tracking));
  EXPECT_EQ(tracking, vyAPBusiness::TaxTrackingNone);
  vysuite::PayablesSettings settings;
  settings.taxTracking = vyAPBusiness::TaxTrackingOn;
  ASSERT_TRUE(settings.Write(Folder()));
  // Asks the same object again with no set-up in between, so the tracking value must be read from
  // the folder at each call and not kept from the first.
  EXPECT_EQ(S_OK, ap->get_TaxTracking(&tracking));
  EXPECT_EQ(tracking, vyAPBusiness::TaxTrackingOn);
}

TEST_F(Payables, FailWhereAccountsPayableIsNotInstalled) {
  // "Not installed" is a switch stored in the folder; creating the controls is still possible, and
  // the failure comes when a value is asked for.
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("AP"), false));
  auto ap = Create<vyAPBusiness::IAPControls>(vyAPBusiness::CLSID_APControls);
  long tracking = -1;
  EXPECT_EQ(E_FAIL, ap->get_TaxTracking(&tracking));
}

using SuiteOptions = SuiteTest;

TEST_F(SuiteOptions, ANewDataFolderHasEveryApplicationAndEveryOption) {
  // The lower-case "jc" repeats the first entry to show that case does not matter.
  for (const char* application : {"JC", "AP", "PR", "CN", "jc"})
    EXPECT_EQ(xa_appl_installed(application), 1) << application;
  EXPECT_EQ(xa_appl_installed("EST"), 0);
  EXPECT_EQ(xs_option_allowed(3050, "QZ"), 1);
  // A null name counts as an application that is not installed.
  EXPECT_EQ(xa_appl_installed(nullptr), 0);
}

TEST_F(SuiteOptions, UsersAndTestsSwitchThemPerDataFolder) {
  // Names are matched without regard to case when written too: "pr" switches off what is asked as
  // "PR", and JC stays installed.
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("pr"), false));
  ASSERT_TRUE(vysuite::SetOptionAllowed(Folder(), 15108, QStringLiteral("QZ"), false));
  EXPECT_EQ(xa_appl_installed("PR"), 0);
  EXPECT_EQ(xa_appl_installed("JC"), 1);
  EXPECT_EQ(xs_option_allowed(15108, "qz"), 0);
  // Switching off 15108 leaves other option numbers of the same code allowed.
  EXPECT_EQ(xs_option_allowed(15207, "QZ"), 1);

  vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("bare")));
  // Without stored settings the two questions default in opposite ways: an application counts as
  // not installed, an option as allowed. The 15108 switch stays behind in the folder it was
  // written to.
  EXPECT_EQ(xa_appl_installed("JC"), 0);
  EXPECT_EQ(xs_option_allowed(15108, "QZ"), 1);
}

TEST_F(SuiteOptions, InitializingAgainKeepsWhatUsersChanged) {
  vysuite::SetApplicationInstalled(Folder(), QStringLiteral("JC"), false);
  vysuite::JobCostSettings settings;
  settings.extrasTracking = 2;
  settings.Write(Folder());
  // Prepares the folder a second time. This proves something only while "data" is the name
  // SuiteTest gives the test's own folder, so the two must stay the same.
  MakeDataFolder(QStringLiteral("data"));
  EXPECT_EQ(xa_appl_installed("JC"), 0);
  EXPECT_EQ(vysuite::JobCostSettings::Read(Folder()).extrasTracking, 2);
}

}  // namespace
