// The data-file layer's wait for another program that holds a file, made
// none while it lasts, for the tests that hold a file: a held file answers
// at once rather than after the 5 seconds a person's program waits (each
// case shows the answer, not the wait).  For the test programs that link
// the layer.
#pragma once

#include "vycommon/datafile.h"

namespace vytest {

class NoBusyWait {
 public:
  NoBusyWait() : was_(vyioSetBusyTimeout(0)) {}
  ~NoBusyWait() { (void)vyioSetBusyTimeout(was_); }
  NoBusyWait(const NoBusyWait&) = delete;
  NoBusyWait& operator=(const NoBusyWait&) = delete;

 private:
  int was_;
};

}  // namespace vytest
