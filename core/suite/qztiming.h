// The timer of one timed method: made first in the method, named with the
// method's text ("CChangeEvent::OnTotalsChange") and its source file.  When
// qzTimings collects (or this method's name switches it on) the timer adds
// one line "<name>:\t<path>\t<seconds with 8 decimals>\r\n" when it ends; a
// timer whose method switched collecting on switches it off again at its end.
// Otherwise it costs a question to qzTimings at each end.
#pragma once

#include <chrono>
#include <string>

class qzTiming {
 public:
  qzTiming(const char* methodName, const char* sourcePath);
  virtual ~qzTiming();
  qzTiming(const qzTiming&) = delete;
  qzTiming& operator=(const qzTiming&) = delete;

  // The line of one timing.
  static std::string FormatLine(const std::string& methodName, const std::string& sourcePath, double seconds);

 private:
  using Clock = std::chrono::steady_clock;

  std::string methodName_;  // set only when collecting at the start
  std::string sourcePath_;
  Clock::time_point start_{};
  bool active_ = false;
  bool turnedOnHere_ = false;
};
