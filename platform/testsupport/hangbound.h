// A bound on a stretch of a test that could wait for ever when a guard of
// the program is missing: an open or a read of a named pipe, a box that
// comes up where none is answered (its nested event loop never returns).
// The test's own thread is the one that waits, so a thread of the bound's
// watches the stretch; when it has not ended in time, the bound says which
// test and what overran and ends the test program with a failure.  The
// time is far above what the stretch takes on a loaded machine: it bounds
// a hang, it measures nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vytest {

class HangBound {
 public:
  static constexpr std::chrono::seconds kDefaultLimit{120};

  explicit HangBound(std::string what, std::chrono::seconds limit = kDefaultLimit);
  // The stretch ended.
  ~HangBound();
  HangBound(const HangBound&) = delete;
  HangBound& operator=(const HangBound&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watch_;
};

}  // namespace vytest
