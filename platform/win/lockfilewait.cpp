#include "win/lockfilewait.h"

#include "win/processend.h"

#include <QLockFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <thread>

// Named, as the files of a unity build share their anonymous namespace.
namespace lockfilewait {

using std::chrono::milliseconds;

// The pause between two looks of a wait of its own.
constexpr milliseconds kPause{10};

std::atomic<vyLockFileWait::Stepper> stepper{nullptr};

// One step of a wait of its own, until `deadline`.
bool OwnStep(const QDeadlineTimer& deadline) {
  if (vyProcessEnd::Asked() || deadline.hasExpired()) return false;
  std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(kPause, deadline.remainingTimeAsDuration()));
  return !vyProcessEnd::Asked();
}

}  // namespace lockfilewait

vyLockFileWait::Stepper vyLockFileWait::SetStepper(Stepper stepper) { return lockfilewait::stepper.exchange(stepper); }

bool vyLockFileWait::Take(QLockFile& lock, QDeadlineTimer deadline) {
  const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
  for (bool begins = true;; begins = false) {
    // Each look also takes a lock that its holder left behind as it died.
    if (lock.tryLock(0)) return true;
    if (lock.error() != QLockFile::LockFailedError) return false;
    const Stepper step = lockfilewait::stepper.load();
    const bool goOn = step ? !deadline.hasExpired() && step(lock.fileName(), begins, longest)
                           : lockfilewait::OwnStep(deadline);
    if (!goOn) return false;
  }
}
