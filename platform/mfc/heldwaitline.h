// What a person sees while an act waits for a data file that another
// program holds (vycommon/heldwait.h), once the wait lasts past half a
// second: the wait cursor, a line over the active window naming the file
// and whose program holds it, and every window kept as it was painted.
//
// The wait handles no event meanwhile.  The storage engine waits inside a
// call on its connection, which no code may use until the call returns, and
// anything an event could run (a key's, a timer's, a socket's or a queued
// call's handler, a grid painting rows it reads) may reach that connection.
// So no event is handled: each window's last picture is put on the screen
// again from its backing store (a window uncovered meanwhile shows as it
// was), and the line is painted into a backing store of its own.  What the
// person types stays queued, and reaches the window that has the keyboard
// once the wait is over (a box that the wait ends in keeps them from the
// window under it, as it keeps every key).  Set as the layer's reporter as
// this library loads.
#pragma once

#include "vycommon/heldwait.h"

#include <QString>

class vyHeldWaitLine {
 public:
  // The layer's reporter.
  static void Say(vyioHeldWait::Phase phase, const QString& what);
  // The words of the line shown now; empty when none is.
  static QString Showing();
  // The object name of the line's window.
  static constexpr const char* kObjectName = "vyHeldWaitLine";
};
