// The task desktop: it lists the tasks of a task component under the
// module, runs the chosen one in a frame of its own (by double click or
// Enter) for a user who holds its rights and tells one who does not why it
// does not run, says what to do when no component offers tasks, has its
// File, View and Help menus, reports the components in a table of its own
// pane (hidden until shown, the choice kept), and shows the preferred job
// in its status bar.

#include "host/componenttable.h"
#include "host/taskdesktop.h"
#include "mfc/vygetapp.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/suitestore.h"
#include "vycommon/rightsfile.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Pairs a component that offers one task with one that offers none, so loading this list must
// answer 1: the count is of tasks, not of components.
QStringList TestComponent() {
  return {QDir(vytest::ComponentFolder()).filePath("vyhost_taskcomponent.so"),
          QDir(vytest::ComponentFolder()).filePath("Phrasebank.so")};
}

// The desktop's own window is a QMainWindow too, so the object name is what tells a task frame
// from it. Visibility is not checked: a frame that was closed but not yet deleted is still listed,
// which is why the tests flush the deferred deletes before they expect an empty list.
QList<QMainWindow*> TaskFrames() {
  QList<QMainWindow*> frames;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* frame = qobject_cast<QMainWindow*>(window); frame && frame->objectName() == "qzTaskFrame") frames << frame;
  }
  return frames;
}

// The text of the next message box, which is closed as it shows, whatever
// the program handles before it opens.
class MessageBoxWatch : public QObject {
 public:
  // A filter on the application sees the events of its widgets before they do. The watch has to
  // exist before the step that opens the box, since a modal box would otherwise hold the test in
  // its own event loop with nobody to close it.
  MessageBoxWatch() { qApp->installEventFilter(this); }
  ~MessageBoxWatch() override { qApp->removeEventFilter(this); }
  const QString& Title() const { return title_; }
  const QString& Text() const { return text_; }
  const QString& Details() const { return details_; }

 protected:
  // Takes the texts at the first Show event and answers false, so the box still handles the event
  // itself. Later boxes are neither recorded nor closed, so a test that expects several boxes
  // needs a new watch for each.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show && !seen_) {
      seen_ = true;
      title_ = box->windowTitle();
      text_ = box->text();
      details_ = box->informativeText();
      // Queued, because the Show event arrives while the box is still opening: the close then runs
      // from the event loop the box waits in, and ends that wait.
      QMetaObject::invokeMethod(box, &QWidget::close, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool seen_ = false;
  QString title_;
  QString text_;
  QString details_;
};

// Reads the run counter that lives in the component itself. It is the counter RunTestTask raises
// only while the desktop holds the same library loaded, so call this after LoadTaskComponents.
// Answers -1 when the function cannot be found, which no real count can equal.
int TestTaskRuns() {
  using Runs = int (*)();
  HMODULE component = LoadLibraryW(QDir(vytest::ComponentFolder()).filePath("vyhost_taskcomponent.so"));
  const auto runs = reinterpret_cast<Runs>(GetProcAddress(component, "vyTestTaskRuns"));
  // The call has to come before FreeLibrary, as the function's code belongs to the library.
  const int count = runs ? runs() : -1;
  FreeLibrary(component);
  return count;
}

// Texts are compared whole, mnemonic mark included: "&View" matches, "View" does not. Answers null
// when no menu holds such an action, and menu bar entries without a menu of their own are passed
// over.
QAction* MenuAction(QMainWindow* window, const QString& menuTitle, const QString& actionText) {
  for (QAction* menu : window->menuBar()->actions()) {
    if (menu->text() != menuTitle || !menu->menu()) continue;
    for (QAction* action : menu->menu()->actions()) {
      if (action->text() == actionText) return action;
    }
  }
  return nullptr;
}

// Sample values that the desktop only has to display: the About test looks for the version and the
// data folder, the empty list test for the component folder. The rights are read elsewhere, from
// the rights store in the fixture's Folder().
const HostRunInfo kRunInfo{QStringLiteral("20.3.1.49"), QStringLiteral("/srv/qz/company"),
                           QStringLiteral("/opt/qz/components")};

// Over a data folder whose rights store gives the user every right.
class TaskDesktopTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    // Dropped before the frame loads, so that nothing an earlier test left under this key shapes
    // the desktop of this one.
    RegDeleteTree(HKEY_CURRENT_USER, vyHostServices::SettingsKey());
    ASSERT_TRUE(desktop_.LoadFrame(1));
    desktop_.ShowRunInfo(kRunInfo);
  }
  void TearDown() override {
    // deleteLater alone would leave the frames until an event loop runs. Sending the deferred
    // deletes at once keeps them out of the next test's TaskFrames(), and has them gone before the
    // base class tears down its part.
    for (QMainWindow* frame : TaskFrames()) frame->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SuiteTest::TearDown();
  }
  QMainWindow* Window() const { return desktop_.MainWindow(); }
  // Key clicks that rely on a shortcut or on focus need an active window, and activation may come
  // some time after it is asked for, hence the wait.
  void ShowActive() {
    desktop_.ShowWindow(SW_SHOW);
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  }

  vyTaskDesktop desktop_;
};

TEST_F(TaskDesktopTest, ListsTasksUnderTheModuleAndRunsTheChosenOneInItsOwnFrame) {
  EXPECT_EQ(desktop_.GetWindowText(), "Corvell (QZ)");
  EXPECT_EQ(desktop_.LoadTaskComponents(TestComponent()), 1);  // Phrasebank has no tasks
  QTreeWidget* list = desktop_.TaskList();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTreeWidgetItem* module = list->topLevelItem(0);
  EXPECT_EQ(module->text(0), "Corvell");
  EXPECT_TRUE(module->isExpanded());
  ASSERT_EQ(module->childCount(), 1);
  EXPECT_EQ(module->child(0)->text(0), "Test Task");  // as the component names it, without the component
  // The answer is the task's index, which RunTask and TaskRights take. It is 0 here because the
  // component's table has a single entry.
  EXPECT_EQ(desktop_.FindTask("Test Task"), 0);
  // Loading has already made the first task current, so the Return key below runs it without any
  // selection by the test.
  EXPECT_EQ(list->currentItem(), module->child(0));
  ShowActive();
  EXPECT_TRUE(desktop_.TaskList()->isVisible());
  EXPECT_FALSE(desktop_.EmptyTaskListLabel()->isVisible());
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  const QList<QMainWindow*> frames = TaskFrames();
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames.first()->windowTitle(), "Test Task");
  for (QMainWindow* frame : frames) frame->close();
  // A closed frame is deleted later, so without this it would still be found by TaskFrames().
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(TaskFrames().isEmpty());
}

TEST_F(TaskDesktopTest, WithoutTasksSaysWhyAndWhatToDo) {
  EXPECT_EQ(desktop_.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("Phrasebank.so")}), 0);
  desktop_.GetSafeHwnd()->resize(900, 520);
  ShowActive();
  QLabel* empty = desktop_.EmptyTaskListLabel();
  EXPECT_TRUE(empty->isVisible());
  EXPECT_FALSE(desktop_.TaskList()->isVisible());
  EXPECT_TRUE(empty->text().startsWith("No component here offers tasks.")) << empty->text().toStdString();
  // This is the folder given to ShowRunInfo, not the one the component was loaded from, so the
  // label must take it from the run's information.
  EXPECT_TRUE(empty->text().contains("/opt/qz/components")) << empty->text().toStdString();
  EXPECT_TRUE(empty->text().contains("--components")) << empty->text().toStdString();
  EXPECT_TRUE(vytest::SaveScreenshot(Window(), "taskdesktop-empty.png"));
}

TEST_F(TaskDesktopTest, MenusHaveTheirShortcuts) {
  const struct {
    const char* menu;
    const char* action;
    QKeySequence shortcut;
  } expected[] = {
      {"&File", "&Open Data Folder...", QKeySequence("Ctrl+O")},
      {"&File", "&Quit", QKeySequence("Ctrl+Q")},
      {"&View", "Component Report", QKeySequence()},
      {"&Help", "&About Corvell (QZ)", QKeySequence(Qt::Key_F1)},
  };
  // An empty key sequence in the table is checked like the others: Component Report must have no
  // shortcut at all.
  for (const auto& item : expected) {
    QAction* action = MenuAction(Window(), item.menu, item.action);
    ASSERT_NE(action, nullptr) << item.menu << " " << item.action;
    EXPECT_EQ(action->shortcut(), item.shortcut) << item.action;
  }
}

TEST_F(TaskDesktopTest, F1ShowsTheVersionAndTheDataFolderInUse) {
  ShowActive();
  // Made before the key is pressed, as the About box opens during the key click.
  MessageBoxWatch about;
  QTest::keyClick(Window(), Qt::Key_F1);
  EXPECT_EQ(about.Title(), "About Corvell (QZ)");
  EXPECT_TRUE(about.Text().contains("version 20.3.1.49")) << about.Text().toStdString();
  EXPECT_TRUE(about.Text().contains("Data folder in use: /srv/qz/company")) << about.Text().toStdString();
}

TEST_F(TaskDesktopTest, CtrlQClosesEveryWindow) {
  desktop_.LoadTaskComponents(TestComponent());
  ShowActive();
  ASSERT_TRUE(desktop_.RunTask(0));
  ASSERT_EQ(TaskFrames().size(), 1);
  // The task's frame may have taken the activation when it opened. The shortcut belongs to the
  // desktop's window, so that one must be active again before Ctrl+Q is sent.
  Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Window()->isVisible());
  EXPECT_TRUE(TaskFrames().isEmpty());
}

// The report is fed by hand, so each state is reached without a real component. A class gets one
// row, and a component that could not be loaded gets one row for itself: three classes of the
// first and one row for the second make the four rows expected.
TEST_F(TaskDesktopTest, ComponentReportIsATableWhereARegisteredOnlyClassIsNoFailure) {
  ComponentInfo business;
  business.name = "Alterwise";
  business.path = "/opt/qz/components/Alterwise.so";
  business.fileVersion = "20.3.1.49";
  business.loaded = true;
  ComClassInfo made{GUID_NULL, "Brackwater.Alterwise.ChangeEvent.1", "Brackwater.Alterwise.ChangeEvent",
                    "ChangeEvent Class", S_OK};
  ComClassInfo registeredOnly{GUID_NULL, "Brackwater.Alterwise.ChangeEventBookmark.1", {}, "ChangeEventBookmark Class",
                              CLASS_E_CLASSNOTAVAILABLE};
  ComClassInfo broken{GUID_NULL, "Brackwater.Alterwise.Broken.1", {}, "Broken Class", E_NOINTERFACE};
  business.classes = {made, registeredOnly, broken};
  ComponentInfo missing;
  missing.name = "Tallykit";
  missing.loadError = "undefined symbol: qzTallyStart";
  desktop_.ShowComponents({business, missing});

  ComponentReportTable* table = desktop_.ComponentTable();
  ASSERT_EQ(table->columnCount(), 5);
  QStringList headers;
  for (int column = 0; column < table->columnCount(); ++column) headers << table->horizontalHeaderItem(column)->text();
  EXPECT_EQ(headers, QStringList({"Component", "Version", "Class", "ProgID", "State"}));
  ASSERT_EQ(table->rowCount(), 4);
  const auto text = [table](int row, int column) { return table->item(row, column)->text(); };
  EXPECT_EQ(text(0, ComponentReportTable::kComponentColumn), "Alterwise");
  EXPECT_EQ(text(0, ComponentReportTable::kVersionColumn), "20.3.1.49");
  EXPECT_EQ(text(0, ComponentReportTable::kClassColumn), "ChangeEvent Class");
  EXPECT_EQ(text(0, ComponentReportTable::kProgIdColumn), "Brackwater.Alterwise.ChangeEvent.1");
  EXPECT_EQ(text(0, ComponentReportTable::kStateColumn), "create ok");
  EXPECT_EQ(text(1, ComponentReportTable::kStateColumn), "registered without a class object");
  // The number is the HRESULT in hexadecimal: E_NOINTERFACE is 0x80004002.
  // CLASS_E_CLASSNOTAVAILABLE in the row above has words of its own instead, as it counts as a
  // state and not as a failure.
  EXPECT_EQ(text(2, ComponentReportTable::kStateColumn), "create failed (0x80004002)");
  EXPECT_EQ(text(3, ComponentReportTable::kComponentColumn), "Tallykit");
  EXPECT_EQ(text(3, ComponentReportTable::kStateColumn), "cannot be loaded: undefined symbol: qzTallyStart");
  // Only failures are marked.
  const QBrush plain = table->item(0, ComponentReportTable::kStateColumn)->foreground();
  // The row that succeeded serves as the reference, so the test depends on failures looking
  // different and not on a particular colour.
  EXPECT_EQ(table->item(1, ComponentReportTable::kStateColumn)->foreground(), plain);
  EXPECT_NE(table->item(2, ComponentReportTable::kStateColumn)->foreground(), plain);
  EXPECT_NE(table->item(3, ComponentReportTable::kStateColumn)->foreground(), plain);

  // The table is in a pane of its own, which the View menu shows and hides.
  desktop_.LoadTaskComponents(TestComponent());
  desktop_.GetSafeHwnd()->resize(960, 560);
  ShowActive();
  EXPECT_EQ(desktop_.ComponentPane()->widget(), table);
  MenuAction(Window(), "&View", "Component Report")->trigger();
  EXPECT_TRUE(table->isVisible());
  EXPECT_TRUE(vytest::SaveScreenshot(Window(), "taskdesktop.png"));
  MenuAction(Window(), "&View", "Component Report")->trigger();
  EXPECT_FALSE(table->isVisible());
}

// Each run of the host is a desktop of its own; the choice outlives it.
TEST_F(TaskDesktopTest, TheComponentReportIsHiddenUntilShownAndTheChoiceIsKept) {
  // Each call builds and destroys a desktop of its own, so the pane's state can pass from one to
  // the next only through what was stored.
  const auto run = [](const std::function<void(vyTaskDesktop&)>& use) {
    vyTaskDesktop desktop;
    ASSERT_TRUE(desktop.LoadFrame(1));
    desktop.ShowWindow(SW_SHOW);
    use(desktop);
    // Closing the window hides the pane along with it, yet that must not be stored as the user's
    // choice: the second run still expects the pane to be visible.
    desktop.MainWindow()->close();  // the program ends
  };
  run([](vyTaskDesktop& first) {
    EXPECT_FALSE(first.ComponentPane()->isVisible());
    QAction* toggle = MenuAction(first.MainWindow(), "&View", "Component Report");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
  });
  run([](vyTaskDesktop& second) {
    EXPECT_TRUE(second.ComponentPane()->isVisible());
    // Closing the pane itself is a choice, just as the menu action is, and the third run must find
    // it hidden.
    second.ComponentPane()->close();  // its own close button
  });
  run([](vyTaskDesktop& third) { EXPECT_FALSE(third.ComponentPane()->isVisible()); });
}

// Takes every right from the user, so that the user holds only what is
// granted by name; false when the store cannot be written.
bool TakeEveryRight(const QString& folder) {
  // The key is set to false and not removed. Rights granted or denied by name stay as they are, so
  // a caller that wants the user to hold nothing has to remove those itself.
  return vysuite::WriteSettingsFile(folder, vysuite::RightsStore(folder).FilePath(), [](QSettings& store) {
    store.setValue(vyioRights::EveryRightKey(vysuite::CurrentUserName()), false);
  });
}

// The refusal says how the user came to lack the right: a right the rights
// store denies is said to be denied there; one never granted is one an
// administrator gives.
TEST_F(TaskDesktopTest, ATaskRunsOnlyForAUserWhoHoldsItsRightAndTheOthersAreToldWhy) {
  desktop_.LoadTaskComponents(TestComponent());
  // The right is made from the number in the component's task table: 4001 gives "QZ:4001".
  EXPECT_EQ(desktop_.TaskRights(0), QStringList{"QZ:4001"});
  const vysuite::RightsStore store(Folder());
  const QString user = vysuite::CurrentUserName();
  // The order matters, as both cases change the same store. The first adds a denial over the
  // user's every right; the second removes that denial and then takes every right away, which
  // leaves a user who was neither denied nor granted anything.
  const struct {
    const char* name;
    std::function<bool()> take;
    QStringList said;
  } lacking[] = {
      {"denied",
       [&] { return store.Deny(user, "XS_TASK", "QZ:4001"); },
       {QStringLiteral("The right \"QZ:4001\" (XS_TASK) is denied to user \"%1\" in the data folder \"%2\"")
            .arg(user, Folder()),
        QStringLiteral("its rights store, %1, lists it under XS_TASK\\denied for that user.").arg(store.FilePath())}},
      {"never granted",
       [&] { return store.Remove("XS_TASK", "QZ:4001") && TakeEveryRight(Folder()); },
       {QStringLiteral("User \"%1\" does not hold the right \"QZ:4001\" (XS_TASK) in the data folder \"%2\".")
            .arg(user, Folder()),
        QStringLiteral("An administrator gives it in that folder's rights store, vyrights.ini.")}},
  };
  ShowActive();
  // The counter runs on through the whole process, so the test compares with this starting value
  // and not with zero.
  const int runs = TestTaskRuns();
  for (const auto& lack : lacking) {
    SCOPED_TRACE(lack.name);
    ASSERT_TRUE(lack.take());
    // One for each case, since a watch records only the first box it sees.
    MessageBoxWatch denial;
    EXPECT_FALSE(desktop_.RunTask(0));
    EXPECT_EQ(denial.Title(), "Cannot Open Test Task");
    EXPECT_EQ(denial.Text(), "You do not have security to run Test Task. Contact your system administrator.");
    for (const QString& said : lack.said)
      EXPECT_TRUE(denial.Details().contains(said)) << denial.Details().toStdString();
  }
  EXPECT_EQ(TestTaskRuns(), runs);
  EXPECT_TRUE(TaskFrames().isEmpty());

  // Given the right, the same user runs it.
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Grant(vysuite::CurrentUserName(), "XS_TASK", "QZ:4001"));
  // The last case left the user without every right, so this run succeeds by the named grant
  // alone.
  EXPECT_TRUE(desktop_.RunTask(0));
  EXPECT_EQ(TestTaskRuns(), runs + 1);
}

TEST_F(TaskDesktopTest, ATaskNamingASecurityIdOfItsOwnNeedsThatRightToo) {
  desktop_.LoadTaskComponents({QDir(vytest::ComponentFolder()).filePath("vyhost_framecomponent.so")});
  const int entry = desktop_.FindTask("Sample Entry");
  const int setup = desktop_.FindTask("Sample Setup");
  // The entry needs two rights, the one from its number and the id it names; the setup task names
  // none and needs only the first kind.
  EXPECT_EQ(desktop_.TaskRights(entry), (QStringList{"QZ:3601", "CL0001"}));
  EXPECT_EQ(desktop_.TaskRights(setup), QStringList{"QZ:3602"});
  // Only the second right is denied. The user still holds "QZ:3601" through every right, so the
  // refusal shows that one missing right is enough, and its details must name that one.
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Deny(vysuite::CurrentUserName(), "XS_TASK", "CL0001"));
  ShowActive();
  MessageBoxWatch denial;
  EXPECT_FALSE(desktop_.RunTask(entry));
  EXPECT_EQ(denial.Title(), "Cannot Open Sample Entry");
  EXPECT_TRUE(denial.Details().contains("\"CL0001\"")) << denial.Details().toStdString();
  EXPECT_TRUE(desktop_.RunningTasks().empty());
}

TEST_F(TaskDesktopTest, InAFolderWithoutARightsStoreNoTaskRunsAndTheUserIsToldWhy) {
  const QString bare = vytest::MakeTestFolder("no rights store");
  // The desktop was loaded over the fixture's folder and the data folder changes afterwards, so
  // the refusal below depends on the rights being looked up in the folder in use when the task is
  // run.
  vyPath::SetDataFolder(bare);
  desktop_.LoadTaskComponents(TestComponent());
  ShowActive();
  const int runs = TestTaskRuns();
  MessageBoxWatch denial;
  EXPECT_FALSE(desktop_.RunTask(0));
  EXPECT_EQ(denial.Title(), "Cannot Open Test Task");
  EXPECT_TRUE(denial.Details().contains("has no rights store")) << denial.Details().toStdString();
  EXPECT_EQ(TestTaskRuns(), runs);
}

TEST_F(TaskDesktopTest, StatusBarShowsTheLastJobUsedWithItsCaption) {
  QLabel* pane = desktop_.GetStatusBar()->Pane(16261);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->toolTip(), "Last job used");
  EXPECT_EQ(desktop_.PreferredJobText(), "None");
  QStringList captions;
  // The caption is a label apart from the pane that holds the job, so it is searched for among all
  // labels of the status bar.
  for (QLabel* label : Window()->statusBar()->findChildren<QLabel*>()) captions << label->text();
  EXPECT_TRUE(captions.contains("Last job used:")) << captions.join('|').toStdString();
}

TEST_F(TaskDesktopTest, OpeningAFolderThatCannotBeADataFolderSaysWhyAndKeepsThisRun) {
  QStringList opened;
  // Stands in for the step that opens the chosen folder: it only notes the folder and reports
  // success. The list then shows whether the desktop got as far as opening anything.
  desktop_.SetFolderOpener([&opened](const QString& folder) {
    opened << folder;
    return true;
  });
  const QString foreign = vytest::MakeTestFolder("photos");
  // The file stays empty, so its name is all there is to tell that it is not a data file.
  QFile photo(QDir(foreign).filePath("beach.jpg"));
  ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
  photo.close();
  ShowActive();
  MessageBoxWatch refusal;
  EXPECT_FALSE(desktop_.OpenDataFolder(foreign));
  EXPECT_EQ(refusal.Title(), "Open Data Folder");
  EXPECT_TRUE(refusal.Text().contains("holds files that are not data files (beach.jpg)")) << refusal.Text().toStdString();
  // The folder is refused before the opener is called, and this run's window stays open.
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(Window()->isVisible());

  const QString empty = vytest::MakeTestFolder("next company");
  // An empty folder is accepted. Once the opener has answered true, the desktop closes its own
  // window, as the opened folder takes over from this run.
  EXPECT_TRUE(desktop_.OpenDataFolder(empty));
  EXPECT_EQ(opened, QStringList{empty});
  EXPECT_FALSE(Window()->isVisible());
}

}  // namespace
