/*
 * Builds the host's main window and runs the tasks that component libraries offer.
 * LoadTaskComponents collects fixed tasks and listers; ShowRows turns both into tree rows and into
 * entries_ and listedRuns_, and one index names the same task in all three. A run goes from
 * RunTask through the rights check in MayRun to RunAllowed, which picks how the task is started.
 * The event channel and a timer can rebuild the rows at a later time, so an index holds only until
 * the next ShowRows. OnCreate has to have built the tree before components are loaded.
 */
#include "host/taskdesktop.h"

#include "core/dialogs/qzpreferredjobitem.h"
#include "host/componenttable.h"
#include "host/controltask.h"
#include "host/programicon.h"
#include "host/taskrights.h"
#include "host/windowsending.h"
#include "mfc/datafailure.h"
#include "mfc/icons.h"
#include "mfc/keysahead.h"
#include "mfc/msgbox.h"
#include "mfc/vygetapp.h"
#include "mfc/vytask.h"
#include "suite/datafolder.h"
#include "suite/messageservice.h"
#include "win/module.h"
#include "win/registry.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

const char* const kTitle = "Corvell (QZ)";
// How long the desktop waits before it asks again a lister that could not
// list all its tasks.
constexpr int kRelistAgainMs = 1000;

// OnCreate passes an empty folder, which reads as "the host's own folder" until ShowRunInfo sets
// the text again.
QString EmptyStateText(const QString& componentFolder) {
  return QStringLiteral(
             "No component here offers tasks.\n\n"
             "The host lists the tasks of the task components it finds in\n%1\n"
             "(another folder can be named with --components).\n"
             "View > Component Report shows what was found there.")
      .arg(componentFolder.isEmpty() ? QStringLiteral("the host's own folder") : componentFolder);
}

// Whether the component report was left shown; hidden until a user shows it.
bool ComponentReportKeptShown() {
  // A setting that cannot be read counts as 0, so the pane starts hidden; any other number shows
  // it.
  return RegGetNumber(HKEY_CURRENT_USER, vyHostServices::SettingsKey(), vyTaskDesktop::ComponentReportSetting())
             .value_or(0) != 0;
}

// If the key cannot be opened, the choice is dropped without a message and only the next run is
// affected.
void KeepComponentReportShown(bool shown) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, vyHostServices::SettingsKey(), &key) != ERROR_SUCCESS) return;
  RegSetValueEx(key, vyTaskDesktop::ComponentReportSetting(), DWORD(shown ? 1 : 0));
  RegCloseKey(key);
}

}  // namespace

QString vyTaskDesktop::ModuleName() { return QStringLiteral("Corvell"); }

QString vyTaskDesktop::ComponentReportSetting() { return QStringLiteral("ComponentReport"); }

vyTaskDesktop::vyTaskDesktop() = default;

vyTaskDesktop::~vyTaskDesktop() {
  // The listener's callback holds this desktop's pointer, so it is stopped before anything else is
  // taken down.
  if (listener_ != 0) vyMessageService::StopListening(listener_);
  // Cleared only while it still names this desktop, so that a main frame set since then stays.
  if (VYGetApp()->MainFrame() == this) VYGetApp()->SetMainFrame(nullptr);
  // LoadTaskComponents keeps one handle here for each load it did not undo, so each gets one
  // FreeLibrary.
  for (HMODULE module : modules_) FreeLibrary(module);
}

int vyTaskDesktop::OnCreate(CREATESTRUCT* create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  QMainWindow* window = MainWindow();
  // Closing must only hide the window: the program owns the desktop, and Quit still asks the
  // window whether it is visible after close().
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setWindowTitle(QString::fromLatin1(kTitle));
  // The program's icon 1 is the application icon of every window.
  if (HICON icon = UseProgramIcon()) window->setWindowIcon(*icon);

  taskArea_ = new QStackedWidget(window);
  CreateTaskList(taskArea_);
  emptyTasks_ = new QLabel(EmptyStateText(QString()), taskArea_);
  emptyTasks_->setObjectName(QStringLiteral("noTasks"));
  emptyTasks_->setAlignment(Qt::AlignCenter);
  emptyTasks_->setWordWrap(true);
  emptyTasks_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  taskArea_->addWidget(tasks_);
  taskArea_->addWidget(emptyTasks_);
  window->setCentralWidget(taskArea_);
  // Has to come before CreateMenus, which puts the pane's own toggle action into the View menu.
  CreateComponentPane();

  CreateMenus();
  relistSoon_ = new QTimer(window);
  // Fires once per start. ShowRows starts it again only if a lister still asks for that, so the
  // repeated asking ends by itself.
  relistSoon_->setSingleShot(true);
  relistSoon_->setInterval(kRelistAgainMs);
  QObject::connect(relistSoon_, &QTimer::timeout, window, vyGuarded(window, [this] { RelistTasks(); }));
  // No component is loaded yet, so this shows the label and not the tree.
  ShowTasksOrEmptyState();
  // Closed by its title bar, the desktop ends the program as Quit does: a
  // host never runs on without a window.
  SetCanClose([this] { return EndProgram(); });
  VYGetApp()->SetMainFrame(this);
  auto item = std::make_unique<qzPreferredJobItem>(nullptr);
  // The plain pointer is taken before the move, which leaves `item` null; RefreshPreferredJob
  // needs it later.
  jobItem_ = item.get();
  GetStatusBar()->Adopt(std::move(item));
  RefreshPreferredJob();
  return 0;
}

void vyTaskDesktop::CreateTaskList(QWidget* parent) {
  tasks_ = new QTreeWidget(parent);
  tasks_->setObjectName(QStringLiteral("tasks"));
  tasks_->setHeaderHidden(true);
  tasks_->setRootIsDecorated(true);
  tasks_->setAccessibleName(QStringLiteral("Tasks"));
  moduleItem_ = new QTreeWidgetItem(tasks_, {ModuleName()});
  // Enabled but not selectable: the group can be opened and closed but is no task. IndexOf answers
  // -1 for it, so activating it runs nothing.
  moduleItem_->setFlags(Qt::ItemIsEnabled);
  QFont bold = moduleItem_->font(0);
  bold.setBold(true);
  moduleItem_->setFont(0, bold);
  moduleItem_->setExpanded(true);
  QObject::connect(tasks_, &QTreeWidget::itemActivated, tasks_, vyGuarded(tasks_, [this](QTreeWidgetItem* item) {
    if (const int index = IndexOf(item); index >= 0) RunTask(index);
  }));
}

void vyTaskDesktop::CreateComponentPane() {
  QMainWindow* window = MainWindow();
  componentPane_ = new QDockWidget(QStringLiteral("Component Report"), window);
  componentPane_->setObjectName(QStringLiteral("componentPane"));
  componentTable_ = new ComponentReportTable(componentPane_);
  componentPane_->setWidget(componentTable_);
  window->addDockWidget(Qt::BottomDockWidgetArea, componentPane_);
  // Set before the signal below is connected, so restoring the stored choice does not write it
  // back.
  componentPane_->setVisible(ComponentReportKeptShown());
  // Shown or hidden by the View menu or the pane's own close button: kept
  // for the next run.  Not so the pane hidden as the window closes and goes.
  QObject::connect(componentPane_->toggleViewAction(), &QAction::toggled, componentPane_, [this](bool shown) {
    if (componentPane_->window()->isVisible()) KeepComponentReportShown(shown);
  });
}

void vyTaskDesktop::CreateMenus() {
  QMenuBar* bar = MainWindow()->menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  QAction* open = file->addAction(QStringLiteral("&Open Data Folder..."), [this] { ChooseDataFolder(); });
  open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("&Quit"), [this] { (void)Quit(); });
  quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("viewMenu"));
  // The dock widget's own checkable action, so its check mark follows the pane however it was
  // shown or hidden.
  view->addAction(componentPane_->toggleViewAction());

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("helpMenu"));
  QAction* about = help->addAction(QStringLiteral("&About Corvell (QZ)"), [this] { ShowAbout(); });
  about->setShortcut(QKeySequence(Qt::Key_F1));
}

// Keeps a library only if it has at least one fixed entry or a lister; one that does not load or
// has neither is skipped without a message. The answer counts all rows, those of earlier calls
// included: a first library with 3 fixed entries and a lister that adds 2 gives 5.
int vyTaskDesktop::LoadTaskComponents(const QStringList& paths) {
  for (const QString& path : paths) {
    HMODULE module = LoadLibraryW(path);
    if (!module) continue;
    auto tasks = reinterpret_cast<vyGetTasksFn>(GetProcAddress(module, "vyGetTasks"));
    auto lister = reinterpret_cast<vyListTasksFn>(GetProcAddress(module, "vyListTasks"));
    int count = 0;
    const vyTaskEntry* entries = tasks ? tasks(&count) : nullptr;
    if ((!entries || count <= 0) && !lister) {
      FreeLibrary(module);
      continue;
    }
    modules_.push_back(module);
    const QString component = QFileInfo(path).completeBaseName();
    // The entries are copied, but their names and functions still point into the library, which is
    // why it stays loaded in modules_. A library with only a lister has null `entries` and adds
    // nothing here.
    for (int at = 0; entries && at < count; ++at) fixedRows_.push_back({component, entries[at]});
    if (lister) listers_.push_back({component, lister, module});
  }
  // Listens once, however often components are loaded, and only if there is a lister: fixed tasks
  // do not change.
  if (!listers_.empty() && listener_ == 0)
    listener_ = vyMessageService::Listen(vyMessageService::EVENT_CHANNEL, [this](const QString& message) {
      // Looked for anywhere in the message, so text before or after it does not matter. The whole
      // list is rebuilt, not just the task that changed.
      if (message.contains(QLatin1String("TaskInfo.Changed"))) RelistTasks();
    });
  ShowRows();
  return static_cast<int>(entries_.size());
}

namespace {

// Holds copies of the texts a lister passes, so that nothing here depends on how long the lister
// keeps its own.
struct ListedTask {
  unsigned commandId;
  QString caption;
  QString taskName;
  QByteArray entry;
  bool withResources;
  QString securityId;
};

struct Listing {
  std::vector<ListedTask> tasks;
};

// The text as it is: QString::fromUtf16 would take a leading U+FEFF or
// U+FFFE for a byte-order mark, dropping it or turning every character
// after it round, and a task named so would no longer name its log.
QString TextOf(const char16_t* text) { return text ? QStringView(text).toString() : QString(); }

// The sink ShowRows hands to each lister. `context` has to be a Listing, since the cast cannot
// check it. Null texts become empty strings; a null entry becomes an empty name, which ShowRows
// turns into a greyed row.
void AddListed(void* context, const vyListedTask* task) {
  if (!task) return;
  static_cast<Listing*>(context)->tasks.push_back({task->commandId, TextOf(task->caption), TextOf(task->taskName),
                                                   QByteArray(task->entry ? task->entry : ""), task->withResources != 0,
                                                   TextOf(task->securityId)});
}

}  // namespace

// The rows of the module's group are the tasks, in the order of entries_.
void vyTaskDesktop::AddTaskRow(const QString& caption, bool runs) {
  auto* item = new QTreeWidgetItem(moduleItem_, {caption});
  item->setFlags(runs ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
}

// Only a direct child of the group counts, so null and the group itself give -1.
int vyTaskDesktop::IndexOf(QTreeWidgetItem* item) const {
  return item && item->parent() == moduleItem_ ? moduleItem_->indexOfChild(item) : -1;
}

// Rebuilds the list from nothing: fixed tasks first, then those of each lister. entries_,
// listedRuns_ and the tree must grow in step, so a fixed task gets an empty ListedRun to hold its
// place. With 2 fixed tasks, the first listed one has index 2 in all three.
void vyTaskDesktop::ShowRows() {
  // The current row is remembered by caption, as its index may shift, and is read before the items
  // are deleted.
  const QString current = tasks_->currentItem() ? tasks_->currentItem()->text(0) : QString();
  entries_.clear();
  listedRuns_.clear();
  listedNames_.clear();
  // takeChildren only detaches the items and leaves them to the caller, so they are deleted here.
  qDeleteAll(moduleItem_->takeChildren());
  for (const Row& row : fixedRows_) {
    entries_.push_back(row.entry);
    listedRuns_.emplace_back();
    AddTaskRow(TextOf(row.entry.name));
  }
  struct Listed {
    const Lister* lister;
    Listing listing;
  };
  std::vector<Listed> listed;
  bool askAgain = false;
  for (const Lister& lister : listers_) {
    Listing listing;
    // The call stands left of || so that each lister is asked; the other way round, one that
    // answered vyListTasksAgain would keep those after it from being called, and their tasks would
    // be missing.
    askAgain = lister.list(&AddListed, &listing) == vyListTasksAgain || askAgain;
    listed.push_back({&lister, std::move(listing)});
  }
  // Starting a timer that already runs begins its wait anew, so several relists in quick
  // succession lead to one more asking.
  if (askAgain && relistSoon_) relistSoon_->start();
  // The entries made below point into these strings, so all captions are stored before the first
  // pointer is taken. Adding names later could leave entries pointing at text that has gone.
  for (const Listed& each : listed)
    for (const ListedTask& task : each.listing.tasks) listedNames_.push_back(task.caption);
  // Counts on across the listers, in the same order that filled listedNames_. If the first lister
  // gave 2 tasks, the second lister's first task takes name 2.
  size_t name = 0;
  for (const Listed& each : listed) {
    for (const ListedTask& task : each.listing.tasks) {
      entries_.push_back({task.commandId, reinterpret_cast<const char16_t*>(listedNames_[name++].utf16()), nullptr});
      ListedRun run{task.taskName, nullptr, nullptr, each.lister->module, task.securityId};
      if (!task.entry.isEmpty()) {
        // A name the library does not export gives null, and Runs then answers false for the row.
        void* entry = reinterpret_cast<void*>(GetProcAddress(each.lister->module, task.entry.constData()));
        // Decides which signature the address is called with: a window entry also gets a module
        // handle for resources, a plain one only the task object.
        if (task.withResources) {
          run.window = reinterpret_cast<vyWindowTaskFn>(entry);
        } else {
          run.plain = reinterpret_cast<vyPlainTaskFn>(entry);
        }
      }
      listedRuns_.push_back(std::move(run));
      AddTaskRow(task.caption, !task.entry.isEmpty());
    }
  }
  moduleItem_->setExpanded(true);
  // If the remembered task is gone, the first row becomes current; with no rows TaskItem gives
  // null and nothing is chosen.
  const int kept = FindTask(current);
  if (QTreeWidgetItem* item = TaskItem(kept >= 0 ? kept : 0)) tasks_->setCurrentItem(item);
  ShowTasksOrEmptyState();
}

QTreeWidgetItem* vyTaskDesktop::TaskItem(int index) const {
  return index >= 0 && index < moduleItem_->childCount() ? moduleItem_->child(index) : nullptr;
}

// Compares whole captions, case included; of two tasks with the same caption the first is found.
int vyTaskDesktop::FindTask(const QString& caption) const {
  for (int index = 0; index < moduleItem_->childCount(); ++index)
    if (moduleItem_->child(index)->text(0) == caption) return index;
  return -1;
}

QString vyTaskDesktop::TaskCaption(int index) const {
  const QTreeWidgetItem* item = TaskItem(index);
  return item ? item->text(0) : QString();
}

QStringList vyTaskDesktop::TaskRights(int index) const {
  // Checking entries_ is enough, as ShowRows gives listedRuns_ the same length. A fixed task has
  // an empty securityId and so only the right of its command id.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return {};
  return TaskRightsOf(entries_[static_cast<size_t>(index)].commandId, listedRuns_[static_cast<size_t>(index)].securityId);
}

void vyTaskDesktop::RelistTasks() { ShowRows(); }

void vyTaskDesktop::ShowTasksOrEmptyState() {
  taskArea_->setCurrentWidget(entries_.empty() ? static_cast<QWidget*>(emptyTasks_) : tasks_);
}

void vyTaskDesktop::ShowComponents(const QList<ComponentInfo>& components) {
  componentTable_->ShowComponents(components);
}

void vyTaskDesktop::ShowRunInfo(const HostRunInfo& info) {
  runInfo_ = info;
  emptyTasks_->setText(EmptyStateText(info.componentFolder));
}

// A task can run if any of four is set: the entry's own function, its control, or a listed task's
// window or plain entry. A line of information has none of them.
bool vyTaskDesktop::Runs(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const size_t at = static_cast<size_t>(index);
  return entries_[at].run || entries_[at].control || listedRuns_[at].window || listedRuns_[at].plain;
}

// True means that the task was started, not that it did its work; a row that cannot run, a task
// gone from the list and a refused right all give false.
bool vyTaskDesktop::RunTask(int index, Qt::Key chosenWith, DWORD pressedAt) {
  if (!Runs(index)) return false;
  // What the person types on from here is meant for the task's window, not
  // for the task list, which has the keyboard until that window shows.
  const struct KeysForTheTask {
    // Being an object, it calls StepOver on each way out after Begin, the refusal below included.
    KeysForTheTask(Qt::Key chosenWith, DWORD pressedAt) { vyKeysAhead::Begin(chosenWith, pressedAt); }
    ~KeysForTheTask() { vyKeysAhead::StepOver(); }
  } keys(chosenWith, pressedAt);
  // Those typed with the key that chose the task, and read with it, too;
  // the list may be made anew meanwhile.
  const QString caption = TaskCaption(index);
  vyKeysAhead::TakeThoseRead();
  // If a relist put a new row above the task, index 3 may now be 4. A task that has gone gives -1,
  // which Runs refuses.
  index = FindTask(caption);
  if (!Runs(index) || !MayRun(index)) return false;
  RunAllowed(index);
  TakeTheKeysBack();
  RefreshPreferredJob();
  return true;
}

// A task whose windows closed before its run returned (a modal form) gives
// the keys back to the desktop, as a dialog's end gives them back to its
// owner: the window manager, which saw the form and the box above it go at
// once, may give them to no window.  A task that left a window open, or a
// window the person went to, keeps them.
void vyTaskDesktop::TakeTheKeysBack() {
  QWidget* desktop = MainWindow();
  const QWidget* active = QApplication::activeWindow();
  // An active window counts only while it is visible, since one that has just closed may still be
  // reported as active.
  if (!desktop->isVisible() || QApplication::activeModalWidget() || (active && active->isVisible())) return;
  desktop->activateWindow();
}

// The rights are asked anew at each run and not remembered, so a change to them counts from the
// next run on. The refusal box is modal: false is answered once it has been closed.
bool vyTaskDesktop::MayRun(int index) {
  const TaskRightCheck check = CheckTaskRights(TaskRights(index));
  if (check.allowed) return true;
  const TaskDenial denial = TaskDenialOf(TaskCaption(index), check, vysuite::CurrentDataFolder());
  QMessageBox box(QMessageBox::Warning, denial.title, denial.text, QMessageBox::Ok, MainWindow());
  box.setObjectName(QStringLiteral("taskDenied"));
  box.setInformativeText(denial.details);
  vyFitBoxToTitle(box);
  box.exec();
  return false;
}

// Relies on RunTask having checked the index and that something can run. The entry's own function
// goes before its control; what is left must be a listed task.
void vyTaskDesktop::RunAllowed(int index) {
  const size_t at = static_cast<size_t>(index);
  if (entries_[at].run) {
    entries_[at].run();
  } else if (entries_[at].control) {
    (void)vyControlTaskFrame::Open(entries_[at], this);
  } else {
    RunListed(entries_[at].commandId, listedRuns_[at]);  // a copy: the entry may relist the tasks
  }
}

void vyTaskDesktop::RunListed(unsigned commandId, ListedRun run) {
  // Ended task objects are dropped here, when the next listed task starts, and not at the moment
  // they end.
  std::erase_if(startedTasks_, [](const std::unique_ptr<vyTask>& task) { return task->Ended(); });
  startedTasks_.push_back(std::make_unique<vyTask>(static_cast<long>(commandId), run.taskName));
  // Stays good if the vector grows while the entry runs: only the unique_ptrs move, not the task.
  vyTask* task = startedTasks_.back().get();
  task->Start();
  VYGetApp()->SetRunMode(vyHostServices::kRunModeTaskEntry);
  // Goes back to interactive mode when the function is left, by an exception too.
  const struct RunModeReset {
    ~RunModeReset() { VYGetApp()->SetRunMode(vyHostServices::kRunModeInteractive); }
  } reset;
  if (run.window) {
    // A local copy, so an entry that writes to the handle changes neither `run` nor the stored
    // row.
    HMODULE resources = run.module;
    run.window(task, &resources);
  } else {
    run.plain(task);
  }
}

// The desktop still owns these objects; a pointer may dangle once its task has ended and another
// listed task starts.
std::vector<vyTask*> vyTaskDesktop::RunningTasks() const {
  std::vector<vyTask*> running;
  for (const auto& task : startedTasks_) {
    if (!task->Ended()) running.push_back(task.get());
  }
  return running;
}

QString vyTaskDesktop::AboutText() const {
  const QString unknown = QStringLiteral("unknown");
  // All three values go in with one arg call, so a "%2" within a folder's name is not taken for a
  // place to fill.
  return QStringLiteral("Corvell (QZ) project administration\n\n"
                        "Host qzhost, version %1\n"
                        "Data folder in use: %2\n"
                        "Components from: %3")
      .arg(runInfo_.version.isEmpty() ? unknown : runInfo_.version,
           runInfo_.dataFolder.isEmpty() ? unknown : runInfo_.dataFolder,
           runInfo_.componentFolder.isEmpty() ? unknown : runInfo_.componentFolder);
}

void vyTaskDesktop::ShowAbout() {
  QMessageBox::about(MainWindow(), QStringLiteral("About Corvell (QZ)"), AboutText());
}

void vyTaskDesktop::ChooseDataFolder() {
  const QString folder = QFileDialog::getExistingDirectory(MainWindow(), QStringLiteral("Open Data Folder"),
                                                           runInfo_.dataFolder);
  if (!folder.isEmpty()) (void)OpenDataFolder(folder);
}

// The steps that change nothing come first: the folder check and the test for an opener. Then the
// windows close, the new host starts, and only after that does this one end. If the new host does
// not start, this desktop runs on with its task windows already closed.
bool vyTaskDesktop::OpenDataFolder(const QString& folder) {
  const vysuite::NamedFolderCheck check = vysuite::CheckNamedDataFolder(folder);
  if (!check.Usable()) {
    QMessageBox::warning(MainWindow(), QStringLiteral("Open Data Folder"), check.message);
    return false;
  }
  if (!folderOpener_) return false;
  // The windows close first: one with unsaved work may refuse, and then this
  // run goes on as it was.
  if (!WindowsEnding(MainWindow()).CloseAll()) return false;
  if (!folderOpener_(folder)) {
    QMessageBox::critical(MainWindow(), QStringLiteral("Open Data Folder"),
                          QStringLiteral("The host could not be started on \"%1\".").arg(folder));
    return false;
  }
  return Quit();
}

bool vyTaskDesktop::Quit() {
  // A hidden window has no close to go through, so the ending is asked for directly.
  if (!MainWindow()->isVisible()) return EndProgram();
  // The desktop's close asks the task windows first (EndProgram).
  MainWindow()->close();
  // Still visible means that a window refused and the program runs on.
  return !MainWindow()->isVisible();
}

// Reached from the desktop's close and from Quit on a hidden window. quit() returns here, and true
// then lets the close go on.
bool vyTaskDesktop::EndProgram() {
  if (!WindowsEnding(MainWindow()).CloseAll()) return false;
  QCoreApplication::quit();
  return true;
}

void vyTaskDesktop::RefreshPreferredJob() {
  // Null until OnCreate has made the item.
  if (jobItem_) jobItem_->Refresh();
}

QString vyTaskDesktop::PreferredJobText() const { return jobItem_ ? jobItem_->Text() : QString(); }

BOOL vyTaskDesktop::PreTranslateMessage(MSG* message) {
  // Enter on the task list runs the chosen task.
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && message->hwnd == tasks_) {
    const int index = IndexOf(tasks_->currentItem());
    // On the group, or with no current row, the key is left to the list's usual handling.
    if (index < 0) return FALSE;
    (void)RunTask(index, Qt::Key_Return, message->time);
    return TRUE;  // a denied task was said so: the key was used
  }
  return FALSE;
}
