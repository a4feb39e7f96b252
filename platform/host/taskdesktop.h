// The host's task desktop: the main window that lists the tasks of the
// loaded task components under the module they belong to and runs them
// (each task opens its own frame) for a user who holds their rights, with
// the component report in a pane of its own (hidden until the View menu
// shows it; the choice is kept), the menus File (open another data folder,
// quit) and Help (about), and the "Last job used" item in its status bar.
//
// A task component exports
//   extern "C" const vyTaskEntry* vyGetTasks(int* count);
// and each entry's `run` opens the task's window, or the desktop shows the
// entry's control in a frame of its own (vyControlTaskFrame).  A component whose tasks
// change while the program runs (custom logs) exports instead, or besides,
//   extern "C" int vyListTasks(vyTaskSink add, void* context);
// which calls `add` once a task and answers how many it listed; those tasks
// are listed anew whenever the suite's event channel says a task list
// changed ("TaskInfo.Changed..."), and a moment later while a lister answers
// vyListTasksAgain (until it answers a number).  A listed task that names an exported
// entry is run by building its task object (its command id and name) and
// calling that entry with it; the desktop keeps the task object until the
// task has ended.
//
// Before it runs any task the desktop asks the suite's security whether
// the user holds the task's rights (taskrights.h); a user who does not is
// told so and the task does not run.
#pragma once

#include "host/componentcatalog.h"
#include "host/vytaskentry.h"
#include "mfc/afxframe.h"
#include "win/windef.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ComponentReportTable;
class QAction;
class QDockWidget;
class QLabel;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class qzPreferredJobItem;

// What the About box and the empty task list tell of this run.
struct HostRunInfo {
  QString version;          // the host's version ("20.3.1.49")
  QString dataFolder;       // the data folder in use
  QString componentFolder;  // where the components were looked for
};

class vyTaskDesktop : public CFrameWnd {
 public:
  // Starts the host anew on a data folder that passed the checks; false when
  // it could not be started.
  using FolderOpener = std::function<bool(const QString& folder)>;

  // The group the tasks are listed under: the module the components make up.
  static QString ModuleName();
  // The host setting (under vyHostServices::SettingsKey) that keeps whether
  // the component report is shown.
  static QString ComponentReportSetting();

  vyTaskDesktop();
  ~vyTaskDesktop() override;

  // Loads the components (by path) and lists the tasks of those that have
  // some; answers the number of tasks found.
  int LoadTaskComponents(const QStringList& paths);
  // The component report pane.
  void ShowComponents(const QList<ComponentInfo>& components);
  void ShowRunInfo(const HostRunInfo& info);
  void SetFolderOpener(FolderOpener opener) { folderOpener_ = std::move(opener); }

  // Runs a listed task (by its index among Tasks()) when the user holds its
  // rights, else says why not; false when it did not run.  `chosenWith` is
  // the key that chose it, if one did, pressed at `pressedAt`: pressed
  // again at once, it starts nothing more and answers nothing
  // (mfc/keysahead.h).
  bool RunTask(int index, Qt::Key chosenWith = Qt::Key_unknown, DWORD pressedAt = 0);
  // Opens a data folder in place of this one: a folder that cannot be a data
  // folder is refused with a message box saying why; otherwise the windows
  // are closed (each may refuse) and the host started anew on it.
  bool OpenDataFolder(const QString& folder);
  // Closes every window, the desktop last, and ends the program; each task
  // window first asks what its own Close asks, and one that refuses keeps
  // every window open (windowsending.h).  False when the program runs on.
  bool Quit();

  // The task list: the module's group, and a row for each task in it.
  QTreeWidget* TaskList() const { return tasks_; }
  // The row of a task, and the index of the task of a caption (-1: none).
  QTreeWidgetItem* TaskItem(int index) const;
  int FindTask(const QString& caption) const;
  QString TaskCaption(int index) const;
  // The line shown in place of the task list when no component offers tasks.
  QLabel* EmptyTaskListLabel() const { return emptyTasks_; }
  ComponentReportTable* ComponentTable() const { return componentTable_; }
  QDockWidget* ComponentPane() const { return componentPane_; }
  QString AboutText() const;
  const std::vector<vyTaskEntry>& Tasks() const { return entries_; }
  // The rights the task is secured by (taskrights.h).
  QStringList TaskRights(int index) const;
  // The task objects of the listed tasks started and not yet ended.
  std::vector<vyTask*> RunningTasks() const;
  // Shows the preferred job again (after a job field changed it).
  void RefreshPreferredJob();
  QString PreferredJobText() const;
  // Lists again the tasks of the components that list their own (after
  // the event channel said a task list changed).
  void RelistTasks();

  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  int OnCreate(CREATESTRUCT* create) override;
  void PostNcDestroy() override {}  // the program owns the desktop

 private:
  // Ends the task windows and then the program; false when one refused.
  bool EndProgram();
  void CreateMenus();
  void ChooseDataFolder();
  void ShowAbout();
  void ShowTasksOrEmptyState();
  void CreateTaskList(QWidget* parent);
  void CreateComponentPane();
  bool Runs(int index) const;
  bool MayRun(int index);
  void RunAllowed(int index);
  void TakeTheKeysBack();

  QStackedWidget* taskArea_ = nullptr;
  QTreeWidget* tasks_ = nullptr;
  QTreeWidgetItem* moduleItem_ = nullptr;
  QLabel* emptyTasks_ = nullptr;
  QDockWidget* componentPane_ = nullptr;
  ComponentReportTable* componentTable_ = nullptr;
  qzPreferredJobItem* jobItem_ = nullptr;
  QTimer* relistSoon_ = nullptr;  // while a lister answered vyListTasksAgain
  HostRunInfo runInfo_;
  FolderOpener folderOpener_;
  struct Lister {
    QString component;
    vyListTasksFn list;
    HMODULE module;
  };
  // How a listed task runs: its exported entry, called with a task object.
  struct ListedRun {
    QString taskName;
    vyWindowTaskFn window = nullptr;
    vyPlainTaskFn plain = nullptr;
    HMODULE module = nullptr;
    QString securityId;
  };
  void RunListed(unsigned commandId, ListedRun run);
  struct Row {
    QString component;
    vyTaskEntry entry;
  };
  void ShowRows();
  // A row that no key or click runs is shown greyed (a line of information).
  void AddTaskRow(const QString& caption, bool runs = true);
  // The index of the task of a row of the list; -1 for the group.
  int IndexOf(QTreeWidgetItem* item) const;

  std::vector<vyTaskEntry> entries_;
  std::vector<ListedRun> listedRuns_;  // per row of entries_; empty for a fixed task
  std::vector<std::unique_ptr<vyTask>> startedTasks_;
  std::vector<Row> fixedRows_;
  std::vector<Lister> listers_;
  std::vector<QString> listedNames_;  // names of the listed tasks (their entries point into them)
  std::vector<HMODULE> modules_;
  int listener_ = 0;
};
