// The claim of a job's numbers by one user: while one process checks that
// its change event's number is still free and writes the row, no other
// process of the same data folder can do the same for that job.  Numbers
// are proposed from the stored rows, so without it two users who save at
// once would both store the job's next number.
//
// The claim belongs to the process: the change events of one job that a
// set writes together share it, rather than each waiting for the claim
// that the one before it holds until the set's write ends.  It is a lock
// the kernel holds for the process (see vycommon/locks.h): the claim of a
// process that died is gone with it, whatever moment it died at.
#pragma once

#include "vycommon/locks.h"

#include <QDir>
#include <QString>
#include <memory>

class CChangeEventNumberClaim {
 public:
  // The claim of job `jobId` among the users of `dataFolder`.
  CChangeEventNumberClaim(const QString& dataFolder, long jobId);
  // Waits for another user's claim to end as for any other program's hold:
  // within the act's one wait (vycommon/heldwait.h), however many claims
  // the act takes, and no longer once the program was asked to end; false
  // when it did not end.  A claim this process holds already is shared at
  // once; a claim left by a process that ended is taken over.
  [[nodiscard]] bool Take();
  // The claim ends when its last holder in the process goes.
  // The lock file through which the users of `dataFolder` share the claim
  // of job `jobId`.
  static QString PathOf(const QString& dataFolder, long jobId) {
    return QDir(dataFolder).filePath(QStringLiteral("QZD-CE-numbers-%1.lck").arg(jobId));
  }

 private:
  static constexpr qint64 kClaimOffset = 0;

  QString path_;
  std::shared_ptr<vyioLockFile> lock_;
};
