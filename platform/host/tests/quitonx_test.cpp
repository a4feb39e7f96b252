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

#include "host/testsbusywait.h"

#include "testsupport/eventwait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/testenv.h"
#include "vycommon/filemodes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Named, as the files of a unity build share their unnamed namespace.
namespace quitonx {
namespace {

// The host's wait for a file another program holds, longer than any wait
// of the tests' (the busy wait of every other act is the real one).
QProcessEnvironment WithALongBusyWait(QProcessEnvironment environment) {
  environment.insert(QString::fromLatin1(testsbusywait::kVariable), QStringLiteral("600"));
  return environment;
}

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

// A host that ended with `exitCode`, not by a signal, no sanitizer's report
// on its standard error.
void ExpectEndedCleanly(const HostOnX::End& end, int exitCode) {
  EXPECT_FALSE(end.crashed) << end.errors.toStdString();
  EXPECT_EQ(end.exitCode, exitCode) << end.errors.toStdString();
  EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
}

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
    ExpectEndedCleanly(end, 0);
    EXPECT_EQ(RowsOf(user.DataFile(window.dataFile), window.table), window.rowsAtTheEnd);
  }
}

// A window with an entry half typed: its job chosen, and an entry typed on
// in its grid, up to a cell left being typed.
struct HalfTyped {
  const char* task;
  int downs;                                 // its row below the one chosen before it
  std::function<void(HostOnX&)> typeEntry;  // after the job and Tab
  const char* cell;                          // what the cell being typed holds
  const char* question;                      // the title of its Close's question
  const char* dataFile;                      // where its entries are kept
  const char* table;
};

// The window of `windows` whose question has the keyboard, once one has;
// null when none has in time.
const HalfTyped* Asking(HostOnX& host, const std::vector<HalfTyped>& windows) {
  QStringList questions;
  for (const HalfTyped& window : windows) questions << QString::fromLatin1(window.question);
  const qsizetype asking = questions.indexOf(host.WaitForKeyboardOnOneOf(questions));
  return asking < 0 ? nullptr : &windows[static_cast<size_t>(asking)];
}

// Quit with two changed windows asks both before it closes either: the one
// asked first, answered Yes, stays open while the other asks, and once that
// one is answered Cancel both stay open, the keys in the cell each was being
// typed in.  The one that agreed asks again at its next close: the end it
// agreed to was called off.
TEST(QuitOnX, QuitAsksEveryWindowBeforeItClosesAnyAndCancelKeepsThoseThatAgreed) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const std::vector<HalfTyped> windows = {
      {"Correspondence Log", 1,
       [](HostOnX& host) {
         host.Type(QStringLiteral("1/5/2026"));
         for (int cell = 0; cell < 3; ++cell) host.Key(XKey::Return);  // on past From and To
         host.Type(QStringLiteral("Crane permit"));
       },
       "Crane permit", "Save Changes?", "document.qzd", "CORRLOG"},
      {"Permits Entry", 5, [](HostOnX& host) { host.Type(QStringLiteral("B-1")); }, "B-1", "Save Changes", "log.qzl",
       "LOG1"},
  };
  const NewUser user;
  HostOnX host(qEnvironmentVariable("DISPLAY"), {});
  ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
  for (const HalfTyped& window : windows) {
    const QString task = QString::fromLatin1(window.task);
    ASSERT_TRUE(host.Activate(kDesktop));
    ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    OpenTask(host, window.downs);
    ASSERT_TRUE(host.WaitForKeyboardOn(task)) << KeyboardOn(host);
    host.Type(QStringLiteral("J-100"));
    host.Key(XKey::Tab);
    window.typeEntry(host);
  }

  QuitFromTheDesktop(host);
  const HalfTyped* agreed = Asking(host, windows);
  ASSERT_NE(agreed, nullptr) << KeyboardOn(host);
  SCOPED_TRACE(std::string("asked first: ") + agreed->task);
  const HalfTyped* cancelled = agreed == &windows[0] ? &windows[1] : &windows[0];
  const QString agreedTask = QString::fromLatin1(agreed->task);
  const QString cancelledTask = QString::fromLatin1(cancelled->task);
  host.Key(XKey::Return);  // Yes, the question's default: its entry is saved
  ASSERT_TRUE(host.WaitForKeyboardOn(QString::fromLatin1(cancelled->question))) << KeyboardOn(host);
  EXPECT_TRUE(host.WaitForWindow(agreedTask, 0)) << "a window closed before every window was asked";
  host.Key(XKey::Escape);  // Cancel
  ASSERT_TRUE(host.WaitForKeyboardOn(cancelledTask)) << KeyboardOn(host);
  EXPECT_TRUE(host.WaitForWindow(agreedTask, 0)) << "Cancel closed the window that agreed";
  host.Type(QStringLiteral(" C"));
  ASSERT_TRUE(host.Activate(agreedTask));
  ASSERT_TRUE(host.WaitForKeyboardOn(agreedTask)) << KeyboardOn(host);
  host.Type(QStringLiteral(" A"));

  ASSERT_TRUE(host.Close(agreedTask));
  ASSERT_TRUE(host.WaitForKeyboardOn(QString::fromLatin1(agreed->question)))
      << "the window that agreed did not ask at its close; " << KeyboardOn(host);
  host.Key(XKey::Return);  // Yes
  QuitFromTheDesktop(host);
  ASSERT_TRUE(host.WaitForKeyboardOn(QString::fromLatin1(cancelled->question))) << KeyboardOn(host);
  host.Key(XKey::Return);  // Yes
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended) << "the host ran on after every window was closed";
  ExpectEndedCleanly(end, 0);
  for (const auto& [window, added] : {std::pair{agreed, " A"}, std::pair{cancelled, " C"}}) {
    const QStringList texts = TextsOf(user.DataFile(window->dataFile), window->table);
    EXPECT_TRUE(texts.contains(QString::fromLatin1(window->cell) + QString::fromLatin1(added)))
        << window->task << ": " << texts.join(QStringLiteral(" | ")).toStdString();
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
  ExpectEndedCleanly(end, 0);
}

// A window that asks something more as it closes, once Quit has every
// window's agreement: Custom Log Setup after a change of the logs' designs
// (a log deleted, or a log made in its designer) asks whether to upgrade
// the data file now (QZ0106).  Answered, the program goes on to its end.
TEST(QuitOnX, AQuestionAWindowAsksAsItClosesGoesOnToQuitOnceAnswered) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const QString setup = QStringLiteral("Custom Log Setup");
  const struct {
    const char* change;
    std::function<void(HostOnX&)> make;  // in the set-up window, back there after
  } changes[] = {
      {"a log deleted",
       [](HostOnX& host) {
         host.Key(XKey::D, hosttest::kAlt);  // Delete the log chosen, the first
         ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("Delete This Custom Log"))) << KeyboardOn(host);
         host.Key(XKey::Return);  // Yes
       }},
      {"a log designed",
       [](HostOnX& host) {
         host.Key(XKey::N, hosttest::kAlt);  // New
         ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("New Custom Log - Log Name"))) << KeyboardOn(host);
         host.Type(QStringLiteral("Site Diary"));
         host.Key(XKey::Return);
         ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("New Custom Log Column Setup - Site Diary")))
             << KeyboardOn(host);
         host.Type(QStringLiteral("Note"));  // the first column's heading
         // On past the column's format, its width and the column buttons to OK.
         for (int control = 0; control < 6; ++control) host.Key(XKey::Tab);
         host.Key(XKey::Return);  // OK
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const NewUser user;
    HostOnX host(qEnvironmentVariable("DISPLAY"), {});
    ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    OpenTask(host, 3);
    ASSERT_TRUE(host.WaitForKeyboardOn(setup)) << KeyboardOn(host);
    ASSERT_NO_FATAL_FAILURE(c.make(host));
    ASSERT_TRUE(host.WaitForKeyboardOn(setup)) << KeyboardOn(host);

    QuitFromTheDesktop(host);
    ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("Upgrade Custom Log Data"))) << KeyboardOn(host);
    host.Key(XKey::Return);  // Yes
    const HostOnX::End end = host.WaitForEnd();
    ASSERT_TRUE(end.ended) << "the host ran on after the question was answered; " << KeyboardOn(host);
    ExpectEndedCleanly(end, 0);
  }
}

// A person's way through a task window that leaves the program keeping an
// object of one of the suite's servers for the rest of the run.
struct KeptPath {
  const char* what;
  const char* window;  // the task's, as titled
  int downs;           // the task's row below the first
  std::function<void(HostOnX&, const NewUser&)> walk;
};

// The closed job of the sample company typed in the window's job field and
// left, its question answered `answer`.
std::function<void(HostOnX&, const NewUser&)> ClosedJobAnswered(XKey answer, unsigned short modifiers) {
  return [answer, modifiers](HostOnX& host, const NewUser&) {
    host.Type(QStringLiteral("J-050"));
    host.Key(XKey::Tab);
    ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("Job is Closed"))) << KeyboardOn(host);
    host.Key(answer, modifiers);
    ASSERT_TRUE(host.WaitUntilGone(QStringLiteral("Job is Closed"))) << KeyboardOn(host);
  };
}

// What the program keeps of the suite's servers for the run (the job
// fields' check of a closed job keeps the job-cost file's valid-job object
// and the job-cost controls; a row saved, the key factory; ...) goes while
// the servers are there: Quit after each way ends the program cleanly.
TEST(QuitOnX, QuitEndsCleanlyAfterEveryWayThatKeepsAnObjectOfTheSuite) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  const KeptPath paths[] = {
      {"a closed job taken in Permits Entry", "Permits Entry", 6, ClosedJobAnswered(XKey::Return, hosttest::kNoModifier)},
      {"a closed job refused in the Correspondence Log", "Correspondence Log", 1,
       ClosedJobAnswered(XKey::N, hosttest::kAlt)},
      {"a row saved in Permits Entry, its id made by the key factory", "Permits Entry", 6,
       [](HostOnX& host, const NewUser& user) {
         host.Type(QStringLiteral("J-100"));
         host.Key(XKey::Tab);
         host.Type(QStringLiteral("B-1"));
         host.Key(XKey::Tab);
         host.Key(XKey::Down);  // the row is left, and saved
         ASSERT_TRUE(vytest::HandleEventsUntil([&] { return RowsOf(user.DataFile("log.qzl"), "LOG1") == 1; },
                                               hosttest::kHostPatienceMs))
             << "the row was not saved; " << KeyboardOn(host);
       }},
  };
  for (const KeptPath& path : paths) {
    SCOPED_TRACE(path.what);
    const QString window = QString::fromLatin1(path.window);
    const NewUser user;
    HostOnX host(qEnvironmentVariable("DISPLAY"), {});
    ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
    OpenTask(host, path.downs);
    ASSERT_TRUE(host.WaitForKeyboardOn(window)) << KeyboardOn(host);
    ASSERT_NO_FATAL_FAILURE(path.walk(host, user));
    ASSERT_TRUE(host.Close(window));
    ASSERT_TRUE(host.WaitUntilGone(window)) << KeyboardOn(host);

    QuitFromTheDesktop(host);
    const HostOnX::End end = host.WaitForEnd();
    ASSERT_TRUE(end.ended) << "the host ran on after Quit; " << KeyboardOn(host);
    ExpectEndedCleanly(end, 0);
  }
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
    ExpectEndedCleanly(end, 1);
    // Nothing of its own is left behind: its private folders went with it.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    // What was typed was not saved, and the file is whole.
    EXPECT_EQ(RowsOf(user.DataFile(c.dataFile), c.table), 0);
  }
}

// The words of the host's wait for `dataFile` while this test program
// holds it.
QString WaitingForThisProgram(const QString& dataFile) {
  QFile comm(QStringLiteral("/proc/self/comm"));
  (void)comm.open(QIODevice::ReadOnly);
  return QStringLiteral("Waiting for %1, which %2 of %3 (process %4) is using")
      .arg(QFileInfo(dataFile).fileName(), QString::fromLocal8Bit(comm.readAll()).trimmed(),
           vyioModes::RunningUserName())
      .arg(QCoreApplication::applicationPid());
}

// Permits Entry opened from the desktop, a row of J-100 typed in it and
// left unsaved with the keys in it.
void TypeARowOfJ100(HostOnX& host) {
  ASSERT_TRUE(host.WaitForKeyboardOn(kDesktop)) << KeyboardOn(host);
  OpenTask(host, 6);
  ASSERT_TRUE(host.WaitForKeyboardOn(QStringLiteral("Permits Entry"))) << KeyboardOn(host);
  host.Type(QStringLiteral("J-100"));
  host.Key(XKey::Tab);
  host.Type(QStringLiteral("B-1"));
  host.Key(XKey::Tab);
}

// The screen as a check reads it, the last picture read kept for the
// check's failure.
class ScreenRead {
 public:
  // Whether the screen shows a pixel of `color` now.
  bool Shows(QRgb color) {
    last_ = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (int y = 0; y < last_.height(); y += 4)
      for (int x = 0; x < last_.width(); x += 4)
        if (last_.pixel(x, y) == color) return true;
    return false;
  }
  // Where the last picture read is kept, for a failure to say.
  std::string Kept(const char* what) const {
    return "the screen: " + vytest::SaveFailurePicture(last_, QString::fromLatin1(what)).toStdString();
  }

 private:
  QImage last_;
};

// A window of this test program over the whole screen, shown until it goes.
class Cover {
 public:
  static constexpr QRgb kColor = 0xffff00ff;
  Cover() {
    widget_.setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    widget_.setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(kColor));
    widget_.setPalette(palette);
    widget_.setAutoFillBackground(true);
    widget_.setGeometry(QGuiApplication::primaryScreen()->geometry());
    widget_.show();
  }

 private:
  QWidget widget_;
};

// A host (its wait long, so that a slow machine ends none before the test
// does) whose save of a row of J-100 waits for the master file, where the
// new row's id is taken, which another program holds by a read left open.
class SaveWaitingForTheMasterFile {
 public:
  // Types the row, holds the file, leaves the row; done once a line says
  // the wait.
  void Begin() {
    ASSERT_NO_FATAL_FAILURE(TypeARowOfJ100(host_));
    master_ = QFileInfo(user_.DataFile("master.qzm")).canonicalFilePath();
    held_ = std::make_unique<vytest::OtherProgramsHold>(master_, vytest::Hold::Read);
    ASSERT_TRUE(held_->Holds());
    host_.Key(XKey::Down);  // the row is left, and saved
    ASSERT_TRUE(host_.WaitForWindow(WaitingForThisProgram(master_))) << "no line said the wait; " << KeyboardOn(host_);
  }
  void LetGo() { held_.reset(); }

  HostOnX& Host() { return host_; }
  const NewUser& User() const { return user_; }
  const QString& Master() const { return master_; }

 private:
  const NewUser user_;
  const QString temp_ = vytest::MakeTestFolder(QStringLiteral("tmp"));
  HostOnX host_{qEnvironmentVariable("DISPLAY"), {}, WithALongBusyWait(WithFoldersOfItsOwn(temp_))};
  QString master_;
  std::unique_ptr<vytest::OtherProgramsHold> held_;
};

// While a save waits for a data file another program holds, the windows
// keep their picture (one uncovered meanwhile is put on the screen again)
// and handle no key: what is typed lands once the wait is over, here in
// the new row the save moved to, as the other lets go within the wait.
TEST(QuitOnX, TheWindowsKeepTheirPictureWhileASaveWaitsAndTheKeysTypedLandAfter) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  SaveWaitingForTheMasterFile save;
  ASSERT_NO_FATAL_FAILURE(save.Begin());
  HostOnX& host = save.Host();
  const NewUser& user = save.User();
  host.Type(QStringLiteral("B-2"));  // the new row's, typed on during the wait
  ScreenRead screen;
  {
    const Cover cover;
    ASSERT_TRUE(vytest::HandleEventsUntil([&] { return screen.Shows(Cover::kColor); }, hosttest::kHostPatienceMs))
        << "the cover did not show; " << screen.Kept("cover");
  }
  EXPECT_TRUE(vytest::HandleEventsUntil([&] { return !screen.Shows(Cover::kColor); }, hosttest::kHostPatienceMs))
      << "a window uncovered during the wait was not put on the screen again; " << screen.Kept("uncovered");
  EXPECT_EQ(RowsOf(user.DataFile("log.qzl"), "LOG1"), 0) << "saved while the file was held";
  save.LetGo();
  host.Key(XKey::Tab);
  host.Key(XKey::Down);  // the second row saved
  EXPECT_TRUE(vytest::HandleEventsUntil([&] { return RowsOf(user.DataFile("log.qzl"), "LOG1") == 2; },
                                        hosttest::kHostPatienceMs))
      << "the rows were not both saved: " << RowsOf(user.DataFile("log.qzl"), "LOG1");
  EXPECT_TRUE(host.WaitForKeyboardOn(QStringLiteral("Permits Entry"))) << KeyboardOn(host);
}

// SIGTERM while a save waits for a data file that another program holds
// (here a read it left open on the master file, where the new row's id is
// taken): the wait ends at once, not when the hold or the wait does, and
// the host ends as at any other time (exit 1, no one asked), saying on
// stderr what it did not save; the row is not in the file.
TEST(QuitOnX, SigtermDuringAWaitForAFileAnotherProgramHoldsEndsTheWaitAtOnce) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server with a window manager that the test command runs this program on";
  // The host's wait is long, so that only the signal can end it in the
  // time a person waits for a program to end.
  SaveWaitingForTheMasterFile save;
  ASSERT_NO_FATAL_FAILURE(save.Begin());
  HostOnX& host = save.Host();
  const QString& master = save.Master();
  const QString line = WaitingForThisProgram(master);

  host.Terminate();
  EXPECT_TRUE(host.WaitUntilGone(line, hosttest::kHostPatienceMs)) << "the wait went on after SIGTERM";
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended) << "the host ran on after SIGTERM; " << KeyboardOn(host);
  ExpectEndedCleanly(end, 1);
  EXPECT_TRUE(end.errors.contains(QStringLiteral("a box was dismissed unread")) && end.errors.contains(master))
      << end.errors.toStdString();
  EXPECT_EQ(RowsOf(save.User().DataFile("log.qzl"), "LOG1"), 0);
}

}  // namespace
}  // namespace quitonx
