// Keys a person types while a long step holds the program (its line shows,
// mfc/longstepline.h) are meant for the window the step was opening, when
// it opens one: the person saw the task start and typed on.  The window
// system hands them to the window that had the keyboard as they were
// typed, which is the one the task was started from.  So from the step's
// start until the window it opened has the keyboard, the keys that come
// are held, and then handed to it in their order; where the step opened no
// window they go on to the window that has the keyboard, as they came.
#pragma once

class vyKeysAhead {
 public:
  // Holds the keys from now on (a hold begun already goes on).
  static void Begin();
  // The step is over: the keys held, and those that come until the window
  // it opened has the keyboard, go there then.
  static void StepOver();
};
