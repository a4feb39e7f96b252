// A file's (or folder's) identity, times and size, taken only once its times
// have settled: file times move in steps of the kernel's clock tick, so a
// change made within a tick of the last one may leave them as they were.  A
// stamp taken that soon is unknown and matches nothing; a known stamp that
// still matches means the file has not been written (a folder: no entry
// added, removed or renamed) since it was taken.  Whether the file is there
// at all is known either way.
#pragma once

#include <QString>
#include <QtGlobal>

struct vyioFileStamp {
  bool exists = false;  // something stands at the path
  bool known = false;   // its times have settled: the fields below are set
  quint64 device = 0;
  quint64 inode = 0;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;
  qint64 size = 0;

  static vyioFileStamp Of(const QString& path);
  // Both known and the same.
  bool Matches(const vyioFileStamp& other) const { return known && other.known && Same(other); }

 private:
  bool Same(const vyioFileStamp& other) const {
    return device == other.device && inode == other.inode && modifiedNs == other.modifiedNs &&
           changedNs == other.changedNs && size == other.size;
  }
};
