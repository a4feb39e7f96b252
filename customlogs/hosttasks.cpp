// What the host lists of Tallykit: the entry and print tasks of every custom
// log, from the exported task list (the default dictionary first put in
// place when the company has no custom-log data yet).

#include "customlogs/customlogtasklist.h"
#include "host/vytaskentry.h"

extern "C" int vyListTasks(vyTaskSink add, void* context) {
  qzCustomLogTaskList list;
  if (!list.LoadTasks(qzCustomLogTaskList::CheckDefault)) return 0;
  int listed = 0;
  for (unsigned short index = 0; index < list.NumTasks(); ++index) {
    const qzCustomLogTaskInfo& task = list.GetTaskInfo(index);
    const QString entry = task.TaskName() + QStringLiteral(" Entry");
    const QString print = task.TaskName() + QStringLiteral(" Print");
    const auto* name = reinterpret_cast<const char16_t*>(task.TaskName().utf16());
    const vyListedTask entryTask{static_cast<unsigned>(task.EntryTaskID()),
                                 reinterpret_cast<const char16_t*>(entry.utf16()), name, nullptr, 0};
    const vyListedTask printTask{static_cast<unsigned>(task.PrintTaskID()),
                                 reinterpret_cast<const char16_t*>(print.utf16()), name, "alloc_log_print", 0};
    add(context, &entryTask);
    add(context, &printTask);
    listed += 2;
  }
  return listed;
}
