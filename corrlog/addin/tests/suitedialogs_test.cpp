// The suite's sign-in dialog, data-folder chooser and credential store as
// the log client uses them.
#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/suitesecurity.h"
#include "suite/tests/suitetest.h"
#include "suite/vyAuthUI.h"
#include "suite/vyDataFolderUI.h"
#include "testsupport/testenv.h"
#include "win/registry.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Removes the remembered data folder before each test, so the chooser test can start from "none
// yet". A missing key needs no clearing.
class SuiteDialogsTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(vyDataFolder::kGeneralKey), &key) == ERROR_SUCCESS) {
      RegDeleteValue(key, QString::fromLatin1(vyDataFolder::kLastDataFolderValue));
      RegCloseKey(key);
    }
  }
};

// Runs `step` on the modal dialog each time one is shown, until it returns
// true.
void DriveDialog(std::function<bool(QDialog*)> step) {
  // Call this before the dialog's `Show`: `Show` blocks until the dialog closes, and the timer
  // fires inside the dialog's own event loop.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // A step that returns false is run again about 10 ms later, on the same dialog if it is still
    // open. The timer is deleted later because this code runs inside its own signal.
    if (step(dialog)) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

TEST_F(SuiteDialogsTest, CredentialDialogSuggestsTheUserAndHandsBackWhatWasEntered) {
  CComPtr<vyAuthUI::ICredentialDlg> dialog;
  ASSERT_EQ(S_OK, CoCreateInstance(vyAuthUI::CLSID_CredentialDlg, nullptr, CLSCTX_ALL, &dialog));
  CComPtr<ISecurity> security;
  ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &security));
  CComBSTR currentUser;
  security->get_UserName(&currentUser);

  QString suggested;
  // Starts as true so that the check below fails if the step did not run.
  bool okEnabledWithoutName = true;
  DriveDialog([&](QDialog* shown) {
    auto* user = shown->findChild<QLineEdit*>(QStringLiteral("userName"));
    auto* password = shown->findChild<QLineEdit*>(QStringLiteral("password"));
    suggested = user->text();
    EXPECT_EQ(QLineEdit::Password, password->echoMode());
    password->setText(QStringLiteral("hidden"));
    EXPECT_TRUE(vytest::SaveScreenshot(shown, QStringLiteral("credential-dialog.png")));
    user->clear();
    // Read while the name is empty, when the dialog's first button must be disabled.
    okEnabledWithoutName = shown->findChildren<QPushButton*>().first()->isEnabled();
    // The blanks around the name must be gone in the result, while the blank inside the password
    // must survive.
    user->setText(QStringLiteral(" kim "));
    password->setText(QStringLiteral("pa ss"));
    shown->accept();
    return true;
  });
  ASSERT_EQ(S_OK, dialog->Show(security));
  EXPECT_EQ(QStringFromBSTR(currentUser), suggested);
  EXPECT_FALSE(okEnabledWithoutName);
  CComBSTR user;
  CComBSTR password;
  ASSERT_EQ(S_OK, dialog->get_UserName(&user));
  ASSERT_EQ(S_OK, dialog->get_Password(&password));
  EXPECT_EQ(QStringLiteral("kim"), QStringFromBSTR(user));
  EXPECT_EQ(QStringLiteral("pa ss"), QStringFromBSTR(password));

  DriveDialog([](QDialog* shown) {
    shown->reject();
    return true;
  });
  // Runs without a security object; rejecting the dialog must come back as `kCancelled`.
  EXPECT_EQ(vyAuthUI::kCancelled, dialog->Show(nullptr));
}

TEST_F(SuiteDialogsTest, CredentialsAreKeptAsDigestsAndCheckedBySecurity) {
  ASSERT_TRUE(vysuite::SetCredentials(QStringLiteral("Kim"), QStringLiteral("correct horse")));
  CComPtr<vyAuthInterfaces::ICredentialCheck> check;
  ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &check));
  // The name matches in any case ("kim" for "Kim"), but the password must match exactly: one
  // trailing blank already gives 0. Unknown and empty names give 0 as well.
  const struct {
    const char* user;
    const char* password;
    long answer;
  } cases[] = {{"Kim", "correct horse", 1}, {"kim", "correct horse", 1}, {"Kim", "correct horse ", 0},
               {"Kim", "", 0},  {"Lee", "correct horse", 0}, {"", "", 0}};
  for (const auto& c : cases) {
    // Neither of the two valid answers, so an answer that was not written shows up.
    long answer = -1;
    ASSERT_EQ(S_OK, check->CheckCredentials(CComBSTR(QString::fromLatin1(c.user)),
                                            CComBSTR(QString::fromLatin1(c.password)), &answer));
    EXPECT_EQ(c.answer, answer) << c.user << "/" << c.password;
  }
  // Dumps the whole security key and looks for a word of the password in any case, so a readable
  // copy under any value name would be found.
  const QString stored = RegDumpTree(HKEY_LOCAL_MACHINE, QString::fromLatin1(vysuite::kSecurityKey)).join('\n');
  EXPECT_FALSE(stored.contains(QStringLiteral("horse"), Qt::CaseInsensitive)) << stored.toStdString();
}

TEST_F(SuiteDialogsTest, ChooserTakesOnlyAUsableFolderAndRemembersIt) {
  CComPtr<vyDataFolderUI::IDataFolderChooser> chooser;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataFolderUI::CLSID_DataFolderChooser, nullptr, CLSCTX_ALL, &chooser));
  CComPtr<vyDataFolder::IDataFolder> last;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataFolder::CLSID_DataFolder, nullptr, CLSCTX_ALL, &last));
  CComBSTR none;
  ASSERT_EQ(S_OK, last->get_LastDataFolder(&none));
  // A null string, not an empty one, means that no folder is remembered yet.
  EXPECT_EQ(nullptr, none.m_str);

  const QString file = Folder() + QStringLiteral("/not-a-folder.txt");
  // Opening for writing creates the file, and the temporary object closes it at the end of the
  // statement.
  QFile(file).open(QIODevice::WriteOnly);
  int step = 0;
  QString problem;
  DriveDialog([&](QDialog* shown) {
    auto* folder = shown->findChild<QLineEdit*>(QStringLiteral("folder"));
    // The first run enters a file, is refused, and returns false to be called again. The second
    // run finds the dialog still open and enters a real folder.
    if (step++ == 0) {
      folder->setText(file);
      shown->accept();  // refused: the dialog stays
      // Read right after the refusal, before the second run changes the folder.
      problem = shown->findChild<QLabel*>(QStringLiteral("problem"))->text();
      EXPECT_TRUE(vytest::SaveScreenshot(shown, QStringLiteral("data-folder-chooser.png")));
      return false;
    }
    folder->setText(Folder());
    shown->accept();
    return true;
  });
  CComBSTR chosen;
  ASSERT_EQ(S_OK, chooser->Show(VARIANT_TRUE, &chosen));
  EXPECT_FALSE(problem.isEmpty());
  EXPECT_EQ(Folder(), QStringFromBSTR(chosen));
  CComBSTR remembered;
  // `last` is a separate object made before the chooser ran, so the folder must have been stored
  // where both can reach it.
  ASSERT_EQ(S_OK, last->get_LastDataFolder(&remembered));
  EXPECT_EQ(Folder(), QStringFromBSTR(remembered));

  DriveDialog([](QDialog* shown) {
    shown->reject();
    return true;
  });
  CComBSTR cancelled;
  // Cancelling answers a failure code and leaves the path null.
  EXPECT_EQ(static_cast<HRESULT>(0x800704C7), chooser->Show(VARIANT_TRUE, &cancelled));
  EXPECT_EQ(nullptr, cancelled.m_str);
}

}  // namespace
