// Messages posted to windows (CWnd::PostMessage) kept while the program runs
// its event loop only to show that it is busy: the line of a long step pumps
// the loop so that the line and the wait cursor reach the screen, and a
// message that a window posted to itself before the step (its first focus,
// say, posted as it starts up) would otherwise be handled then, in the
// middle of the step, before the window is done.  Kept, it is posted again
// as the hold ends, and handled once the step is over, as where a long step
// holds the program still.
//
//   {
//     const vyPostedMessageHold hold;
//     QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
//   }
#pragma once

#include <functional>

class vyPostedMessageHold {
 public:
  vyPostedMessageHold();
  // The outermost hold posts again, in their order, the messages kept.
  ~vyPostedMessageHold();
  vyPostedMessageHold(const vyPostedMessageHold&) = delete;
  vyPostedMessageHold& operator=(const vyPostedMessageHold&) = delete;

  // Whether a hold is on; when one is, `postAgain` (which posts the message
  // that came due) is kept until it ends.
  [[nodiscard]] static bool Keeps(std::function<void()> postAgain);
};
