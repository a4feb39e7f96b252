// The task desktop: it lists the tasks of a task component, runs the chosen
// one in a frame of its own (by double click or Enter) and shows the
// preferred job in its status bar.

#include "host/taskdesktop.h"
#include "testsupport/testenv.h"
#include "win/module.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>

namespace {

QStringList TestComponent() {
  return {QDir(vytest::ComponentFolder()).filePath("vyhost_taskcomponent.so"),
          QDir(vytest::ComponentFolder()).filePath("Phrasebank.so")};
}

QList<QMainWindow*> TaskFrames() {
  QList<QMainWindow*> frames;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* frame = qobject_cast<QMainWindow*>(window); frame && frame->objectName() == "qzTaskFrame") frames << frame;
  }
  return frames;
}

TEST(TaskDesktopTest, ListsTasksAndRunsTheChosenOneInItsOwnFrame) {
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  EXPECT_EQ(desktop.GetWindowText(), "Corvell (QZ)");
  EXPECT_EQ(desktop.LoadTaskComponents(TestComponent()), 1);  // Phrasebank has no tasks
  ASSERT_EQ(desktop.TaskList()->count(), 1);
  EXPECT_EQ(desktop.TaskList()->item(0)->text(), "vyhost_taskcomponent: Test Task");
  desktop.ShowWindow(SW_SHOW);
  desktop.GetSafeHwnd()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(desktop.GetSafeHwnd()));
  desktop.TaskList()->setFocus();
  QTest::keyClick(desktop.TaskList(), Qt::Key_Return);
  const QList<QMainWindow*> frames = TaskFrames();
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames.first()->windowTitle(), "Test Task");
  for (QMainWindow* frame : frames) frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(TaskFrames().isEmpty());
}

TEST(TaskDesktopTest, StatusBarShowsTheLastJobUsed) {
  vyTaskDesktop desktop;
  ASSERT_TRUE(desktop.LoadFrame(1));
  QLabel* pane = desktop.GetStatusBar()->Pane(16261);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->toolTip(), "Last job used");
  EXPECT_EQ(desktop.PreferredJobText(), "None");
}

}  // namespace
