#include "vycommon/longstep.h"

#include <mutex>

namespace {

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

vyioLongStep::Reporter& TheReporter() {
  static vyioLongStep::Reporter reporter;
  return reporter;
}

// The reporter as it is now, called outside the lock: a reporter may set
// another.
vyioLongStep::Reporter Current() {
  const std::lock_guard lock(ReporterMutex());
  return TheReporter();
}

}  // namespace

vyioLongStep::Reporter vyioLongStep::SetReporter(Reporter reporter) {
  const std::lock_guard lock(ReporterMutex());
  std::swap(TheReporter(), reporter);
  return reporter;
}

vyioLongStep::vyioLongStep(const QString& doing) {
  if (const Reporter reporter = Current()) {
    reporter(doing);
    said_ = true;
  }
}

vyioLongStep::~vyioLongStep() {
  if (!said_) return;
  if (const Reporter reporter = Current()) reporter(QString());
}
