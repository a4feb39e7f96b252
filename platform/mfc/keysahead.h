// Keys a person types while the program is opening a window for them are
// meant for that window: the person saw the task start, or the line of a
// long step (mfc/longstepline.h), and typed on.  The window system hands
// them to the window that had the keyboard as they were typed, which is the
// one the task was started from, until the new window is on the screen and
// the window manager gave it the keyboard.  So from the step's start until
// the window it opened has the keyboard, the keys that come are held, and
// then handed to it in their order; where the step opened no window they go
// on to the window that has the keyboard, as they came.  Once the window
// has had the keyboard, they reach it before anything the person did after
// (a key, a shortcut, the keyboard taken to another window), however late
// the busy program comes to that.
//
// The key that started the step (Return on a task), pressed again before
// any other, is the same choice made twice: it is dropped.
//
// Steps nest (a long step inside a task being started): the keys go once
// the outermost is over.  A modal window the step shows (a dialog it waits
// on) takes them as soon as it has the keyboard, though the step runs on.
// A message box that comes first is answered only by keys typed once it
// shows: those held are dropped, never taken for its answer.  A person who
// goes to another window meanwhile (a click) takes the keys there; a window
// that never gets the keyboard is given up on after a few seconds, and the
// keys go where the keyboard is.
#pragma once

#include <Qt>

class vyKeysAhead {
 public:
  // Holds the keys from now on; a hold begun already goes on, one step
  // deeper.  `startedBy` is the key that started the step, if one did.
  static void Begin(Qt::Key startedBy = Qt::Key_unknown);
  // The step begun last is over; once the outermost is, the keys held, and
  // those that come until the window it opened has the keyboard, go there.
  static void StepOver();
};
