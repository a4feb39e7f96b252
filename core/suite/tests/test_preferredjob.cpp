// The preferred job: kept per user and data folder when the company wants job
// fields prefilled.

#include "core/suite/qzpreferredjob.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/folderfile.h"
#include "suite/keyformat.h"
#include "suite/preferences.h"
#include "suite/registration.h"
#include "vycommon/header.h"
#include "vycommon/paths.h"

namespace {

using namespace suitetest;

// The group that holds the job's separate values: index, number, description and data folder. The
// old single value lies outside it, in the group "Corvell" itself.
const QString kKey = QStringLiteral("Corvell\\LastJobUsed");

class PreferredJob : public SuiteTest {
 protected:
  // The base set-up comes first, since the setting and the mask are both written into the folder
  // that Folder() names. With the mask ##-####, the number 101234 shows as 10-1234.
  void SetUp() override {
    SuiteTest::SetUp();
    usePreferredJob(Folder(), true);
    ASSERT_TRUE(vysuite::KeyFormat::SetMask(Folder(), vysuite::kJobNumberKind, QStringLiteral("##-####")));
  }
  void TearDown() override {
    // The instance outlives a test unless deleted, and would carry its job and setting into the
    // next one.
    qzPreferredJob::DeleteInstance();
    SuiteTest::TearDown();
  }

  // The company's "Use last <16>" setting of a data folder.
  static void usePreferredJob(const QString& folder, bool use) {
    // Writes the setting straight into record 1 of QZM, past any instance that already exists; the
    // tests that change it midway call fresh() afterwards.
    vysuite::FolderDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenIn(folder, QStringLiteral("QZM"), true));
    vyioHeader header(file, 1);
    vyBool value(use);
    header.AttachColumn(QStringLiteral("SPREJOB"), value);
    ASSERT_EQ(vyioStatus::Success, header.Update());
  }
  // The next process's instance.
  static qzPreferredJob* fresh() {
    // What the new instance knows must come from the stored preferences, not from memory. Pointers
    // got from Instance() earlier are dangling after this.
    qzPreferredJob::DeleteInstance();
    return qzPreferredJob::Instance();
  }
};

TEST_F(PreferredJob, ANewUserHasNone) {
  qzPreferredJob* job = qzPreferredJob::Instance();
  EXPECT_TRUE(job->UsePrefill());
  EXPECT_EQ(job->JobIndex(), 0);
  EXPECT_EQ(job->JobDescription(), "None");
  EXPECT_EQ(job->JobNumber(), "");
  EXPECT_EQ(job->JobDescriptionNumber(), "None");
  EXPECT_EQ(qzPreferredJob::Instance(), job);
}

TEST_F(PreferredJob, TheLastJobUsedIsKeptForTheNextTime) {
  qzPreferredJob::Instance()->UpdatePreferredJob(42, QStringLiteral("Harbour Bridge"), QStringLiteral("101234"));
  // The number is stored as shown, with its mask, and given back without it: 101234 is kept as
  // 10-1234, and JobNumber() of the next instance is 101234 again.
  EXPECT_EQ(vysuite::UserPreferences::Text(kKey, QStringLiteral("Job Number")), QStringLiteral("10-1234"));
  EXPECT_EQ(vysuite::UserPreferences::Text(kKey, QStringLiteral("Data Folder")), Folder());

  qzPreferredJob* job = fresh();
  EXPECT_EQ(job->JobIndex(), 42);
  EXPECT_EQ(job->JobNumber(), "101234");
  EXPECT_EQ(job->JobDescription(), "Harbour Bridge");
  EXPECT_EQ(job->JobDescriptionNumber(), "Harbour Bridge (10-1234)");
}

TEST_F(PreferredJob, AnotherDataFolderForgetsTheJob) {
  qzPreferredJob::Instance()->UpdatePreferredJob(42, QStringLiteral("Harbour Bridge"), QStringLiteral("101234"));
  const QString other = MakeDataFolder(QStringLiteral("other"));
  // Prefill is on in the second folder too, so the job is lost through the change of folder alone.
  usePreferredJob(other, true);
  vyPath::SetDataFolder(other);
  qzPreferredJob* job = fresh();
  EXPECT_EQ(job->JobIndex(), 0);
  EXPECT_EQ(job->JobDescriptionNumber(), "None");
  // The stored values now belong to the new folder, and job 42 is overwritten, not just hidden.
  EXPECT_EQ(vysuite::UserPreferences::Text(kKey, QStringLiteral("Data Folder")), other);
  EXPECT_EQ(vysuite::UserPreferences::Text(kKey, QStringLiteral("Job Description")), QStringLiteral("None"));
}

TEST_F(PreferredJob, WithoutPrefillNothingIsKeptAndTheStoredJobIsCleared) {
  qzPreferredJob::Instance()->UpdatePreferredJob(42, QStringLiteral("Harbour Bridge"), QStringLiteral("101234"));
  usePreferredJob(Folder(), false);
  qzPreferredJob* job = fresh();
  EXPECT_FALSE(job->UsePrefill());
  // Already cleared before any update is called on the new instance.
  EXPECT_EQ(vysuite::UserPreferences::Number(kKey, QStringLiteral("Job Index")), 0L);
  // With prefill off an update changes neither the instance nor the stored values.
  job->UpdatePreferredJob(7, QStringLiteral("Pier"), QStringLiteral("7"));
  EXPECT_EQ(job->JobIndex(), 0);
  EXPECT_EQ(vysuite::UserPreferences::Text(kKey, QStringLiteral("Job Description")), QStringLiteral("None"));
}

TEST_F(PreferredJob, WithoutTheSettingsServicePrefillIsOffAndNothingIsRead) {
  qzPreferredJob::Instance()->UpdatePreferredJob(42, QStringLiteral("Harbour Bridge"), QStringLiteral("101234"));
  // A setting that can't be read also gives no prefill, but unlike one that is off it leaves the
  // stored job 42 alone.
  ASSERT_EQ(S_OK, vysuite::UnregisterSuiteServers());
  qzPreferredJob* job = fresh();
  EXPECT_FALSE(job->UsePrefill());
  EXPECT_EQ(job->JobDescriptionNumber(), "None");
  EXPECT_EQ(vysuite::UserPreferences::Number(kKey, QStringLiteral("Job Index")), 42L);  // left as it was
}

TEST_F(PreferredJob, ClearingWritesTheEmptyStateAndRemovesTheOldSingleValue) {
  vysuite::UserPreferences::SetText(QStringLiteral("Corvell"), QStringLiteral("Last Job Used"), QStringLiteral("old"));
  qzPreferredJob* job = qzPreferredJob::Instance();
  job->UpdatePreferredJob(42, QStringLiteral("Harbour Bridge"), QStringLiteral("101234"));
  job->Clear();
  EXPECT_EQ(job->JobDescriptionNumber(), "None");
  EXPECT_FALSE(vysuite::UserPreferences::Text(QStringLiteral("Corvell"), QStringLiteral("Last Job Used")));
  EXPECT_EQ(vysuite::UserPreferences::Number(kKey, QStringLiteral("Job Index")), 0L);
  EXPECT_EQ(vysuite::UserPreferences::Text(kKey, QStringLiteral("Job Number")), QStringLiteral(""));
}

TEST(JobNumberFormat, ShowsAndStoresThroughTheMask) {
  const vysuite::KeyFormat format(QStringLiteral("##-####"));
  EXPECT_EQ(format.Format(QStringLiteral("101234")), "10-1234");
  // Too few digits to reach the dash, so none is added.
  EXPECT_EQ(format.Format(QStringLiteral("1")), "1");
  // Digits beyond the mask's six are kept at the end, not cut off.
  EXPECT_EQ(format.Format(QStringLiteral("10123456")), "10-123456");
  EXPECT_EQ(format.Unformat(QStringLiteral("10-1234")), "101234");
  // Without a mask the text passes through unchanged, its own dash included.
  EXPECT_EQ(vysuite::KeyFormat(QString()).Format(QStringLiteral("AB-1")), "AB-1");
}

}  // namespace
