// How a program that shows windows says a long step of the data-file layer
// (vycommon/longstep.h): the wait cursor, and a line that names the step in
// a small window over the active window (the screen's middle when none is
// active), which takes no focus and goes with the step.  What a person
// types meanwhile goes to the window the step opens (mfc/keysahead.h).  Set as the layer's
// reporter as this library loads.
#pragma once

#include <QString>

class vyLongStepLine {
 public:
  // The layer's reporter: a step starts with its text, ends with none.
  static void Say(const QString& doing);
  // The object name of the line's window.
  static constexpr const char* kObjectName = "vyLongStepLine";
};
