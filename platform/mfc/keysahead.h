// Keys a person types while the program is opening a window for them are
// meant for that window: the person saw the task start, or the line of a
// long step (mfc/longstepline.h), and typed on.  The window system hands
// them to the window that had the keyboard as they were typed, which is the
// one the task was started from, until the new window is on the screen and
// the window manager gave it the keyboard; and once a dialog the step waits
// on is up, Qt drops those keys, as it drops every key of a window a modal
// one blocks.  So from the step's start until the window it opened has the
// keyboard, the keys that come are held (on an X server, those Qt would
// drop as the server sends them: mfc/serverkeys.h), and then handed to it
// in their order, as if typed there: none is the shortcut of the window it
// was typed at, and one that opens a window (a dialog, a drop-down) leaves
// the keys after it to that window.  Where the step opened no window they
// go on to the window that has the keyboard.  Once the window has had the
// keyboard, they reach it before anything the person did after (a key, a
// shortcut, the keyboard taken to another window), however late the busy
// program comes to that.  An access key is a step of its own: its button
// shows itself pressed for a moment before it acts, and the keys typed
// meanwhile, held or not, wait for its act (New's new row) as a step's do
// (the framework begins it, mfc/messagefilter.cpp).
//
// The key that started the step (Return on a task), pressed again before
// any other, is the same choice made twice: it is dropped, while the keys
// are held and, as a double click is one choice, within the keyboard's
// interval between two presses after the first (QStyleHints::
// keyboardInputInterval), whatever window has the keyboard by then.
//
// Steps nest (a long step inside a task being started): the keys go once
// the outermost is over.  A modal window the step shows (a dialog it waits
// on) takes them as soon as it has the keyboard, though the step runs on.
// A box that comes first, or that a key handed over brings up, is answered
// only by keys typed once it shows: those held are dropped, never taken for
// its answer.  A person who goes to another window meanwhile (a click)
// takes the keys there; a window that never gets the keyboard is given up
// on after a few seconds, and the keys go where the keyboard is.
#pragma once

#include <Qt>
#include <QtGlobal>

class vyKeysAhead {
 public:
  // Holds the keys from now on; a hold begun already goes on, one step
  // deeper.  `startedBy` is the key that started the step, if one did, and
  // `pressedAt` the time of its press (its key event's timestamp).
  static void Begin(Qt::Key startedBy = Qt::Key_unknown, quint32 pressedAt = 0);
  // The step begun last is over; once the outermost is, the keys held, and
  // those that come until the window it opened has the keyboard, go there.
  static void StepOver();
  // Gives the hold the keys the program has read already but not handled
  // (typed with the key that started the step and read with it), so that
  // a window the step shows cannot keep them from it: handles every event
  // that waits, as the loop of a window the step waits on would.  Called
  // where a step begins on a person's act, before it runs.
  static void TakeThoseRead();
};
