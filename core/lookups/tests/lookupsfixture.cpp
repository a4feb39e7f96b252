/*
 * Puts a suite folder, an open master database and a scoped message sink around each lookup test,
 * and offers helpers that fill the data. SetUp has to run first, because AddJobs inserts through
 * the master it opens and LoadContacts reads into the same folder. TearDown then clears the shared
 * caches, handlers and instances, so that one test's state does not reach the next.
 */
#include "lookupsfixture.h"

#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "core/contacts/qzaddressbook.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/testenv.h"

#include <QPixmap>
#include <QSettings>

namespace lookupstest {

// Numbers 123000, 123400 and 123456789012 share the prefix 123, and the last fills all 12 places
// of the key width set in SetUp. Rows that stop early take the remaining JobRow defaults.
std::vector<JobRow> StandardJobs() {
  return {
      {1, "101234", "Harbour Bridge"},
      {2, "101300", "Harbour Tunnel", JobData::JobStatusOpen, true, false},
      {3, "123000", "Civic Library", JobData::JobStatusClosed},
      {4, "123400", "City Hall", JobData::JobStatusOpen, false, true},
      {5, "ab9000", "Airport Apron"},
      {6, "123456789012", "Long Number Depot"},
  };
}

const char kStandardContacts[] = R"(
[contacts]
ID   | Name        | Type | RelatedID | SortAs | GroupID | IsInactive
P-1  | Ann Lee     | 2    |           | LEE    |         | 0
P-2  | Bob Ray     | 2    |           | RAY    |         | 0
C-1  | Carla Works | 1    |           | CARLA  |         | 0
C-2  | Old Works   | 1    |           | OLD    |         | 1
D-1  | Site Team   | 3    |           | TEAM   |         | 0
)";

void LookupsTest::SetUp() {
  SuiteTest::SetUp();
  QSettings control(QDir(Folder()).filePath(QStringLiteral("control.xcf")), QSettings::IniFormat);
  control.setValue(QStringLiteral("keyformat16/width"), 12);
  control.setValue(QStringLiteral("keyformat16/capitals"), true);
  control.setValue(QStringLiteral("keyformat16/punctuation"), QStringLiteral("##-####"));
  // Writes the settings to disk now, before the suite manager is created, rather than when control
  // is destroyed.
  control.sync();
  (void)qzVYOrmoSuiteManager::CreateFactory(true);
  ASSERT_EQ(master.OpenOrCreatePrenamed(QStringLiteral("QZM")), vyioStatus::Success);
  scopedSink = std::make_unique<hqmScopedMessageSink>(sink);
}

void LookupsTest::TearDown() {
  scopedSink.reset();
  qzAddressBookInterface::Instance()->ClearCache();
  qzJobDBCombo::_ClearAllHandlers();
  qzPreferredJob::DeleteInstance();
  qzJCControls::DeleteInstance();
  master.Close();
  qzVYOrmoSuiteManager::DeleteFactory();
  SuiteTest::TearDown();
}

// A failed insert ends only this function: earlier rows stay in the table and the calling test
// runs on.
void LookupsTest::AddJobs(const std::vector<JobRow>& jobs) {
  Job cursor(master, 0);
  for (const JobRow& row : jobs) {
    cursor.Initialize();
    JobData& job = cursor.Data();
    job.JID = row.id;
    job.JNUM = row.number;
    job.JDESC = row.description;
    job.JNAME = qzJobDBCombo::GenerateJobName(row.description, row.number);
    job.JSTATUS = row.status;
    job.JCOMETH = row.moduleMethod;
    job.JDUAL = row.dual;
    ASSERT_EQ(cursor.Insert(nullptr), vyioStatus::Success) << row.number.toStdString();
  }
}

void LookupsTest::LoadContacts(const char* fixture) {
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromUtf8(fixture));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
}

// The folder lies beside the component folder, not in it: /a/b gives /a/screenshots.
QString LookupsTest::ScreenshotFolder() {
  QDir folder(vytest::ComponentFolder());
  folder.cdUp();
  folder.mkpath(QStringLiteral("screenshots"));
  return folder.filePath(QStringLiteral("screenshots"));
}

// The suffix of name picks the image format; a widget without area gives a null picture and false.
bool LookupsTest::SaveScreenshot(QWidget* widget, const QString& name) {
  const QPixmap picture = widget->grab();
  return !picture.isNull() && picture.save(QDir(ScreenshotFolder()).filePath(name));
}

}  // namespace lookupstest
