// The claim of a job's numbers: a lock that the kernel holds for the
// process, so that a process that dies, at whatever moment, never leaves a
// claim that blocks the next user.
#include "business/changeevents/ChangeEventNumberClaim.h"

#include <QDeadlineTimer>
#include <QThread>

#include <map>

namespace {

// How often a user waiting for the claim looks again.
constexpr unsigned long kRetryMs = 20;

// The claims this process holds, by lock file; an entry lives as long as
// one of its holders.
std::map<QString, std::weak_ptr<vyioLockFile>>& HeldClaims() {
  static std::map<QString, std::weak_ptr<vyioLockFile>> held;
  return held;
}

}  // namespace

CChangeEventNumberClaim::CChangeEventNumberClaim(const QString& dataFolder, long jobId)
    : path_(PathOf(dataFolder, jobId)) {}

bool CChangeEventNumberClaim::Take(int waitMs) {
  if (lock_) return true;
  std::weak_ptr<vyioLockFile>& entry = HeldClaims()[path_];
  if ((lock_ = entry.lock())) return true;
  auto lock = std::make_shared<vyioLockFile>(path_.chopped(QStringLiteral(".lck").size()));
  const QDeadlineTimer deadline(waitMs);
  for (;;) {
    switch (lock->Acquire(kClaimOffset)) {
      case vyioLockFile::Result::Taken:
        entry = lock;
        lock_ = std::move(lock);
        return true;
      case vyioLockFile::Result::Failed: return false;
      case vyioLockFile::Result::HeldByOther: break;
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(kRetryMs);
  }
}
