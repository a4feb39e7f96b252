// The data-file layer's wait for another program that holds a file, made
// none while it lasts, for the tests that hold a file: a held file answers
// at once rather than after the 5 seconds a person's program waits (each
// case shows the answer, not the wait); or made the real one again, for
// the case that shows the wait.  For the test programs that link the
// layer.
#pragma once

#include "vycommon/datafile.h"

namespace vytest {

class BusyWaitOf {
 public:
  explicit BusyWaitOf(int milliseconds) : was_(vyioSetBusyTimeout(milliseconds)) {}
  ~BusyWaitOf() { (void)vyioSetBusyTimeout(was_); }
  BusyWaitOf(const BusyWaitOf&) = delete;
  BusyWaitOf& operator=(const BusyWaitOf&) = delete;

 private:
  int was_;
};

class NoBusyWait : public BusyWaitOf {
 public:
  NoBusyWait() : BusyWaitOf(0) {}
};

// The wait at the length a person's program waits, for the one case of a
// kind that shows that nothing multiplies it (inside a NoBusyWait too).
class RealBusyWait : public BusyWaitOf {
 public:
  RealBusyWait() : BusyWaitOf(kVyioBusyWaitMs) {}
};

}  // namespace vytest
