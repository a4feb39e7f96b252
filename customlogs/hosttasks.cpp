// What the host lists of Tallykit: the entry and print tasks of every custom
// log, from the exported task list (the default dictionary first put in
// place when the company has no custom-log data yet).

#include "customlogs/customlogtasklist.h"

using vyTaskSink = void (*)(void* context, unsigned commandId, const char16_t* name);

extern "C" int vyListTasks(vyTaskSink add, void* context) {
  qzCustomLogTaskList list;
  if (!list.LoadTasks(qzCustomLogTaskList::CheckDefault)) return 0;
  int listed = 0;
  for (unsigned short index = 0; index < list.NumTasks(); ++index) {
    const qzCustomLogTaskInfo& task = list.GetTaskInfo(index);
    const QString entry = task.TaskName() + QStringLiteral(" Entry");
    const QString print = task.TaskName() + QStringLiteral(" Print");
    add(context, static_cast<unsigned>(task.EntryTaskID()), reinterpret_cast<const char16_t*>(entry.utf16()));
    add(context, static_cast<unsigned>(task.PrintTaskID()), reinterpret_cast<const char16_t*>(print.utf16()));
    listed += 2;
  }
  return listed;
}
