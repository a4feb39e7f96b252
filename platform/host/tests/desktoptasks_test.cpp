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
#include "customlogs/printlogdata.h"
#include "customlogs/recdef.h"
#include "hqm/messagebox.h"
#include "suite/rightsstore.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "win/eventlog.h"
#include "win/module.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <iostream>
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

// The print of the log's first column for job 1 ("J-1"), as the log's
// entry window keeps it for the log's print task.
PrintLogData PrintOfTheFirstColumn(const QString& log) {
  FileManager files(1);
  EXPECT_EQ(files.OpenDictionary(1, 0), 0);
  LogDesign design(log, &files);
  EXPECT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
  PrintLogData print(static_cast<short>(LogManager::kEntryTaskBase + design.LogNumber()), QStringLiteral("1"),
                     QStringLiteral("J-1"), log);
  if (const LogColumn* column = design.OrderedColumnAt(1)) print.columns = {{column->FieldName(), 10}};
  return print;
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
    // Clicked: Return at once after the Return that chose the task would be
    // that choice made again, no answer (mfc/keysahead.h).
    user::ClickButton(window, QStringLiteral("OK"));
  });
  ASSERT_TRUE(session_.ChooseTask("Site Diary Print", vytest::TaskChoice::Enter));
  EXPECT_TRUE(user::WaitFor([&] { return !told.isEmpty(); }));
  EXPECT_TRUE(told.startsWith("Nothing to print yet.")) << told.toStdString();
  EXPECT_TRUE(user::WaitFor([&] { return session_.Desktop().RunningTasks().empty(); }));
}

// The log's print of a job without entries says so before it asks where to
// print: no file is named for nothing.
TEST_F(DesktopTasksTest, ALogsPrintOfAJobWithoutEntriesSaysSoBeforeItAsksWhereToPrint) {
  const PrintLogData kept = PrintOfTheFirstColumn(kLog);
  ASSERT_EQ(kept.columns.size(), 1U);
  ASSERT_EQ(kept.Store(kept.PrintTaskId()), 0);
  // What is kept outlives the test's desktop: the next print of the log
  // in this program starts again with nothing kept.
  const auto forget = qScopeGuard([&kept] { (void)PrintLogData().Store(kept.PrintTaskId()); });
  QString first;  // the title of the first window the print shows
  QString told;
  user::OnNextModal([&](QWidget* window) {
    first = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window)) told = box->text();
    user::Key(Qt::Key_Escape);  // a file dialog's Cancel, a box's OK
  });
  ASSERT_TRUE(session_.ChooseTask("Site Diary Print", vytest::TaskChoice::Enter));
  ASSERT_TRUE(user::WaitFor([&] { return !first.isEmpty(); }));
  EXPECT_EQ(first, kLog) << "asked first";
  EXPECT_EQ(told, "Nothing was printed for \"Site Diary\".\n\n\"J-1\" has no entries in this log.");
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
  // Clicked, as Return at once after the Return that chose the task is no
  // answer.
  user::AnswerNextModal(QStringLiteral("OK"), &refused, QStringLiteral("desktop-task-lognotusable.png"));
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
// files); then, when the test names a task, chooses it and expects a
// message whose text holds each part the test names.
VYTEST_ACT(StartsTheDesktopOnTheCompany) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  // The module's messages, answered as a person answers them.
  vytest::ScriptedSink said;
  hqmScopedMessageSink scope(said);
  DesktopSession session{DesktopSession::AsTheHost{vytest::ActValue("folder")}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  if (vytest::ActValue("task").isEmpty()) return;
  said.messages.clear();
  ASSERT_TRUE(session.ChooseTask(vytest::ActValue("task")));
  ASSERT_TRUE(user::WaitFor([&] { return !said.messages.isEmpty(); }));
  const QString text = said.messages.first().text;
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(text.contains(part)) << text.toStdString() << "\nlacks: " << part.toStdString();
}

// A member of a group whose umask keeps the others out (022) made the
// company: another member's entry window is refused its data file, and the
// box says whose file cannot be written and what to change.
TEST(SharedCompany, AnEntryRefusedByAFilesModesSaysWhoseFileItIs) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  // Sticky, so that the rights store in it counts.
  const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
  ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktopOnTheCompany",
                               {{"folder", company}, {"umask", "022"}}));
  // The other member holds every right (given by the folder's owner): the
  // refusal is the file's.
  ASSERT_TRUE(vysuite::RightsStore(company).GrantEveryRight(vytest::AccountNameOf(vytest::OrdinaryUser::Second)));
  EXPECT_TRUE(vytest::PassesAs(
      vytest::OrdinaryUser::Second, "StartsTheDesktopOnTheCompany",
      {{"folder", company},
       {"umask", "002"},
       {"task", "Correspondence Log Entry Details"},
       {"why", QStringLiteral("master.qzm cannot be opened|is owned by %1 and cannot be written by %2|chmod g+w")
                   .arg(vytest::AccountNameOf(vytest::OrdinaryUser::First),
                        vytest::AccountNameOf(vytest::OrdinaryUser::Second))}}));
}

TEST(DesktopProgram, TheTestsRunUnderTheHostProgramsName) {
  EXPECT_EQ(GetModuleHandleA("QZ.exe"), GetModuleHandleA(nullptr));
}

// ---- data files a task cannot open

// Starts the desktop on the company the test names, as a user starts the
// host on it, and chooses each task the test names: each says, in a box of
// its window or of the desktop, which file it cannot open (the test's
// "file") and why (each of the parts of "why"), and once that is answered
// no window of the task is left.
VYTEST_ACT(EachTaskSaysWhichFileItCannotOpenAndWhy) {
  // The module's messages as boxes, as the user sees them (an act runs
  // offscreen, where they would be answered unseen).
  hqmMessageBoxSink boxes;
  hqmScopedMessageSink shown(boxes);
  DesktopSession session{DesktopSession::AsTheHost{vytest::ActValue("folder")}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  // The print the log's entry window last kept ("entry task id|field"),
  // which the log's print task prints again.
  if (const QStringList kept = vytest::ActValue("keptPrint").split(u'|'); kept.size() == 2) {
    PrintLogData print(kept[0].toShort(), QStringLiteral("1"), QStringLiteral("J-1"), kLog);
    print.columns = {{kept[1], 10}};
    ASSERT_EQ(print.Store(print.PrintTaskId()), 0);
  }
  QWidget* desktop = session.Desktop().MainWindow();
  for (const QString& task : vytest::ActValue("tasks").split(u'|')) {
    SCOPED_TRACE(task.toStdString());
    QString said;
    QWidget* owner = nullptr;
    user::OnNextModalThat([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                          [&](QWidget* box) {
                            owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                            said = box->windowTitle() + u'\n' + qobject_cast<QMessageBox*>(box)->text();
                            user::Key(Qt::Key_Return);
                          });
    ASSERT_TRUE(session.ChooseTask(task));
    ASSERT_TRUE(user::WaitFor([&] { return !said.isEmpty(); }));
    EXPECT_TRUE(said.contains(vytest::ActValue("file"))) << said.toStdString();
    for (const QString& part : vytest::ActValue("why").split(u'|'))
      EXPECT_TRUE(said.contains(part)) << said.toStdString() << "\nlacks: " << part.toStdString();
    EXPECT_TRUE(owner == desktop || (owner && owner->windowTitle().contains(task)))
        << "a box of " << (owner ? owner->windowTitle().toStdString() : "no window");
    EXPECT_TRUE(user::WaitForNoModal());
    EXPECT_TRUE(user::WaitFor([&] { return session.Desktop().RunningTasks().empty(); })) << "the task ended";
  }
}

// A copy of a folder and of all in it.
::testing::AssertionResult CopyFolder(const QString& from, const QString& to) {
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(entry.fileName());
    if (entry.isDir()) {
      if (!QDir().mkpath(target)) return ::testing::AssertionFailure() << "cannot make " << target.toStdString();
      if (const auto copied = CopyFolder(entry.filePath(), target); !copied) return copied;
    } else if (!QFile::copy(entry.filePath(), target)) {
      return ::testing::AssertionFailure() << "cannot copy " << entry.filePath().toStdString();
    }
  }
  return ::testing::AssertionSuccess();
}

// How a data file is broken, and what a task then says of it.
struct Fault {
  const char* name;
  bool needsASecondUser;
  // Breaks the file at a path; false when it cannot.
  std::function<bool(const QString& file)> make;
  // Why the file cannot be opened, given what is said of bytes that are
  // no data file's.
  std::function<QString(const char* notADataFile)> why;
};

bool Unreadable(const QString& file) { return ::chmod(QFile::encodeName(file).constData(), 0) == 0; }

bool Garbled(const QString& file) {
  QFile garbled(file);
  return garbled.open(QIODevice::WriteOnly | QIODevice::Truncate) && garbled.write(QByteArray(8192, 'Z')) == 8192;
}

// A journal beside the file that the second user left, holding pages that
// would be played back into it.
bool ForeignJournal(const QString& file) {
  QFile journal(file + QStringLiteral("-journal"));
  if (!journal.open(QIODevice::WriteOnly) || journal.write(QByteArray(4096, 'j')) != 4096) return false;
  journal.close();
  return vytest::GiveTo(vytest::OrdinaryUser::Second, journal.fileName());
}

// What a file and its journal hold and what their modes are, to see that
// nothing of them was changed.
QByteArray StateOf(const QString& file) {
  QByteArray state;
  for (const QString& path : {file, file + QStringLiteral("-journal")}) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) continue;
    const bool readable = ::chmod(QFile::encodeName(path).constData(), info.st_mode | S_IRUSR) == 0;
    state += path.toUtf8() + QByteArray::number(info.st_mode, 8) + QByteArray::number(info.st_uid) +
             (readable ? vytest::HashOfFile(path) : QByteArray());
    (void)::chmod(QFile::encodeName(path).constData(), info.st_mode);
  }
  return state;
}

// Every task of the desktop that opens a data file, chosen with that file
// unreadable to its user, not a data file, or held by a journal another
// user left beside it, in a data folder named on the start: the task says
// which file it cannot open and why, opens no window that would do
// nothing, and the file is left as it was.
TEST(BrokenDataFiles, EachTaskSaysWhichFileItCannotOpenAndWhyAndLosesNothing) {
  const QString company = vytest::MakeSharedTestFolder(QStringLiteral("company"));
  QString keptPrint;
  {
    DesktopSession made{DesktopSession::AsTheHost{company}};
    ASSERT_TRUE(made.Started()) << made.Error().toStdString();
    QString right;
    MakeLog(kLog, &right);
    const PrintLogData print = PrintOfTheFirstColumn(kLog);
    ASSERT_EQ(print.columns.size(), 1U);
    keptPrint = QStringLiteral("%1|%2").arg(print.entryTaskId).arg(print.columns.front().fieldName);
  }
  ASSERT_TRUE(vysuite::RightsStore(company).GrantEveryRight(vytest::AccountNameOf(vytest::OrdinaryUser::First)));
  const QString entry = kLog + QStringLiteral(" Entry");
  const struct {
    const char* file;
    QStringList tasks;
    const char* notADataFile;  // what the tasks say of bytes that are no data file's
  } opened[] = {
      {"master.qzm",
       {"QZ Settings", "Correspondence Log", "Correspondence Log Entry Details", "Custom Log Setup", entry,
        "Standard Specification Section Setup"},
       "the file is not a data file"},
      {"document.qzd", {"QZ Settings", "Correspondence Log", "Correspondence Log Entry Details"},
       "the file is not a data file"},
      {"log.qzl", {"Custom Log Setup", entry}, "may be corrupt"},
      // A print says so before it asks where to print.
      {"log.qzl", {kLog + QStringLiteral(" Print")}, "the file is not a data file"},
      {"global.sdm", {"Custom Log Setup", entry}, "may be corrupt"},
      // A dictionary that cannot be opened lists no log, so no log's task.
      {"QZL.DCT", {"Custom Log Setup"}, "may be corrupt"},
  };
  const QString first = vytest::AccountNameOf(vytest::OrdinaryUser::First);
  const QString second = vytest::AccountNameOf(vytest::OrdinaryUser::Second);
  const Fault faults[] = {
      {"unreadable", false, Unreadable,
       [&](const char*) { return QStringLiteral("cannot be written by %1").arg(first); }},
      {"not a data file", false, Garbled, [](const char* notADataFile) { return QString::fromLatin1(notADataFile); }},
      {"held by another user's journal", true, ForeignJournal,
       [&](const char*) { return QStringLiteral("that %1 left").arg(second); }},
  };
  for (const Fault& fault : faults) {
    if (fault.needsASecondUser && !vytest::CanActAs(vytest::OrdinaryUser::Second)) {
      std::cerr << "skipped: a file " << fault.name << " needs two ordinary users: run as the superuser\n";
      continue;
    }
    for (const auto& c : opened) {
      SCOPED_TRACE(std::string(c.file) + " " + fault.name);
      const QString folder = vytest::MakeSharedTestFolder(QStringLiteral("broken company"));
      ASSERT_TRUE(CopyFolder(company, folder));
      ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, folder));
      // Sticky, as a shared company is kept: its rights store is then not
      // replaceable, and grants the rights it holds.
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
      const QString file = QDir(folder).filePath(QString::fromLatin1(c.file));
      ASSERT_TRUE(QFileInfo::exists(file));
      ASSERT_TRUE(fault.make(file));
      const QByteArray before = StateOf(file);
      EXPECT_TRUE(vytest::PassesAs(
          vytest::OrdinaryUser::First, "EachTaskSaysWhichFileItCannotOpenAndWhy",
          {{"folder", folder},
           {"tasks", c.tasks.join(u'|')},
           {"keptPrint", keptPrint},
           {"file", file},
           {"why", fault.why(c.notADataFile)}}));
      EXPECT_EQ(StateOf(file), before) << "the file and its journal are as they were";
    }
  }
}

// A member of a company's group who may read the log's data files but not
// write them (their owner keeps the others to reading): the log lists its
// entries to edit and add to in place, which nothing could keep, so it
// opens no window; it says which file and why, in a box of the desktop,
// and the files are left as they were.
TEST(SharedCompany, TheLogSaysWhichFileAMemberMayReadButNotWrite) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString company = vytest::MakeGroupFolder(QStringLiteral("read-only company"), 03775);
  ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "StartsTheDesktopOnTheCompany",
                               {{"folder", company}, {"umask", "002"}}));
  ASSERT_TRUE(vysuite::RightsStore(company).GrantEveryRight(vytest::AccountNameOf(vytest::OrdinaryUser::Second)));
  const QString master = QDir(company).filePath(QStringLiteral("master.qzm"));
  const QString document = QDir(company).filePath(QStringLiteral("document.qzd"));
  // Each file in turn the one the member may only read.
  const struct {
    const QString& readOnly;
    const QString& writable;
  } cases[] = {{master, document}, {document, master}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readOnly.toStdString());
    ASSERT_EQ(::chmod(QFile::encodeName(c.readOnly).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(c.writable).constData(), 0664), 0);
    const QByteArray before = StateOf(c.readOnly);
    EXPECT_TRUE(vytest::PassesAs(
        vytest::OrdinaryUser::Second, "EachTaskSaysWhichFileItCannotOpenAndWhy",
        {{"folder", company},
         {"tasks", QStringLiteral("Correspondence Log")},
         {"file", c.readOnly},
         {"why", QStringLiteral("write-protected|is owned by %1 and cannot be written by %2")
                     .arg(vytest::AccountNameOf(vytest::OrdinaryUser::First),
                          vytest::AccountNameOf(vytest::OrdinaryUser::Second))}}));
    EXPECT_EQ(StateOf(c.readOnly), before) << "the file is as it was";
  }
}

}  // namespace
