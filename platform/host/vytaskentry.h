// What a task component offers the host's task desktop: its tasks, each
// with a command id, a name and the function that runs it.  A task
// component exports
//   extern "C" const vyTaskEntry* vyGetTasks(int* count);
#pragma once

extern "C" {
struct vyTaskEntry {
  unsigned commandId;
  const char16_t* name;
  void (*run)();
};
using vyGetTasksFn = const vyTaskEntry* (*)(int* count);
// A component whose tasks change while the program runs lists them through
// a sink instead: `add` once a task.
using vyTaskSink = void (*)(void* context, unsigned commandId, const char16_t* name);
using vyListTasksFn = int (*)(vyTaskSink add, void* context);
}
