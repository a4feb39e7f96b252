// The claim of a job's numbers: a lock that the kernel holds for the
// process, so that a process that dies, at whatever moment, never leaves a
// claim that blocks the next user.
#include "business/changeevents/ChangeEventNumberClaim.h"

#include "vycommon/heldwait.h"

#include <map>

namespace {

// The claims this process holds, by lock file; an entry lives as long as
// one of its holders.
std::map<QString, std::weak_ptr<vyioLockFile>>& HeldClaims() {
  static std::map<QString, std::weak_ptr<vyioLockFile>> held;
  return held;
}

}  // namespace

CChangeEventNumberClaim::CChangeEventNumberClaim(const QString& dataFolder, long jobId)
    : path_(PathOf(dataFolder, jobId)) {}

bool CChangeEventNumberClaim::Take() {
  if (lock_) return true;
  std::weak_ptr<vyioLockFile>& entry = HeldClaims()[path_];
  if ((lock_ = entry.lock())) return true;
  auto lock = std::make_shared<vyioLockFile>(path_.chopped(QStringLiteral(".lck").size()));
  for (bool begins = true;; begins = false) {
    switch (lock->Acquire(kClaimOffset)) {
      case vyioLockFile::Result::Taken:
        entry = lock;
        lock_ = std::move(lock);
        return true;
      case vyioLockFile::Result::Failed: return false;
      case vyioLockFile::Result::HeldByOther: break;
    }
    if (!vyioHeldWait::Step(path_, begins)) return false;
  }
}
