// What a task component offers the host's task desktop: its tasks, each
// with a command id, a name and the function that runs it, or (no function)
// the ProgID (or class id) of the control that is the task's window, which the
// desktop
// makes and shows in a task frame of its own.  A task component exports
//   extern "C" const vyTaskEntry* vyGetTasks(int* count);
// The host runs a task only for a user who holds the right of its command
// id (vyTaskRightName: "QZ:7010") in the suite's security.
#pragma once

#include "win/windef.h"

class vyTask;

extern "C" {
struct vyTaskEntry {
  unsigned commandId;
  const char16_t* name;
  void (*run)();
  const char* control = nullptr;  // used when `run` is null
};
using vyGetTasksFn = const vyTaskEntry* (*)(int* count);

// A task of a component whose tasks change while the program runs: the
// caption the desktop shows, the name its task object carries, the name
// of the exported entry that runs it (null: a line that tells the user
// something, which the desktop shows greyed and no key or click runs) and
// the security id the task is secured by besides its command's right (a
// custom log's "CL0001"; null or empty: none).
// The host builds the task object and calls the entry with it, and, when
// `withResources` is set, with the address of the component's module handle
// (the module whose resources the task's windows load):
//   void entry(vyTask* task, HMODULE* resources);   // withResources
//   void entry(vyTask* task);                        // otherwise
struct vyListedTask {
  unsigned commandId;
  const char16_t* caption;
  const char16_t* taskName;
  const char* entry;
  int withResources;
  const char16_t* securityId;
};
using vyWindowTaskFn = void (*)(vyTask* task, HMODULE* resources);
using vyPlainTaskFn = void (*)(vyTask* task);
// Such a component lists its tasks through a sink: `add` once a task.
using vyTaskSink = void (*)(void* context, const vyListedTask* task);
using vyListTasksFn = int (*)(vyTaskSink add, void* context);
}

// What a lister answers instead of the number of tasks it listed when some
// could not be listed yet, what they are read from being busy for a while:
// the desktop asks it again a moment later, until it answers a number.
inline constexpr int vyListTasksAgain = -1;
