// A task component for the desktop's tests: one task that opens a task
// frame titled "Test Task".

#include "core/dialogs/qztaskframe.h"
#include "host/taskdesktop.h"

namespace {

int runs = 0;

void RunTestTask() {
  ++runs;
  if (CMDIFrameWndEx* frame = qzCreateNewFrame()) {
    frame->SetWindowText(QStringLiteral("Test Task"));
    frame->ShowWindow(SW_SHOW);
  }
}

const vyTaskEntry kTasks[] = {{4001, u"Test Task", &RunTestTask}};

}  // namespace

extern "C" [[gnu::visibility("default")]] const vyTaskEntry* vyGetTasks(int* count) {
  if (count) *count = static_cast<int>(std::size(kTasks));
  return kTasks;
}

extern "C" [[gnu::visibility("default")]] int vyTestTaskRuns() { return runs; }
