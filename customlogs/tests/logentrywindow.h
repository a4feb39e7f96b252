// The entry window of a custom log opened as the host's task entry opens
// it, over a data folder of the test's own with two jobs, for the tests of
// the window.
#pragma once

#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/logmanager.h"
#include "customlogs/logresources.h"
#include "customlogs/tests/customlogtesting.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "mfc/vygetapp.h"
#include "platform/suite/tests/jobcostsample.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/companysettings.h"
#include "suite/options.h"
#include "testsupport/keptservers.h"
#include "testsupport/scriptedsink.h"
#include "vycommon/paths.h"
#include "win/registry.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace customlogtest {

inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class LogEntryTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    (void)qzVYOrmoSuiteManager::CreateFactory(true);
    ASSERT_EQ(master.OpenOrCreatePrenamed(QStringLiteral("QZM")), vyioStatus::Success);
    AddJobs();
    scoped = std::make_unique<hqmScopedMessageSink>(sink);
    // No size or place kept by an earlier test's window, nor its columns.
    (void)RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Window State"));
    (void)RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Corvell\\Custom Logs"));
  }
  void TearDown() override {
    CloseWindow();
    scoped.reset();
    qzAddressBookInterface::Instance()->ClearCache();
    qzJobDBCombo::_ClearAllHandlers();
    qzPreferredJob::DeleteInstance();
    qzJCControls::DeleteInstance();
    master.Close();
    qzVYOrmoSuiteManager::DeleteFactory();
    SuiteTest::TearDown();
  }

  virtual void AddJobs() {
    AddJob(1, "101234", "Harbour Bridge");
    AddJob(2, "101300", "Harbour Tunnel");
  }
  // Job costing installed with the sample job-cost company (extras
  // tracked, categories used; suite/tests/jobcostsample.h), and the
  // business library that checks cost codes when an entry is written.
  void InstallJobCosting() {
    for (const char* server : {"Alterstore", "Alterwise"}) ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
    ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", true));
    suitetest::LoadSampleJobCost(Folder());
    vysuite::JobCostSettings settings = vysuite::JobCostSettings::Read(Folder());
    settings.extrasTracking = 2;  // extras tracked
    settings.categoryUsage = 1;   // categories used
    ASSERT_TRUE(settings.Write(Folder()));
  }
  // The sample's jobs J-100 (dual) and J-200 (not dual) as the company's
  // jobs 1 and 2.
  void AddJobCostJobs() {
    AddJob(1, "J-100", "Harbour Offices", true);
    AddJob(2, "J-200", "Mill Lofts", false);
  }
  void AddJob(long id, const QString& number, const QString& description, bool dual = true,
              JobData::JobStatusEnum status = JobData::JobStatusOpen) {
    Job cursor(master, 0);
    cursor.Initialize();
    JobData& job = cursor.Data();
    job.JID = id;
    job.JNUM = number;
    job.JDESC = description;
    job.JNAME = qzJobDBCombo::GenerateJobName(description, number);
    job.JSTATUS = status;
    job.JCOMETH = true;
    job.JDUAL = dual;
    ASSERT_EQ(cursor.Insert(nullptr), vyioStatus::Success);
  }

  // A log made through the log manager, as the set-up window makes one.
  void MakeLog(const QString& name, std::initializer_list<std::pair<LogColumnType, const char*>> columns,
               unsigned short numberDecimals = 0) {
    customlogtest::MakeLog(name, columns, numberDecimals);
    // The set-up window upgrades the entries when it closes after a change.
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    ASSERT_EQ(setup.UpgradeLogs(), 0);
  }
  void MakeSiteDiary() {
    MakeLog("Site Diary", {{LogColumnType::Text, "Note"},
                           {LogColumnType::Number, "Crew"},
                           {LogColumnType::Date, "Day"},
                           {LogColumnType::CheckBox, "Done"},
                           {LogColumnType::List, "State"}});
  }

  // Opens the entry window of a log as the host's entry does; null when it
  // did not open.  The frame deletes itself with its window, which a step
  // that failed may close: `frame` is null from then on.
  LogEntryDlg* Open(const QString& logName) {
    CloseWindow();
    task = std::make_unique<vyTask>(3601, logName);
    const vyResourceSwitch own(TallykitResources::Module());
    frame = new LogEntryFrame(task.get());
    if (!frame->Create(nullptr, nullptr, 0x50CF0000, QRect(0, 0, 799, 599))) {
      frame = nullptr;
      return nullptr;
    }
    QObject::connect(frame->GetSafeHwnd(), &QObject::destroyed, &frameLife, [this] { frame = nullptr; });
    frame->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    if (task->Ended()) {  // the window closed itself at once
      frame = nullptr;
      FlushDeletes();
      return nullptr;
    }
    return &frame->FramedDialog();
  }
  void CloseWindow() {
    if (frame) (void)frame->Close(false);
    frame = nullptr;
    FlushDeletes();
  }
  // The stored values of a column of the log's entries of a job, in the
  // order of the entries' ids.
  QStringList Stored(const QString& column, long job, const QString& log = "Site Diary") {
    LogManager reader(LogManager::Entry, 2);
    EXPECT_EQ(reader.Open(LogManager::kOpenExisting), kLogFilesOpen);
    LogDesign* design = nullptr;
    EXPECT_EQ(reader.LoadDesign(log, design), kLogOk);
    const int number = design->LogNumber();
    QString field = column;
    for (unsigned short n = 1; n <= design->ColumnCount(LogDesign::kAllColumns); ++n) {
      if (design->ColumnAt(n, LogDesign::kAllColumns)->Heading() == column) {
        field = design->ColumnAt(n, LogDesign::kAllColumns)->FieldName();
      }
    }
    const QString path = QDir(vyPath::DataFolder()).filePath("log.qzl");
    const QString joined = customlogtest::Sql(
        path, QStringLiteral("SELECT group_concat(%1, '|') FROM (SELECT %1 FROM LOG%2 WHERE L%2JID = '%3'"
                             " ORDER BY CAST(L%2ID AS INTEGER))")
                  .arg(field)
                  .arg(number)
                  .arg(job));
    return joined.isEmpty() ? QStringList() : joined.split('|');
  }
  static void Type(CWnd* control, const QString& text) {
    QWidget* window = control->GetSafeHwnd();
    QLineEdit* edit = qobject_cast<QLineEdit*>(window);
    if (!edit) edit = window->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  customlogtest::UpgradeComponent upgrader;
  vytest::ScriptedSink sink;
  std::unique_ptr<hqmScopedMessageSink> scoped;
  vyioDataFile master;
  std::unique_ptr<vyTask> task;
  LogEntryFrame* frame = nullptr;
  QObject frameLife;  // ends the watch on the frame's window with the test
};

}  // namespace customlogtest
