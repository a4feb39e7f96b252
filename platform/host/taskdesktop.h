// The host's task desktop: the main window that lists the tasks of the
// loaded task components and runs them (each task opens its own frame),
// with the "Last job used" item in its status bar.
//
// A task component exports
//   extern "C" const vyTaskEntry* vyGetTasks(int* count);
// and each entry's `run` opens the task's window.
#pragma once

#include "mfc/afxframe.h"
#include "win/windef.h"

#include <QStringList>
#include <vector>

class QListWidget;
class qzPreferredJobItem;

extern "C" {
struct vyTaskEntry {
  unsigned commandId;
  const char16_t* name;
  void (*run)();
};
using vyGetTasksFn = const vyTaskEntry* (*)(int* count);
}

class vyTaskDesktop : public CFrameWnd {
 public:
  vyTaskDesktop();
  ~vyTaskDesktop() override;

  // Loads the components (by path) and lists the tasks of those that have
  // some; answers the number of tasks found.
  int LoadTaskComponents(const QStringList& paths);
  // Extra lines shown under the tasks (what the host found).
  void ShowReport(const QStringList& lines);
  // Runs the task of a row of the list; false for a row without a task.
  bool RunTask(int row);
  QListWidget* TaskList() const { return tasks_; }
  const std::vector<vyTaskEntry>& Tasks() const { return entries_; }
  // Shows the preferred job again (after a job field changed it).
  void RefreshPreferredJob();
  QString PreferredJobText() const;

  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  int OnCreate(CREATESTRUCT* create) override;
  void PostNcDestroy() override {}  // the program owns the desktop

 private:
  QListWidget* tasks_ = nullptr;
  QListWidget* report_ = nullptr;
  qzPreferredJobItem* jobItem_ = nullptr;
  std::vector<vyTaskEntry> entries_;
  std::vector<HMODULE> modules_;
};
