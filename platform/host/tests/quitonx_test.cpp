// Quit as a person uses it on the host program itself, under a window
// manager: each task window with a changed row asks what its own Close asks
// before anything closes (Yes saves the row, No drops it), and the program
// ends once every window closed; a question answered Cancel keeps every
// window open and the program running.
// The desktop closed by its title bar ends the program the same way.  A
// SIGTERM, as a logout sends it, ends it with no one to answer: cleanly,
// without asking, the changes not saved dropped, with the exit code of a
// lost display.

#include "hostonx.h"

#include "hostrun.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QGuiApplication>

#include <functional>

// Named, as the files of a unity build share their unnamed namespace.
namespace quitonx {
namespace {

using hosttest::HostOnX;
using hosttest::XKey;

const QString kDesktop = QStringLiteral("Corvell (QZ)");

// A person starting the host for the first time: the sample company, made
// in a default data folder of the case's own.
class NewUser {
 public:
  NewUser()
      : before_(qgetenv("VY_DATA_ROOT")),
        dataFolder_(QDir(vytest::MakeTestFolder(QStringLiteral("user"))).filePath("data")) {
    qputenv("VY_DATA_ROOT", dataFolder_.toUtf8());
  }
  ~NewUser() { qputenv("VY_DATA_ROOT", before_); }
  NewUser(const NewUser&) = delete;
  NewUser& operator=(const NewUser&) = delete;
  QString DataFile(const char* name) const { return QDir(dataFolder_).filePath(QString::fromLatin1(name)); }
  const QString& DataFolder() const { return dataFolder_; }

 private:
  QByteArray before_;
  QString dataFolder_;
};

std::string KeyboardOn(HostOnX& host) { return "the keyboard is on \"" + host.KeyboardWindowTitle().toStdString() + "\""; }

// Opens the task `downs` rows below the first of the desktop's list.
void OpenTask(HostOnX& host, int downs) {
  for (int row = 0; row < downs; ++row) host.Key(XKey::Down);
  host.Key(XKey::Return);
}

// Ctrl+Q on the desktop, clicked first as a person does.
void QuitFromTheDesktop(HostOnX& host) {
  ASSERT_TRUE(host.Activate(kDesktop));
  ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
  host.Key(XKey::Q, hosttest::kControl);
}

struct ChangedWindow {
  const char* task;
  int downs;                            // its row below the first task
  const char* job;                      // typed in its job field
  const char* cell;                     // typed in the first cell of the new row
  const char* question;                 // the title of its Close's question
  std::function<void(HostOnX&)> answer;  // the final answer to it
  const char* dataFile;                 // where the row is kept
  const char* table;
  int rowsAtTheEnd;                     // 1: saved; 0: dropped
};

TEST(QuitOnX, QuitWithAChangedWindowAsksAsItsCloseDoesAndCancelKeepsEveryWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const auto yes = [](HostOnX& host) { host.Key(XKey::Return); };  // Yes is the question's default
  const auto no = [](HostOnX& host) { host.Key(XKey::N, hosttest::kAlt); };
  const ChangedWindow windows[] = {
      {"Permits Entry", 6, "J-100", "B-1", "Save Changes", yes, "log.qzl", "LOG1", 1},
      {"Correspondence Log", 1, "J-100", "1/5/2026", "Save Changes?", no, "document.qzd", "CORRLOG", 0},
  };
  for (const ChangedWindow& window : windows) {
    SCOPED_TRACE(window.task);
    const QString task = QString::fromLatin1(window.task);
    const QString question = QString::fromLatin1(window.question);
    const NewUser user;
    HostOnX host(qEnvironmentVariable("DISPLAY"), {});
    ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    OpenTask(host, window.downs);
    ASSERT_TRUE(host.WaitForKeyboardOn(task)) << KeyboardOn(host);
    // A job chosen and a row half typed: its first cell, and Tab.
    host.Type(QString::fromLatin1(window.job));
    host.Key(XKey::Tab);
    host.Type(QString::fromLatin1(window.cell));
    host.Key(XKey::Tab);

    QuitFromTheDesktop(host);
    ASSERT_TRUE(host.WaitForKeyboardOn(question)) << KeyboardOn(host);
    host.Key(XKey::Escape);  // Cancel
    ASSERT_TRUE(host.WaitForKeyboardOn(task)) << KeyboardOn(host);
    EXPECT_TRUE(host.WaitForWindow(kDesktop, 0)) << "Cancel closed the desktop";
    EXPECT_TRUE(host.Running());

    QuitFromTheDesktop(host);
    ASSERT_TRUE(host.WaitForKeyboardOn(question)) << KeyboardOn(host);
    window.answer(host);
    const HostOnX::End end = host.WaitForEnd();
    ASSERT_TRUE(end.ended) << "the host ran on after every window was closed";
    EXPECT_FALSE(end.crashed) << end.errors.toStdString();
    EXPECT_EQ(end.exitCode, 0) << end.errors.toStdString();
    EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
    EXPECT_EQ(RowsOf(user.DataFile(window.dataFile), window.table), window.rowsAtTheEnd);
  }
}

TEST(QuitOnX, TheDesktopClosedByItsTitleBarClosesTheTaskWindowsAndEndsTheProgram) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const QString setup = QStringLiteral("Custom Log Setup");
  const NewUser user;
  HostOnX host(qEnvironmentVariable("DISPLAY"), {});
  ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
  OpenTask(host, 3);
  ASSERT_TRUE(host.WaitForKeyboardOn(setup)) << KeyboardOn(host);
  ASSERT_TRUE(host.Close(kDesktop));
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended) << "the host ran on";
  EXPECT_FALSE(end.crashed) << end.errors.toStdString();
  EXPECT_EQ(end.exitCode, 0) << end.errors.toStdString();
  EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
}

// The host's environment with a temporary folder and a runtime folder of
// the case's own, where what it leaves behind is seen.
QProcessEnvironment WithFoldersOfItsOwn(const QString& temp) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TMPDIR"), temp);
  const QString runtime = vytest::MakeTestFolder(QStringLiteral("runtime"));
  (void)QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  return environment;
}

TEST(QuitOnX, SigtermEndsTheProgramCleanlyWithoutAskingAsALostDisplayEndsIt) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const QString tab = QStringLiteral("\t");
  const struct {
    const char* what;
    const char* window;  // the task's, as titled
    int downs;           // the task's row below the first
    QStringList typed;   // text, or a tab
    bool quitAsked;      // Quit was asked, and its question is up
    const char* dataFile;
    const char* table;
  } cases[] = {
      {"a changed row in a task window", "Permits Entry", 6, {"J-100", tab, "B-1", tab}, false, "log.qzl", "LOG1"},
      {"the question of Quit about the changed row up", "Permits Entry", 6, {"J-100", tab, "B-1", tab}, true, "log.qzl",
       "LOG1"},
      // Dismissed, the form asks whether to make the contact typed, which
      // no one answers either.
      {"a modal form with a contact typed that matches none", "Correspondence Log - Entry Form", 2,
       {"J-100", tab, "Smith"}, false, "document.qzd", "CORRLOG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NewUser user;
    const QString temp = vytest::MakeTestFolder(QStringLiteral("tmp"));
    HostOnX host(qEnvironmentVariable("DISPLAY"), {}, WithFoldersOfItsOwn(temp));
    ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    OpenTask(host, c.downs);
    ASSERT_TRUE(host.WaitForKeyboardOn(QString::fromLatin1(c.window))) << KeyboardOn(host);
    for (const QString& typed : c.typed) {
      if (typed == tab) host.Key(XKey::Tab);
      else host.Type(typed);
    }
    if (c.quitAsked) {
      QuitFromTheDesktop(host);
      ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("Save Changes"))) << KeyboardOn(host);
    }

    host.Terminate();
    const HostOnX::End end = host.WaitForEnd();
    ASSERT_TRUE(end.ended) << "the host ran on after SIGTERM; " << KeyboardOn(host);
    EXPECT_FALSE(end.crashed) << end.errors.toStdString();
    EXPECT_EQ(end.exitCode, 1) << end.errors.toStdString();
    EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
    // Nothing of its own is left behind: its private folders went with it.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    // What was typed was not saved, and the file is whole.
    EXPECT_EQ(RowsOf(user.DataFile(c.dataFile), c.table), 0);
  }
}

}  // namespace
}  // namespace quitonx
