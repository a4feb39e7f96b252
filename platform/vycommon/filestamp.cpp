/*
 * Builds a stamp from one stat call and the clock, returning early with what is certain so far.
 */
#include "vycommon/filestamp.h"

#include <algorithm>
#include <sys/stat.h>
#include <time.h>

vyioFileStamp vyioFileStamp::Of(const QString& path) {
  constexpr qint64 kTimesSettledNs = 1'000'000'000;
  struct stat info {};
  if (::stat(path.toUtf8().constData(), &info) != 0) return {};
  vyioFileStamp stamp;
  stamp.exists = true;
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return stamp;
  const auto ns = [](const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
  // Setting a modification time back still moves the change time, so the later counts.
  const qint64 latest = std::max(ns(info.st_mtim), ns(info.st_ctim));
  // An age of 0.4 s, or a negative one (file time ahead of the clock), stays unknown.
  if (ns(now) - latest < kTimesSettledNs) return stamp;
  stamp.known = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.modifiedNs = ns(info.st_mtim);
  stamp.changedNs = ns(info.st_ctim);
  stamp.size = info.st_size;
  return stamp;
}
