// Record locks that hold across processes and threads.
//
// Each open data file has its own descriptor on a lock file beside the data
// file ("<data file>.lck").  A record lock is an open-file-description
// byte-range lock (F_OFD_SETLK) on one byte whose offset is made of the
// table number and the record's row id, so two opens of one file, in one
// process or in two, are two users; the kernel drops the locks when the file
// is closed or the process dies.  Locks never touch the data file itself, so
// they never hold up a reader.
#pragma once

#include <QString>
#include <QtGlobal>
#include <map>
#include <mutex>

class vyioLockFile {
 public:
  enum class Result { Taken, HeldByOther, Failed };

  explicit vyioLockFile(const QString& dataFilePath);
  ~vyioLockFile();
  vyioLockFile(const vyioLockFile&) = delete;
  vyioLockFile& operator=(const vyioLockFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // Takes one count of a lock for this user; a lock this user holds already
  // is counted again.
  Result Acquire(qint64 offset);
  // Gives back one count; the lock goes when the last count does.
  void Release(qint64 offset);
  // Drops every lock of this user.
  void ReleaseAll();
  bool HeldHere(qint64 offset) const;
  // Whether another user holds the lock.
  bool HeldElsewhere(qint64 offset) const;

  // The whole file for this open: shared by every open, or exclusive.
  Result LockShare(bool exclusive);

  static qint64 RecordOffset(short table, qint64 rowId);
  static qint64 HeaderOffset(short header);
  static constexpr qint64 kShareOffset = qint64(1) << 59;

 private:
  bool SetLock(qint64 offset, short type) const;

  int fd_ = -1;
  mutable std::mutex mutex_;
  std::map<qint64, int> counts_;
};
