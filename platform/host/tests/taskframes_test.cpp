// Listed tasks run through a component's exported entries: the desktop
// builds the task object and the entry opens a framed task window from the
// component's own resources.  The frame takes its title, window id and
// minimum size from its dialog, asks the dialog before it closes, keeps its
// size and place per window id, and opens inside a new task frame (and is
// registered with the task-window lookup) only with the "Framed" strategy.

#include "host/taskdesktop.h"
#include "mfc/vygetapp.h"
#include "platform/suite/tests/suitetest.h"
#include "mfc/vytask.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

namespace {

constexpr UINT kNameEdit = 1001;
constexpr UINT kNotesEdit = 1002;

QString FrameComponent() { return QDir(vytest::ComponentFolder()).filePath("vyhost_framecomponent.so"); }

// The visible top-level task windows titled so.
QList<QWidget*> WindowsTitled(const QString& title) {
  QList<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowTitle() == title) found << window;
  }
  return found;
}

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void SetStrategy(const char* strategy) {
  RegDeleteTree(HKEY_CURRENT_USER, vyHostServices::SettingsKey());
  if (!strategy) return;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, vyHostServices::SettingsKey(), &key), ERROR_SUCCESS);
  RegSetValueEx(key, "WindowStrategy", QString::fromLatin1(strategy));
  RegCloseKey(key);
}

// Over a data folder whose rights store gives the user every right.
class TaskFramesTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Window State"));
    SetStrategy(nullptr);
    ASSERT_TRUE(desktop_.LoadFrame(1));
    ASSERT_EQ(desktop_.LoadTaskComponents({FrameComponent()}), 4);
  }
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window != desktop_.GetSafeHwnd() && !window->parentWidget()) window->deleteLater();
    }
    FlushDeletes();
    SetStrategy(nullptr);
    SuiteTest::TearDown();
  }
  int Row(const QString& caption) const { return desktop_.FindTask(caption); }
  // Runs a listed task and answers its one window titled "Sample Entry".
  QWidget* OpenSample(const QString& caption = QStringLiteral("Sample Entry")) {
    const HMODULE before = AfxGetResourceHandle();
    EXPECT_TRUE(desktop_.RunTask(Row(caption)));
    EXPECT_EQ(AfxGetResourceHandle(), before);  // the entry restored it
    const QList<QWidget*> windows = WindowsTitled("Sample Entry");
    return windows.size() == 1 ? windows.first() : nullptr;
  }
  static CWnd* Control(QWidget* frame, UINT id) { return CWnd::FromHandle(frame)->GetDlgItem(id); }

  vyTaskDesktop desktop_;
};

TEST_F(TaskFramesTest, AListedEntryOpensItsTaskWindowFromTheComponentsResources) {
  QWidget* frame = OpenSample();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isWindow());
  const std::vector<vyTask*> running = desktop_.RunningTasks();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0]->ID(), 3601);
  EXPECT_EQ(running[0]->Name(), "Sample");
  // The frame is sized around its dialog (200 x 80) but not below the
  // dialog's minimum of 220 x 100 dialog units.
  EXPECT_EQ(frame->minimumSize(), QSize(vyDialogUnitsX(220), vyDialogUnitsY(100)));
  EXPECT_EQ(frame->size(), QSize(vyDialogUnitsX(220), vyDialogUnitsY(100)));
  // The dialog fills the frame, and the focus goes to its first control.
  CWnd* name = Control(frame, kNameEdit);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetParent()->GetSafeHwnd()->size(), frame->size());
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QCoreApplication::processEvents();
  EXPECT_TRUE(name->GetSafeHwnd()->hasFocus());
  EXPECT_GE(name->GetParent()->GetSafeHwnd()->property("activations").toInt(), 1);  // the frame told its dialog
  frame->resize(vyDialogUnitsX(300), vyDialogUnitsY(160));
  EXPECT_EQ(name->GetParent()->GetSafeHwnd()->size(), frame->size());
  static_cast<QLineEdit*>(name->GetSafeHwnd())->setText("Pour slab 3");
  EXPECT_TRUE(vytest::SaveScreenshot(frame, "sample-task-frame.png"));
}

TEST_F(TaskFramesTest, ClosingAsksTheDialogFirstAndEndsTheTask) {
  QWidget* frame = OpenSample();
  ASSERT_NE(frame, nullptr);
  auto* notes = static_cast<QLineEdit*>(Control(frame, kNotesEdit)->GetSafeHwnd());
  notes->setText("keep");
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const std::vector<Way> ways = {
      {"system menu", [frame] { CWnd::FromHandle(frame)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"close box", [frame] { frame->close(); }},
      {"own button", [frame] { QTest::mouseClick(Control(frame, IDOK)->GetSafeHwnd(), Qt::LeftButton); }},
  };
  for (const Way& way : ways) {
    way.close();
    FlushDeletes();
    EXPECT_EQ(WindowsTitled("Sample Entry").size(), 1) << way.name;
  }
  EXPECT_EQ(desktop_.RunningTasks().size(), 1u);
  // Escape does not close a modeless task window.
  QTest::keyClick(notes, Qt::Key_Escape);
  EXPECT_EQ(WindowsTitled("Sample Entry").size(), 1);

  notes->setText("done");
  CWnd::FromHandle(frame)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  FlushDeletes();
  EXPECT_TRUE(WindowsTitled("Sample Entry").isEmpty());
  EXPECT_TRUE(desktop_.RunningTasks().empty());  // the dialog ended its task as it went
}

TEST_F(TaskFramesTest, AFrameKeepsItsSizeAndPlaceUnderItsWindowId) {
  QWidget* frame = OpenSample();
  ASSERT_NE(frame, nullptr);
  frame->setGeometry(40, 50, vyDialogUnitsX(320), vyDialogUnitsY(170));
  CWnd::FromHandle(frame)->SendMessage(WM_CLOSE, 0, 0);
  FlushDeletes();
  EXPECT_TRUE(RegGetNumber(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + "\\Window State\\SampleDlg", "Width"));

  QWidget* again = OpenSample();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->size(), QSize(vyDialogUnitsX(320), vyDialogUnitsY(170)));
  CWnd::FromHandle(again)->SendMessage(WM_CLOSE, 0, 0);
  FlushDeletes();
}

TEST_F(TaskFramesTest, OnlyTheFramedStrategyOpensTheSetupInARegisteredTaskFrame) {
  for (const char* strategy : {"Framed", "Desktop"}) {
    SetStrategy(strategy);
    ASSERT_TRUE(desktop_.RunTask(Row("Sample Setup")));
    const QList<QWidget*> frames = WindowsTitled("Sample Entry");
    vyTask* task = desktop_.RunningTasks().back();
    const bool framed = std::string(strategy) == "Framed";
    if (framed) {
      EXPECT_TRUE(frames.isEmpty());  // it is the task frame's content, not a window of its own
      HWND child = TaskWindowLookup::Instance()->FrameWindowOf(task);
      HWND top = TaskWindowLookup::Instance()->TaskFrameWindowOf(task);
      ASSERT_NE(child, nullptr);
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(top->objectName(), "qzTaskFrame");
      EXPECT_EQ(child->window(), top);
      EXPECT_EQ(child->windowTitle(), "Sample Entry");
      top->close();  // the task frame asks its content first
      FlushDeletes();
      EXPECT_TRUE(task->Ended());
    } else {
      ASSERT_EQ(frames.size(), 1);
      EXPECT_EQ(TaskWindowLookup::Instance()->FrameWindowOf(task), nullptr);
      frames.first()->close();
    }
    FlushDeletes();
  }
}

TEST_F(TaskFramesTest, APrintEntryGetsTheTaskAndABrokenWindowOpensNothing) {
  using Runs = int (*)();
  HMODULE component = LoadLibraryW(FrameComponent());
  auto runs = reinterpret_cast<Runs>(GetProcAddress(component, "vySamplePrintRuns"));
  FreeLibrary(component);  // the desktop keeps it loaded
  ASSERT_NE(runs, nullptr);
  const int before = runs();
  ASSERT_TRUE(desktop_.RunTask(Row("Sample Print")));
  EXPECT_EQ(runs(), before + 1);
  EXPECT_TRUE(desktop_.RunningTasks().empty());  // it ended in its run

  const int windows = static_cast<int>(QApplication::topLevelWidgets().size());
  ASSERT_TRUE(desktop_.RunTask(Row("Broken Entry")));
  FlushDeletes();
  EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windows);
  EXPECT_TRUE(desktop_.RunningTasks().empty());
}

}  // namespace
