// qzCorrLog over the suite's real servers: logging in (shared logins, the
// last data folder, the credential check and the checks that follow the
// connection), jobs and folders.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/qzCorrLog.h"
#include "corrlogsuite.h"
#include "corrlog/view/tests/entryformuser.h"

#include "com/bstr.h"
#include "com/variant.h"
#include "suite/jobcostdata/store.h"
#include "suite/rightsstore.h"
#include "suite/datafolder.h"
#include "suite/suitesecurity.h"
#include "suite/tests/jobcostsample.h"
#include "suite/tests/suitetest.h"
#include "suite/vyDataFolderUI.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "testsupport/serverprocesses.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <signal.h>
#include <unistd.h>

namespace {

using corrlogtest::SetUserNumber;
using corrlogtest::SetUserText;

// Logs in through real servers and data folders, steering the outcome by registry values, by files
// in the folder and by answers to modal dialogs. Login blocks while a dialog is open, so an answer
// has to be armed with WhenDialogShows before the call. A successful login adds one to the
// object's count and a Logout takes one off; the connection lasts until the count is back at 0.
// Error codes, that count and the events written since the end of SetUp are what the tests
// compare. The second fixture adds a separate holder process that passes a login on to later
// objects.
void DeleteValue(const char* subKey, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(subKey), &key) != ERROR_SUCCESS) return;
  RegDeleteValue(key, QString::fromLatin1(name));
  RegCloseKey(key);
}

// `from` is the size of the log at an earlier moment, so the result holds just the entries added
// since then.
QStringList EventTexts(qsizetype from) {
  QStringList texts;
  const auto entries = ReadEventLog();
  for (qsizetype i = from; i < entries.size(); ++i) texts << entries[i].text;
  return texts;
}

// Answers the next modal dialog the way `answer` does, once it is shown.
// The watch ends with the answer, or when the returned pointer is deleted.
QPointer<QTimer> WhenDialogShows(std::function<void(QDialog*)> answer) {
  // Owned by the application, so it outlives this function. It fires inside the dialog's own event
  // loop, while the call that opened the dialog is still waiting.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before the answer is given, because the answer may run events and a further tick
    // would answer twice. The timer is in its own signal here, hence deleteLater and not delete.
    timer->stop();
    timer->deleteLater();
    answer(dialog);
  });
  timer->start();
  return timer;
}

// Gives each test a data folder with job costing's sample jobs and two jobs of the module's own,
// ids 1 and 7. With these settings Login needs no dialog unless a test changes them.
class CorrLogTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    suitetest::LoadSampleJobCost(Folder());
    corrlogtest::LogInSilentlyTo(Folder());
    // The module's jobs: J-100 is a job of job costing too (there J-200 is
    // as well), J-700 is the module's alone.
    corrlogtest::AddMasterJob(1, "J-100", "Harbour Offices");
    corrlogtest::AddMasterJob(7, "J-700", "Pier Renovation");
    // Taken last, so that events written during the setup do not count as the test's.
    eventsBefore_ = ReadEventLog().size();
  }

  // Creating the object already reads the settings and takes over a login from the holder, so a
  // test arranges both before calling this.
  CComPtr<IqzCorrLog> MakeCorrLog() {
    CComPtr<IqzCorrLog> log;
    EXPECT_EQ(S_OK, CqzCorrLog::CreateInstance(&log));
    return log;
  }

  // The outcome is the code in the out argument; the HRESULT of Login is not looked at.
  long LoginError(IqzCorrLog* log) {
    long error = -1;
    log->Login(nullptr, &error);
    return error;
  }

  long LoginCount(IqzCorrLog* log) {
    long count = -1;
    EXPECT_EQ(S_OK, log->get_LoginCount(&count));
    return count;
  }

  QStringList NewEvents() const { return EventTexts(eventsBefore_); }

  qsizetype eventsBefore_ = 0;
};

// The count runs 0, 1, 2, 1, 0. The log's objects are refused at 0 and are still available after
// the first of the two logouts.
TEST_F(CorrLogTest, SecondLoginCountsUpAndTwoLogoutsCloseTheConnection) {
  auto log = MakeCorrLog();
  CComPtr<vyCorrLog::ICorrLogUtils> utilities;
  EXPECT_EQ(E_ACCESSDENIED, log->GetCorrLogUtils(&utilities));
  CComPtr<vyComUtils::IPairCollection> jobs;
  EXPECT_EQ(E_ACCESSDENIED, log->GetJobs(&jobs));

  EXPECT_EQ(qzError_SUCCESS, LoginError(log));
  EXPECT_EQ(1, LoginCount(log));
  CComBSTR folder;
  ASSERT_EQ(S_OK, log->GetDataFolder(&folder));
  EXPECT_EQ(Folder(), QStringFromBSTR(folder));
  EXPECT_EQ(qzError_SUCCESS, LoginError(log));
  EXPECT_EQ(2, LoginCount(log));

  // The jobs are the module's, under the ids its entries keep: a job that
  // only job costing has is not one of them.
  ASSERT_EQ(S_OK, log->GetJobs(&jobs));
  long count = 0;
  jobs->get_Count(&count);
  QStringList listed;
  // This collection is counted from 0, unlike the Office collections, which start at 1.
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    ASSERT_EQ(S_OK, jobs->Item(CComVariant(i), &pair));
    CComBSTR key;
    CComVariant value;
    pair->get_Key(&key);
    pair->get_Value(&value);
    listed << QStringFromBSTR(key) + QStringLiteral(": ") + QStringFromBSTR(value.bstrVal);
  }
  EXPECT_EQ(listed, QStringList({"1: J-100 - Harbour Offices", "7: J-700 - Pier Renovation"}));

  EXPECT_EQ(S_OK, log->Logout());
  EXPECT_EQ(1, LoginCount(log));
  ASSERT_EQ(S_OK, log->GetCorrLogUtils(&utilities));
  EXPECT_EQ(S_OK, log->Logout());
  EXPECT_EQ(0, LoginCount(log));
  // Emptied first, because the call writes into the pointer without releasing what it held.
  utilities.Release();
  EXPECT_EQ(E_ACCESSDENIED, log->GetCorrLogUtils(&utilities));
  CComBSTR none;
  ASSERT_EQ(S_OK, log->GetDataFolder(&none));
  // Without a login the call still succeeds and gives a null string, so a caller cannot rely on
  // the HRESULT alone.
  EXPECT_EQ(nullptr, none.m_str);
  EXPECT_TRUE(NewEvents().isEmpty()) << NewEvents().join(QLatin1Char('|')).toStdString();
}

TEST_F(CorrLogTest, MissingUsePassportIsWrittenAsOneAndAFailedHolderFallsBackToTheDialogs) {
  DeleteValue(kToolbarSettingsKey, "UsePassport");
  auto log = MakeCorrLog();
  // Creating the object is enough to write the missing value; no login has happened yet.
  // value_or(0) keeps a value that is still missing from passing for 1.
  EXPECT_EQ(1u, RegGetNumber(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey), "UsePassport").value_or(0));
  // No login holder is registered in this test: the object logs in alone.
  EXPECT_TRUE(NewEvents().contains(QStringLiteral("Message Source: Letterhook.dll\n\nqzCorrLog::FinalConstruct failed to create passport object.")))
      << NewEvents().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(qzError_SUCCESS, LoginError(log));
  EXPECT_EQ(1, LoginCount(log));
}

// Each check after the connection, in order; a failed one leaves the count
// at 0, and the Logout the add-ins then call tears the connection down.
TEST_F(CorrLogTest, LoginChecksReportTheirCodesInOrder) {
  auto fileOf = [](const QString& folder, const char* code) {
    return vyPath::Join(folder, vyioFileKinds::FileName(QString::fromLatin1(code)));
  };
  // Each row receives a complete folder and spoils one thing in it, so the code names the check
  // that stopped the login. The last row spoils nothing and reaches the final check, for jobs.
  const struct {
    const char* name;
    std::function<void(const QString&)> arrange;
    long code;
  } cases[] = {
      {"no-right-to-log-from-office",
       [&](const QString& folder) {
         // This row has two faults, the denied right and the removed file. Getting the security
         // code shows which check comes first.
         vysuite::RightsStore(folder).Deny(vysuite::CurrentUserName(), QStringLiteral("XS_TASK"),
                                           QString::fromLatin1(vyCorrLog::kLogFromOfficeRight));
         QFile::remove(fileOf(folder, "JCM"));  // the permission is asked first
       },
       qzError_TOOLBAR_SECURITY},
      {"job-cost-file-missing", [&](const QString& folder) { QFile::remove(fileOf(folder, "JCM")); },
       qzError_FILE_NOT_FOUND},
      {"address-book-not-a-file",
       [&](const QString& folder) {
         QFile::remove(fileOf(folder, "VAB"));
         // A directory in the file's place exists under the right name but cannot be opened as a
         // file, which gives another code than a missing file.
         QDir().mkpath(fileOf(folder, "VAB"));
       },
       qzError_FILE_SECURITY},
      {"job-cost-file-of-another-form",
       [&](const QString& folder) {
         QFile::remove(fileOf(folder, "JCM"));
         QFile file(fileOf(folder, "JCM"));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("not a data file of this version");
       },
       qzError_FILE_COMPATIBLE},
      // Job costing has jobs; the module has none.
      {"no-jobs", [&](const QString&) {}, qzError_NO_JOBS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each row, so the damage of one does not reach the next. The jobs added in SetUp
    // belong to Folder() and are not in here.
    const QString folder = MakeDataFolder(QString::fromLatin1(c.name));
    suitetest::LoadSampleJobCost(folder);
    // Makes the new folder the last one used, so Login goes there without showing the chooser.
    SetUserText(vyDataFolder::kGeneralKey, vyDataFolder::kLastDataFolderValue, folder);
    c.arrange(folder);
    auto log = MakeCorrLog();
    EXPECT_EQ(c.code, LoginError(log));
    EXPECT_EQ(0, LoginCount(log));
    CComPtr<vyComUtils::IPairCollection> jobs;
    EXPECT_EQ(E_ACCESSDENIED, log->GetJobs(&jobs));
    EXPECT_EQ(S_OK, log->Logout());
  }
}

// "No" in any case, or no value at all, brings up the chooser. Other text does not, as the row
// with "maybe" shows.
TEST_F(CorrLogTest, UseLastFolderNoInAnyCaseOrMissingShowsTheChooser) {
  const struct {
    const char* value;  // null: no value
    bool chooserShown;
  } cases[] = {{"NO", true}, {"no", true}, {"nO", true}, {nullptr, true}, {"YES", false}, {"maybe", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    if (c.value)
      SetUserText(vyDataFolder::kGeneralKey, "Use Last Folder", QString::fromLatin1(c.value));
    else
      DeleteValue(vyDataFolder::kGeneralKey, "Use Last Folder");
    bool shown = false;
    QPointer<QTimer> watch = WhenDialogShows([&](QDialog* dialog) {
      shown = true;
      dialog->findChild<QLineEdit*>(QStringLiteral("folder"))->setText(Folder());
      dialog->accept();
    });
    auto log = MakeCorrLog();
    EXPECT_EQ(qzError_SUCCESS, LoginError(log));
    EXPECT_EQ(c.chooserShown, shown);
    // Where no chooser appeared the watch is still running and would answer a later dialog through
    // references to variables that are gone. After an answer the pointer is null or the timer is
    // merely waiting to be deleted.
    delete watch.data();
    EXPECT_EQ(S_OK, log->Logout());
  }
}

TEST_F(CorrLogTest, CancelledChooserCancelsTheLogin) {
  SetUserText(vyDataFolder::kGeneralKey, "Use Last Folder", QStringLiteral("No"));
  // The returned pointer is dropped because the watch ends itself once the dialog has been
  // answered.
  WhenDialogShows([](QDialog* dialog) { dialog->reject(); });
  auto log = MakeCorrLog();
  EXPECT_EQ(qzError_CANCEL, LoginError(log));
  EXPECT_EQ(0, LoginCount(log));
}

// With the suite's security on, the credential dialog asks, and the
// security manager checks what was entered.
TEST_F(CorrLogTest, SecurityOnChecksTheCredentialsEntered) {
  ASSERT_TRUE(vysuite::SetSecurityOn(true));
  ASSERT_TRUE(vysuite::SetCredentials(QStringLiteral("pat"), QStringLiteral("s3cret-Pass")));
  // The user name is compared without regard to case. The cancelled row carries the right
  // password, so its failure comes from the cancelling; a wrong password gives the same code.
  const struct {
    const char* name;
    const char* user;
    const char* password;
    bool cancel;
    long code;
  } cases[] = {
      {"right password", "pat", "s3cret-Pass", false, qzError_SUCCESS},
      {"user name in other case", "PAT", "s3cret-Pass", false, qzError_SUCCESS},
      {"wrong password", "pat", "guess", false, qzError_CANCEL},
      {"cancelled", "pat", "s3cret-Pass", true, qzError_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WhenDialogShows([&](QDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("userName"))->setText(QString::fromLatin1(c.user));
      dialog->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QString::fromLatin1(c.password));
      c.cancel ? dialog->reject() : dialog->accept();
    });
    auto log = MakeCorrLog();
    EXPECT_EQ(c.code, LoginError(log));
    EXPECT_EQ(c.code == qzError_SUCCESS ? 1 : 0, LoginCount(log));
    log->Logout();
  }
  // The password must not reach the event log, whichever way the login went.
  for (const QString& text : NewEvents()) EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
}

TEST_F(CorrLogTest, JobNamesAndEmailFolders) {
  auto log = MakeCorrLog();
  CComBSTR name;
  EXPECT_EQ(E_POINTER, log->GetJobName(1, nullptr));
  EXPECT_EQ(E_ACCESSDENIED, log->GetJobName(1, &name));
  ASSERT_EQ(qzError_SUCCESS, LoginError(log));

  ASSERT_EQ(S_OK, log->GetJobName(7, &name));
  EXPECT_EQ(QStringLiteral("J-700 - Pier Renovation"), QStringFromBSTR(name));
  CComBSTR none;
  // The code is cast because the literal is an unsigned number too large for a signed 32-bit
  // HRESULT.
  EXPECT_EQ(static_cast<HRESULT>(0x8044033C), log->GetJobName(99, &none));
  EXPECT_EQ(static_cast<HRESULT>(0x8044033C), log->GetJobName(2, &none));  // job costing's alone
  EXPECT_TRUE(NewEvents().isEmpty());

  CComBSTR folder;
  // No job of the module has this name, yet the call succeeds: the path is put together from the
  // name under the folder "E-mail".
  ASSERT_EQ(S_OK, log->GetEmailFolder(CComBSTR(QStringLiteral("Mill Lofts")), &folder));
  EXPECT_EQ(vyPath::Join(vyPath::Join(Folder(), QStringLiteral("E-mail")), QStringLiteral("Mill Lofts")),
            QStringFromBSTR(folder));
  // A job name is a folder name, never a path out of the data folder.
  CComBSTR outside;
  EXPECT_EQ(E_INVALIDARG, log->GetEmailFolder(CComBSTR(QStringLiteral("../../etc")), &outside));
  EXPECT_EQ(nullptr, outside.m_str);
  // The list is exact. The failed job lookups above wrote nothing, so the one event belongs to the
  // refused path.
  EXPECT_EQ(QStringList{QStringLiteral("Message Source: Letterhook.dll\n\nException in qzCorrLog::GetEmailFolder.")},
            NewEvents());

  ULONG processId = 0;
  ASSERT_EQ(S_OK, log->GetProcessID(&processId));
  EXPECT_EQ(static_cast<ULONG>(QCoreApplication::applicationPid()), processId);
}

// The login holder keeps a login for every qzCorrLog of the user.
class CorrLogPassportTest : public CorrLogTest {
 protected:
  // The holder is registered as a server before any object is created, and UsePassport is set to 1
  // so that the objects turn to it.
  void SetUp() override {
    CorrLogTest::SetUp();
    ASSERT_EQ(0, vytest::RunBuiltProgram(QStringLiteral("Letterkeep"), {QStringLiteral("/RegServer")}));
    SetUserNumber(kToolbarSettingsKey, "UsePassport", 1);
  }
  void TearDown() override {
    // The holder is a process of its own and could carry a login into the next test. It gets ten
    // seconds to leave by itself and is then killed, before its registration is removed; an id of
    // 0 means none is running.
    if (const qint64 pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport)) {
      if (!vytest::WaitUntilGone(pid, 10000)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    vytest::RunBuiltProgram(QStringLiteral("Letterkeep"), {QStringLiteral("/UnregServer")});
    CorrLogTest::TearDown();
  }
};

TEST_F(CorrLogPassportTest, ALoginIsSharedWithTheNextObjectThroughTheHolder) {
  ASSERT_TRUE(vysuite::SetSecurityOn(true));
  ASSERT_TRUE(vysuite::SetCredentials(QStringLiteral("pat"), QStringLiteral("held-Pa55word")));
  auto first = MakeCorrLog();
  EXPECT_EQ(0, LoginCount(first));
  WhenDialogShows([](QDialog* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("userName"))->setText(QStringLiteral("pat"));
    dialog->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("held-Pa55word"));
    dialog->accept();
  });
  ASSERT_EQ(qzError_SUCCESS, LoginError(first));

  // The next object starts logged in, with no dialog, and counts up.
  auto second = MakeCorrLog();
  // One login came from the holder with the creation of the object. The object's own Login makes
  // it 2, so two logouts are needed to reach 0.
  EXPECT_EQ(1, LoginCount(second));
  EXPECT_EQ(qzError_SUCCESS, LoginError(second));
  EXPECT_EQ(2, LoginCount(second));
  CComBSTR folder;
  ASSERT_EQ(S_OK, second->GetDataFolder(&folder));
  EXPECT_EQ(Folder(), QStringFromBSTR(folder));
  EXPECT_EQ(S_OK, second->Logout());
  EXPECT_EQ(S_OK, second->Logout());
  EXPECT_EQ(0, LoginCount(second));

  // The holder's login is checked again: a changed password no longer logs in.
  ASSERT_TRUE(vysuite::SetCredentials(QStringLiteral("pat"), QStringLiteral("changed")));
  // The held credentials are tested while the object is created, so a rejection shows as a count
  // of 0 and not as an error from the creation.
  auto third = MakeCorrLog();
  EXPECT_EQ(0, LoginCount(third));
  for (const QString& text : NewEvents()) EXPECT_FALSE(text.contains(QStringLiteral("Pa55word"))) << text.toStdString();
}

}  // namespace
