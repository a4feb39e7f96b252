// What the host lists of Tallykit: the custom-log set-up, in which logs are
// designed, and the entry and print tasks of every custom log, from the
// exported task list (the default dictionary first put in place when the
// company has no custom-log data yet), each log's tasks with the log's
// security id.

#include "core/dialogs/qztaskframe.h"
#include "customlogs/customlogtasklist.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/logmanager.h"
#include "customlogs/logmessages.h"
#include "customlogs/logsetupdlg.h"
#include "host/vytaskentry.h"
#include "hqm/rcstring.h"
#include "vycommon/rundict.h"

namespace {

// A line of the desktop that no key or click runs.
void AddNotice(vyTaskSink add, void* context, const QString& notice) {
  const auto* text = reinterpret_cast<const char16_t*>(notice.utf16());
  const vyListedTask line{0, text, text, nullptr, 0, nullptr};
  add(context, &line);
}

constexpr DWORD kTaskFrameStyle = 0x50CF0000;
// The set-up's command id: the custom-log tasks' own range holds it, as the
// entry task of the log number 0 that no log has.
constexpr unsigned kSetupTaskId = LogManager::kEntryTaskBase;
const QRect kTaskFrameRect(0, 0, 799, 599);

// A task window in a frame of its own, built with the resources of the
// module the host gave; null when it did not open (it deleted itself).
template <class Dlg>
ccModelessFrame<Dlg, vyTask>* OpenTaskFrame(vyTask* task, HMODULE* resources, CMDIFrameWndEx* parent) {
  const vyResourceSwitch own(resources ? *resources : AfxGetResourceHandle());
  auto* frame = new ccModelessFrame<Dlg, vyTask>(task);
  if (!frame->Create(nullptr, nullptr, kTaskFrameStyle, kTaskFrameRect, parent)) return nullptr;
  return frame;
}

}  // namespace

#define TALLYKIT_EXPORT extern "C" [[gnu::visibility("default")]]

TALLYKIT_EXPORT void alloc_log_entry(vyTask* task, HMODULE* resources) {
  (void)OpenTaskFrame<LogEntryDlg>(task, resources, nullptr);
}

TALLYKIT_EXPORT void alloc_setup(vyTask* task, HMODULE* resources) {
  if (!LaunchingTaskFrameFromDesktop()) {
    (void)OpenTaskFrame<LogSetupDlg>(task, resources, nullptr);
    return;
  }
  auto* taskFrame = static_cast<qzTaskFrame*>(qzCreateNewFrame());
  if (!taskFrame) return;
  if (auto* frame = OpenTaskFrame<LogSetupDlg>(task, resources, taskFrame)) {
    TaskWindowLookup::Instance()->Insert(task, taskFrame, taskFrame->GetSafeHwnd(), frame, frame->GetSafeHwnd());
  }
  taskFrame->ShowWindow(SW_SHOW);
}

TALLYKIT_EXPORT int vyListTasks(vyTaskSink add, void* context) {
  const QString setupName = TallykitText(kStringSetupTitle);
  const auto* setupText = reinterpret_cast<const char16_t*>(setupName.utf16());
  const vyListedTask setup{kSetupTaskId, setupText, setupText, "alloc_setup", 1, nullptr};
  add(context, &setup);
  int listed = 1;
  // While another program changes the logs' designs (it has the dictionary
  // to itself), reading them would wait for it; while the dictionary cannot
  // be opened (something a member put at a name its open opens), they
  // cannot be read.  Either way the user is told, and the desktop asks
  // again a moment later, so the logs come back once the way is clear.
  const QString dictionary = QString::fromLatin1(kLogFileCode);
  qzCustomLogTaskList list;
  const bool held = xio_dictionary_held(dictionary);
  if (held || !list.LoadTasks(qzCustomLogTaskList::CheckDefault)) {
    AddNotice(add, context,
              held || xio_dictionary_held(dictionary)
                  ? TallykitText(kStringDesignsBeingChanged)
                  : hqmRCString("Tallykit").Get(kStringLogsNotListed, qzCustomLogTaskList::WhyDictionaryNotOpened()));
    return vyListTasksAgain;
  }
  for (unsigned short index = 0; index < list.NumTasks(); ++index) {
    const qzCustomLogTaskInfo& task = list.GetTaskInfo(index);
    const QString entry = task.TaskName() + QStringLiteral(" Entry");
    const QString print = task.TaskName() + QStringLiteral(" Print");
    const auto* name = reinterpret_cast<const char16_t*>(task.TaskName().utf16());
    // Both tasks of a log are secured by the log's security id as well.
    const auto* security = reinterpret_cast<const char16_t*>(task.SecurityID().utf16());
    const vyListedTask entryTask{static_cast<unsigned>(task.EntryTaskID()),
                                 reinterpret_cast<const char16_t*>(entry.utf16()), name, "alloc_log_entry", 1, security};
    const vyListedTask printTask{static_cast<unsigned>(task.PrintTaskID()),
                                 reinterpret_cast<const char16_t*>(print.utf16()), name, "alloc_log_print", 0, security};
    add(context, &entryTask);
    add(context, &printTask);
    listed += 2;
  }
  return listed;
}
