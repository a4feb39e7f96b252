#include "vycommon/locks.h"

#include "vycommon/guardedopen.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the whole lock file for the descriptor `file`: false while any
// other open of it holds a lock.
bool TakeWholeLockFile(int file) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(file, F_OFD_SETLK, &whole) == 0;
}

// Tries to open the lock file that many times while its name holds a file
// of other names that the program may make anew (another program of this
// user's may be making it anew meanwhile).
constexpr int kLockFileOpenTries = 3;

}  // namespace

vyioLockFile::vyioLockFile(const QString& dataFilePath) {
  // A link in the lock file's place is never followed: it could make the
  // open create or truncate a file outside the data folder.  Nor is
  // anything but a plain file of one name taken for it (a pipe or a device
  // put there, a third member's file): one of the user's own that is empty
  // and unused is made anew.
  const QByteArray path = QFile::encodeName(dataFilePath + QStringLiteral(".lck"));
  for (int attempt = 0; attempt < kLockFileOpenTries; ++attempt) {
    vyDescriptor file = vyGuardedOpen::Open(path, O_RDWR | O_CREAT);
    if (file.Valid() || errno != EMLINK) {
      fd_ = file.Release();
      return;
    }
    (void)vyGuardedOpen::FreeNameOfSharedEmptyFile(AT_FDCWD, path, TakeWholeLockFile);
  }
}

vyioLockFile::~vyioLockFile() {
  if (fd_ >= 0) ::close(fd_);  // the kernel drops every lock of this descriptor
}

namespace {

// The one byte at an offset, for F_OFD_SETLK and F_OFD_GETLK.
struct flock ByteLock(short type, qint64 offset) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = 1;
  lock.l_pid = 0;
  return lock;
}

}  // namespace

bool vyioLockFile::SetLock(qint64 offset, short type) const {
  struct flock lock = ByteLock(type, offset);
  int rc;
  do {
    rc = ::fcntl(fd_, F_OFD_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

vyioLockFile::Result vyioLockFile::Acquire(qint64 offset) {
  if (fd_ < 0) return Result::Failed;
  std::lock_guard guard(mutex_);
  auto it = counts_.find(offset);
  if (it != counts_.end()) {
    ++it->second;
    return Result::Taken;
  }
  if (!SetLock(offset, F_WRLCK)) return errno == EAGAIN || errno == EACCES ? Result::HeldByOther : Result::Failed;
  counts_.emplace(offset, 1);
  return Result::Taken;
}

void vyioLockFile::Release(qint64 offset) {
  std::lock_guard guard(mutex_);
  auto it = counts_.find(offset);
  if (it == counts_.end()) return;
  if (--it->second > 0) return;
  counts_.erase(it);
  SetLock(offset, F_UNLCK);
}

void vyioLockFile::ReleaseAll() {
  std::lock_guard guard(mutex_);
  for (const auto& [offset, count] : counts_) SetLock(offset, F_UNLCK);
  counts_.clear();
}

bool vyioLockFile::HeldHere(qint64 offset) const {
  std::lock_guard guard(mutex_);
  return counts_.count(offset) != 0;
}

bool vyioLockFile::HeldElsewhere(qint64 offset) const {
  if (fd_ < 0) return false;
  struct flock lock = ByteLock(F_WRLCK, offset);
  if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

vyioLockFile::Result vyioLockFile::LockShare(bool exclusive) {
  if (fd_ < 0) return Result::Failed;
  if (SetLock(kShareOffset, exclusive ? F_WRLCK : F_RDLCK)) return Result::Taken;
  return errno == EAGAIN || errno == EACCES ? Result::HeldByOther : Result::Failed;
}

qint64 vyioLockFile::RecordOffset(short table, qint64 rowId) {
  return ((qint64(table) & 0x7FFF) + 1) << 40 | (rowId & ((qint64(1) << 40) - 1));
}

qint64 vyioLockFile::HeaderOffset(short header) { return (qint64(1) << 58) + (qint64(header) & 0xFFFF); }
