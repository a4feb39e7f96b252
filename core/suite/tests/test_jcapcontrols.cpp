// The job-cost and payables settings as the module reads them.

#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzsuitemanager.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/companysettings.h"
#include "suite/jobcostfile.h"
#include "suite/comerror.h"
#include "suite/options.h"
#include "vycommon/paths.h"

#include <string>

namespace {

using namespace suitetest;

// Gives each case one user of the suite's factory, connected to the case's own folder. The
// settings readers keep their controls object in a static member, so cases that change settings
// must either drop that object or rely on a reader that renews it.
class JobCostSettings : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    ASSERT_TRUE(qzVYOrmoSuiteManager::CreateFactory(true));
  }
  void TearDown() override {
    // Lets the kept controls object go while the suite's objects still exist, and keeps it from
    // reaching the next case.
    qzJCControls::DeleteInstance();
    while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
    SuiteTest::TearDown();
  }

  // Reads the settings, changes them and writes them back, so the values that `change` leaves
  // alone survive. An empty folder means the case's own. The parameter is a plain function
  // pointer, so a lambda passed here cannot capture anything.
  void write(void (*change)(vysuite::JobCostSettings&), const QString& folder = {}) {
    vysuite::JobCostSettings settings = vysuite::JobCostSettings::Read(folder.isEmpty() ? Folder() : folder);
    change(settings);
    ASSERT_TRUE(settings.Write(folder.isEmpty() ? Folder() : folder));
  }

  // Connects the suite's data connection to another folder.
  void switchCompanyTo(const QString& folder) {
    // Reconnects the connection the suite already has. The process's data folder stays as it was;
    // a case that needs that changed too must set it itself.
    CComPtr<IDataConnection> connection;
    ASSERT_EQ(S_OK, qzVYOrmoSuiteManager::GetDataConnection(connection));
    ASSERT_EQ(S_OK, connection->Connect(CComBSTR(folder)));
  }
};

TEST_F(JobCostSettings, ANewCompanyUsesNoCategoriesAndTracksNothing) {
  Costrail::CategoryUsage usage{};
  EXPECT_EQ(S_OK, qzJCControls::GetCategoryUsage(&usage));
  EXPECT_EQ(usage, Costrail::CategoriesNotUsed);
  for (auto reader : {&qzJCControls::UsingCategories, &qzJCControls::TrackingExtras,
                      &qzJCControls::TrackingLaborUnits, &qzJCControls::TrackingMaterialUnits,
                      &qzJCControls::TrackingSubcontractUnits, &qzJCControls::TrackingEquipmentUnits,
                      &qzJCControls::TrackingOverheadUnits, &qzJCControls::TrackingOtherUnits,
                      &qzJCControls::ProhibitClosedJobs}) {
    // Starts at the opposite of the expected answer, so a reader that leaves it untouched fails
    // the check.
    bool answer = true;
    EXPECT_EQ(S_OK, reader(&answer));
    EXPECT_FALSE(answer);
  }
}

TEST_F(JobCostSettings, OnlyTheValuesThatMeanSoTurnCategoriesAndExtrasOn) {
  struct Case {
    long categoryUsage, extrasTracking;
    bool usingCategories, trackingExtras;
  };
  // The settings are compared with one value each, not with zero: categories are on for 1 but off
  // for 2 and 0, and extras are on for 2 but off for 1 and 3.
  for (const Case& c : {Case{1, 1, true, false}, Case{2, 2, false, true}, Case{0, 3, false, false}}) {
    vysuite::JobCostSettings settings;
    settings.categoryUsage = c.categoryUsage;
    settings.extrasTracking = c.extrasTracking;
    ASSERT_TRUE(settings.Write(Folder()));
    // Drops the kept controls object so that the readers below work from the settings just
    // written.
    qzJCControls::DeleteInstance();
    bool categories = !c.usingCategories, extras = !c.trackingExtras;
    EXPECT_EQ(S_OK, qzJCControls::UsingCategories(&categories));
    EXPECT_EQ(S_OK, qzJCControls::TrackingExtras(&extras));
    EXPECT_EQ(categories, c.usingCategories) << c.categoryUsage;
    EXPECT_EQ(extras, c.trackingExtras) << c.extrasTracking;
  }
}

TEST_F(JobCostSettings, EachUnitKindAnswersItsOwnSetting) {
  // Only one kind is switched on, so a reader that looked at another kind's setting would give the
  // wrong answer.
  write([](vysuite::JobCostSettings& s) { s.trackEquipmentUnits = true; });
  bool equipment = false, labor = true;
  EXPECT_EQ(S_OK, qzJCControls::TrackingEquipmentUnits(&equipment));
  EXPECT_EQ(S_OK, qzJCControls::TrackingLaborUnits(&labor));
  EXPECT_TRUE(equipment);
  EXPECT_FALSE(labor);
}

TEST_F(JobCostSettings, TheControlsObjectIsKeptButClosedJobsAreReadAfreshEachTime) {
  bool answer = false;
  qzJCControls::UsingCategories(&answer);
  // This reference keeps the object alive, so a later one cannot take its address and pass for the
  // same object.
  CComPtr<Costrail::IJCControls2> kept = qzJCControls::m_spJCControls;
  qzJCControls::TrackingExtras(&answer);
  EXPECT_TRUE(qzJCControls::m_spJCControls.IsEqualObject(kept));

  EXPECT_EQ(S_OK, qzJCControls::ProhibitClosedJobs(&answer));
  EXPECT_FALSE(answer);
  CComPtr<Costrail::IJCControls2> afterFirst = qzJCControls::m_spJCControls;
  // Asking about closed jobs has replaced the kept object, and does so again below. That is why
  // the setting written next is seen without a call to DeleteInstance.
  EXPECT_FALSE(afterFirst.IsEqualObject(kept));
  write([](vysuite::JobCostSettings& s) { s.prohibitClosedJobs = true; });
  EXPECT_EQ(S_OK, qzJCControls::ProhibitClosedJobs(&answer));
  EXPECT_TRUE(answer);
  EXPECT_FALSE(qzJCControls::m_spJCControls.IsEqualObject(afterFirst));
}

TEST_F(JobCostSettings, AnotherCompanysDataConnectionGetsItsOwnControls) {
  bool categories = true;
  qzJCControls::UsingCategories(&categories);
  EXPECT_FALSE(categories);
  CComPtr<Costrail::IJCControls2> first = qzJCControls::m_spJCControls;

  const QString other = MakeDataFolder(QStringLiteral("other"));
  write([](vysuite::JobCostSettings& s) { s.categoryUsage = Costrail::CategoriesUsed; }, other);
  // Nothing drops the kept object here; the change of the connection alone must lead to new
  // controls.
  switchCompanyTo(other);
  EXPECT_EQ(S_OK, qzJCControls::UsingCategories(&categories));
  EXPECT_TRUE(categories);
  EXPECT_FALSE(qzJCControls::m_spJCControls.IsEqualObject(first));
}

TEST_F(JobCostSettings, WithoutTheSuitesObjectsTheAnswerStaysAtItsDefaultAndNothingIsThrown) {
  while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
  bool tracked = true;
  // The failure comes back as a code, and the answer is still written, as false.
  EXPECT_EQ(E_FAIL, qzJCControls::TrackingExtras(&tracked));
  EXPECT_FALSE(tracked);
  EXPECT_EQ(E_FAIL, qzJCControls::ProhibitClosedJobs(&tracked));
  EXPECT_FALSE(tracked);
  EXPECT_TRUE(vysuite::TakeErrorDescription().startsWith("The JC controls 2 object was not created."));
  // A null output gives E_POINTER here, but E_INVALIDARG from UsingCommitmentUnits and
  // APTrackingTaxes.
  EXPECT_EQ(E_POINTER, qzJCControls::TrackingExtras(nullptr));
}

TEST_F(JobCostSettings, ACommitmentKeptInUnitsSaysSo) {
  // The last value marks a commitment kept in units: true for SC-100, false for PO-200.
  ASSERT_EQ(S_OK, vysuite::WriteCommitment(Folder(), {"SC-100", 1, false, true}));
  ASSERT_EQ(S_OK, vysuite::WriteCommitment(Folder(), {"PO-200", 2, false, false}));
  wchar_t units[] = L"SC-100";
  wchar_t noUnits[] = L"PO-200";
  wchar_t missing[] = L"XX-999";
  bool answer = false;
  EXPECT_EQ(S_OK, qzJCControls::UsingCommitmentUnits(units, &answer));
  EXPECT_TRUE(answer);
  EXPECT_EQ(S_OK, qzJCControls::UsingCommitmentUnits(noUnits, &answer));
  EXPECT_FALSE(answer);
  // Set back to true because the call before left false; the check below then shows that a failed
  // lookup writes the answer too.
  answer = true;
  EXPECT_TRUE(FAILED(qzJCControls::UsingCommitmentUnits(missing, &answer)));
  EXPECT_FALSE(answer);
  EXPECT_EQ(E_INVALIDARG, qzJCControls::UsingCommitmentUnits(units, nullptr));
}

// Takes over the factory and the company switch of the job-cost fixture, and adds the payables
// setting.
class PayablesSettings : public JobCostSettings {
 protected:
  static void setTaxTracking(const QString& folder, long value) {
    // Starts from default settings rather than the stored ones, so writing puts the other payables
    // values back to their defaults.
    vysuite::PayablesSettings settings;
    settings.taxTracking = value;
    ASSERT_TRUE(settings.Write(folder));
  }
};

TEST_F(PayablesSettings, TaxesAreTrackedFromTwoOn) {
  for (long value : {0L, 1L, 2L, 3L}) {
    setTaxTracking(Folder(), value);
    // Marks the kept answer as not read; without this, later rounds would get the answer of the
    // first.
    qzAPControls::m_bTrackingTaxesSet = false;
    bool tracking = value < 2;
    EXPECT_EQ(S_OK, qzAPControls::APTrackingTaxes(&tracking));
    EXPECT_EQ(tracking, value >= 2) << value;
  }
  EXPECT_EQ(E_INVALIDARG, qzAPControls::APTrackingTaxes(nullptr));
}

TEST_F(PayablesSettings, TheAnswerIsKeptForTheCompanyItWasReadFor) {
  setTaxTracking(Folder(), 2);
  bool tracking = false;
  qzAPControls::APTrackingTaxes(&tracking);
  // The file now says 0, but the next call does not read it again: the company is the same and its
  // answer is kept.
  setTaxTracking(Folder(), 0);
  qzAPControls::APTrackingTaxes(&tracking);
  EXPECT_TRUE(tracking);  // kept

  const QString other = MakeDataFolder(QStringLiteral("other"));
  vysuite::SetApplicationInstalled(other, QStringLiteral("AP"), false);
  // The folder and the connection both move to the other company, so that they agree on which one
  // is asked about.
  vyPath::SetDataFolder(other);
  switchCompanyTo(other);
  // A company without the application gets a successful false, not an error.
  EXPECT_EQ(S_OK, qzAPControls::APTrackingTaxes(&tracking));
  EXPECT_FALSE(tracking);  // no accounts payable there
}

TEST_F(PayablesSettings, AFailureIsNotKeptSoTheNextCallTriesAgain) {
  setTaxTracking(Folder(), 2);
  while (qzVYOrmoSuiteManager::m_refCount > 0) qzVYOrmoSuiteManager::DeleteFactory();
  bool tracking = true;
  EXPECT_EQ(E_FAIL, qzAPControls::APTrackingTaxes(&tracking));
  EXPECT_FALSE(tracking);
  // The flag stays down after a failure, so the call made once the factory is back reads the 2
  // stored at the start and answers true.
  EXPECT_FALSE(qzAPControls::m_bTrackingTaxesSet);
  qzVYOrmoSuiteManager::CreateFactory(true);
  EXPECT_EQ(S_OK, qzAPControls::APTrackingTaxes(&tracking));
  EXPECT_TRUE(tracking);
}

}  // namespace
