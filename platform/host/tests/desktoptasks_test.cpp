// Every task of the module as a user reaches it: started from the desktop's
// task list with the mouse or the keyboard, on a data folder made as the
// host makes one.  A user who holds a task's rights gets its window; one
// who does not is told why and gets none.

#include "desktopsession.h"

#include "customlogs/customlogtasklist.h"
#include "customlogs/filemanager.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "customlogs/logupgrader.h"
#include "customlogs/recdef.h"
#include "suite/rightsstore.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "win/eventlog.h"
#include "win/module.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

// The components whose tasks the desktop offers.
const QStringList kTaskComponents{"Fieldcore", "Letterview", "Tallykit", "Clausekit"};
const QString kLog = QStringLiteral("Site Diary");

// A log as the set-up window makes one, of one column (a note; none without
// `withNote`), and the security id its tasks are listed with ("CL0003").
void MakeLog(const QString& name, QString* securityId, bool withNote = true) {
  LogManager setup(LogManager::Setup, 1);
  ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
  LogDesign* design = nullptr;
  ASSERT_EQ(setup.NewLog(name, design), kLogOk);
  if (withNote) {
    LogColumn* note = design->AddColumn();
    note->SetType(LogColumnType::Text);
    (void)note->SetHeading(QStringLiteral("Note"));
    note->Text().SetMaxCharacters(40);
    design->AppendOrdered(note);
  }
  ASSERT_EQ(setup.SaveDesign(), kLogOk);
  ASSERT_EQ(setup.UpgradeLogs(), LogUpgrader::kDone);  // as the set-up window does once a design is saved
  qzCustomLogTaskList tasks;
  ASSERT_TRUE(tasks.LoadTasks(qzCustomLogTaskList::CheckDefault));
  for (unsigned short index = 0; index < tasks.NumTasks(); ++index)
    if (tasks.GetTaskInfo(index).TaskName() == name) *securityId = tasks.GetTaskInfo(index).SecurityID();
  ASSERT_TRUE(securityId->startsWith(QStringLiteral("CL"))) << securityId->toStdString();
}

// Renames the log `name` to `stored` in the record definitions of the
// dictionary and of the data file, past the checks of a rename: as an
// earlier version stored a name that is refused now.
void StoreNameAsBefore(const QString& name, const QString& stored) {
  FileManager files(1);
  ASSERT_EQ(files.OpenDictionary(0, 1), 0);
  ASSERT_EQ(files.OpenDataFile(0, 1, FileManager::kOpenExisting), 0);
  const unsigned short number = files.DictionaryDefinitions()->GetLogNumber(name);
  ASSERT_NE(number, 0);
  for (short file : {files.DictionaryHandle(), files.DataFileHandle()}) {
    RecDef slot(file, number);
    ASSERT_EQ(slot.Refresh(), 0);
    slot.SetName(stored);
    ASSERT_EQ(slot.Write(), 0);
  }
}

QStringList Captions(const QTreeWidgetItem* group) {
  QStringList captions;
  for (int row = 0; row < group->childCount(); ++row) captions << group->child(row)->text(0);
  return captions;
}

// The event-log entries written since `before` entries were there.
QStringList EventsSince(qsizetype before) {
  QStringList texts;
  for (const EventLogEntry& entry : ReadEventLog().mid(before)) texts << entry.text;
  return texts;
}

class DesktopTasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Started()) << session_.Error().toStdString();
    MakeLog(kLog, &logRight_);  // the designer's notice makes the desktop list the log's tasks
  }

  void TearDown() override {
    EXPECT_EQ(unanswered_.Texts(), QStringList()) << "boxes no step answered";
  }

  QString logRight_;
  const qsizetype eventsBeforeStart_ = ReadEventLog().size();
  DesktopSession session_{kTaskComponents};
  user::UnansweredBoxes unanswered_;
};

// The host's start (its components registered, an object of each of their
// classes made for the report) writes no failure to the event log.
TEST_F(DesktopTasksTest, StartsWithoutAFailureInTheEventLog) {
  EXPECT_EQ(EventsSince(eventsBeforeStart_), QStringList());
}

TEST_F(DesktopTasksTest, ListsEveryTaskByItsOwnNameUnderTheModule) {
  QTreeWidget* list = session_.Desktop().TaskList();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Corvell");
  EXPECT_EQ(Captions(list->topLevelItem(0)),
            (QStringList{"QZ Settings", "Correspondence Log", "Correspondence Log Entry Details", "Custom Log Setup", "Site Diary Entry",
                         "Site Diary Print", "Standard Specification Section Setup"}));
  EXPECT_FALSE(session_.Desktop().ComponentPane()->isVisible());
  EXPECT_TRUE(vytest::SaveScreenshot(session_.Desktop().MainWindow(), "desktop-tasks.png"));
}

// A log whose stored name begins with U+FFFE (which reads as a byte-order
// mark turned round) is listed and opened under that very name, never as
// its characters byte-swapped, which name no log.
TEST_F(DesktopTasksTest, ALogStoredWithALeadingNoncharacterIsListedAndOpensUnderItsName) {
  const QString stored = QChar(0xFFFE) + kLog;
  StoreNameAsBefore(kLog, stored);
  session_.Desktop().RelistTasks();
  EXPECT_TRUE(session_.Captions().contains(stored + " Entry")) << session_.Captions().join(", ").toStdString();
  ASSERT_TRUE(session_.ChooseTask(stored + " Entry", vytest::TaskChoice::Enter));
  EXPECT_NE(user::WaitForWindow(stored + " Entry"), nullptr);
  session_.CloseTaskWindows();
}

// Whether a window's title bar shows the program's icon (the desktop's).
bool ShowsTheProgramsIcon(const QWidget* window, const QWidget* desktop) {
  constexpr int kTitleBarIcon = 16;
  const QImage shown = window->windowIcon().pixmap(kTitleBarIcon).toImage();
  return !shown.isNull() && shown == desktop->windowIcon().pixmap(kTitleBarIcon).toImage();
}

// Each task chosen as a user chooses it opens its window, with the
// program's icon; nothing of it writes a failure to the event log.
TEST_F(DesktopTasksTest, EachTaskChosenFromTheListOpensItsWindow) {
  struct Case {
    const char* caption;
    vytest::TaskChoice how;
    bool modal;
    const char* title;
    const char* screenshot;
  } const cases[] = {
      {"QZ Settings", vytest::TaskChoice::DoubleClick, true, "QZ Settings", "desktop-task-settings.png"},
      {"Correspondence Log Entry Details", vytest::TaskChoice::Enter, true, "Correspondence Log - Entry Form",
       "desktop-task-entrydetails.png"},
      {"Standard Specification Section Setup", vytest::TaskChoice::DoubleClick, false,
       "Standard Specification Section Setup", "desktop-task-specsections.png"},
      {"Custom Log Setup", vytest::TaskChoice::DoubleClick, false, "Custom Log Setup", "desktop-task-logsetup.png"},
      // On a company whose lists were never filled, as every new one.
      {"Correspondence Log", vytest::TaskChoice::DoubleClick, false, "Correspondence Log",
       "desktop-task-corrlog.png"},
      {"Site Diary Entry", vytest::TaskChoice::Enter, false, "Site Diary Entry", "desktop-task-logentry.png"},
  };
  const qsizetype events = ReadEventLog().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    if (c.modal) {
      QString title;
      user::OnNextModal([&](QWidget* window) {
        title = window->windowTitle();
        EXPECT_TRUE(ShowsTheProgramsIcon(window, session_.Desktop().MainWindow()));
        EXPECT_TRUE(vytest::SaveScreenshot(window, c.screenshot));
        user::ClickButton(window, "Cancel");
      });
      ASSERT_TRUE(session_.ChooseTask(c.caption, c.how));
      EXPECT_TRUE(user::WaitFor([&] { return !title.isEmpty(); }));
      EXPECT_EQ(title, c.title);
    } else {
      ASSERT_TRUE(session_.ChooseTask(c.caption, c.how));
      QWidget* window = user::WaitForWindow(c.title);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(ShowsTheProgramsIcon(window, session_.Desktop().MainWindow()));
      EXPECT_TRUE(vytest::SaveScreenshot(window, c.screenshot));
      session_.CloseTaskWindows();
    }
  }
  EXPECT_EQ(EventsSince(events), QStringList());
}

// Before the log's entry window printed anything, the log's print says how
// to print instead of asking where to write nothing.
TEST_F(DesktopTasksTest, ALogsPrintTaskSaysWhenThereIsNothingToPrint) {
  QString told;
  user::OnNextModal([&](QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) told = box->text();
    user::Key(Qt::Key_Return);
  });
  ASSERT_TRUE(session_.ChooseTask("Site Diary Print", vytest::TaskChoice::Enter));
  EXPECT_TRUE(user::WaitFor([&] { return !told.isEmpty(); }));
  EXPECT_TRUE(told.startsWith("Nothing to print yet.")) << told.toStdString();
  EXPECT_TRUE(user::WaitFor([&] { return session_.Desktop().RunningTasks().empty(); }));
}

// A user denied a task's right chooses it: a message says that it is
// denied, and the task's window never opens.  A custom log's tasks need the log's own
// security id as well.
TEST_F(DesktopTasksTest, ATaskIsRefusedToAUserWithoutItsRight) {
  struct Case {
    QString caption;
    QString deniedRight;
    const char* screenshot;
  } const cases[] = {
      {"QZ Settings", "QZ:7010", "desktop-task-denied.png"},
      {"Custom Log Setup", "QZ:3600", nullptr},
      {"Site Diary Entry", logRight_, nullptr},
      {"Site Diary Print", logRight_, nullptr},
      {"Standard Specification Section Setup", "QZ:3550", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    ASSERT_TRUE(session_.DenyRight(c.deniedRight));
    QString text;
    QString details;
    user::OnNextModal([&](QWidget* window) {
      auto* box = qobject_cast<QMessageBox*>(window);
      if (!box) {
        ADD_FAILURE() << "the task opened \"" << window->windowTitle().toStdString() << "\"";
        if (auto* opened = qobject_cast<QDialog*>(window)) opened->done(QDialog::Rejected);
        return;
      }
      text = box->windowTitle() + '\n' + box->text();
      details = box->informativeText();
      if (c.screenshot) EXPECT_TRUE(vytest::SaveScreenshot(box, c.screenshot));
      user::Key(Qt::Key_Return);
    });
    ASSERT_TRUE(session_.ChooseTask(c.caption));
    EXPECT_TRUE(user::WaitFor([&] { return !text.isEmpty(); }));
    EXPECT_EQ(text, QStringLiteral("Cannot Open %1\nYou do not have security to run %1. Contact your system "
                                   "administrator.")
                        .arg(c.caption));
    EXPECT_TRUE(details.contains(QStringLiteral("\"%1\" (XS_TASK) is denied").arg(c.deniedRight)))
        << details.toStdString();
    EXPECT_TRUE(session_.Desktop().RunningTasks().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(session_.GrantRight(c.deniedRight));
  }
}

// The refusal's title names the task whole: the box is at least as wide as
// its title in the title bar's bold text beside the title bar's icon and
// three buttons, also for a log whose name is 25 wide letters.
TEST_F(DesktopTasksTest, ARefusalShowsItsWholeTitle) {
  const QString log(25, u'W');
  QString right;
  MakeLog(log, &right);
  ASSERT_TRUE(session_.DenyRight(right));
  QString title;
  int room = 0;
  int needed = 0;
  user::OnNextModal([&](QWidget* box) {
    title = box->windowTitle();
    needed = user::TitleBarWidthNeeded(box);
    room = box->width();
    EXPECT_TRUE(vytest::SaveScreenshot(box, "desktop-task-denied-long.png"));
    user::Key(Qt::Key_Return);
  });
  ASSERT_TRUE(session_.ChooseTask(log + " Print"));
  EXPECT_TRUE(user::WaitFor([&] { return !title.isEmpty(); }));
  EXPECT_EQ(title, "Cannot Open " + log + " Print");
  EXPECT_GE(room, needed);
}

// A log that cannot be used (it has no column to show) is refused when its
// entry is chosen: the box says so, titled with the program's name as the
// desktop's own boxes are, and no window opens.
TEST_F(DesktopTasksTest, ALogThatCannotBeUsedIsRefusedInABoxTitledWithTheProgramsName) {
  QString right;
  MakeLog(QStringLiteral("Plant Hire"), &right, false);
  user::ModalSeen refused;
  user::AnswerNextModal(Qt::Key_Return, &refused, QStringLiteral("desktop-task-lognotusable.png"));
  ASSERT_TRUE(session_.ChooseTask(QStringLiteral("Plant Hire Entry"), vytest::TaskChoice::Enter));
  EXPECT_TRUE(user::WaitFor([&] { return refused.shown > 0; }));
  EXPECT_EQ(refused.title, QStringLiteral("Corvell (QZ)"));
  EXPECT_EQ(refused.title, session_.Desktop().MainWindow()->windowTitle());
  EXPECT_EQ(refused.text, QStringLiteral("The selected custom log does not exist in this company."));
  EXPECT_TRUE(user::WaitFor([&] { return session_.Desktop().RunningTasks().empty(); }));
  EXPECT_TRUE(user::WaitForNoModal());
}

// Help in a task's window names the topic asked for and says that help is
// not installed, and leaves the window as it was.
TEST_F(DesktopTasksTest, HelpInATaskWindowNamesItsTopic) {
  QString help;
  user::OnNextModal([&](QWidget* window) {
    user::ClickButton(window, "Help");
    auto* shown = window->findChild<QDialog*>("vyHelpWindow");
    if (shown) {
      help = shown->findChild<QLabel*>("helpText")->text();
      EXPECT_TRUE(vytest::SaveScreenshot(shown, "desktop-task-help.png"));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), window);
    user::ClickButton(window, "Cancel");
  });
  ASSERT_TRUE(session_.ChooseTask("QZ Settings"));
  EXPECT_TRUE(user::WaitFor([&] { return !help.isEmpty(); }));
  // The topic of the settings' first page, "General" (its template 13014).
  EXPECT_EQ(help, "Help was asked for help context 0x32D60000 (13014, 0).\n\nHelp is not installed on this computer, "
                  "so the topic cannot be shown.");
}

// Starts the desktop on the company the test names, as a user starts the
// host on it, with the umask the test names (a first start makes its data
// files); then, when the test names a task, chooses it and expects a box
// whose text holds each part the test names.
VYTEST_ACT(StartsTheDesktopOnTheCompany) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  DesktopSession session{DesktopSession::AsTheHost{vytest::ActValue("folder")}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  if (vytest::ActValue("task").isEmpty()) return;
  user::ModalSeen refused;
  user::AnswerNextModal(QStringLiteral("OK"), &refused);
  ASSERT_TRUE(session.ChooseTask(vytest::ActValue("task")));
  ASSERT_TRUE(user::WaitFor([&] { return refused.shown > 0; }));
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(refused.text.contains(part)) << refused.text.toStdString() << "\nlacks: " << part.toStdString();
}

// A member of a group whose umask keeps the others out (022) made the
// company: another member's new correspondence-log entry is refused, and
// the box says whose file could not be written and what to change.
TEST(SharedCompany, AnEntryRefusedByAFilesModesSaysWhoseFileItIs) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), 02775);
  ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktopOnTheCompany",
                               {{"folder", company}, {"umask", "022"}}));
  // The other member holds every right: the refusal is the file's.
  for (const QString& other : {vyioRights::ProcessUser(), vytest::AccountNameOf(vytest::OrdinaryUser::Second)})
    ASSERT_TRUE(vysuite::RightsStore(company).GrantEveryRight(other));
  EXPECT_TRUE(vytest::PassesAs(
      vytest::OrdinaryUser::Second, "StartsTheDesktopOnTheCompany",
      {{"folder", company},
       {"umask", "002"},
       {"task", "Correspondence Log Entry Details"},
       {"why", QStringLiteral("Unable to save Correspondence Log entry.|is owned by %1 and cannot be written by "
                              "%2|chmod g+w")
                   .arg(vytest::AccountNameOf(vytest::OrdinaryUser::First),
                        vytest::AccountNameOf(vytest::OrdinaryUser::Second))}}));
}

TEST(DesktopProgram, TheTestsRunUnderTheHostProgramsName) {
  EXPECT_EQ(GetModuleHandleA("QZ.exe"), GetModuleHandleA(nullptr));
}

}  // namespace
