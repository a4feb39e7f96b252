// Writes refused to a child process, as a user meets them: a folder that
// is not the user's to write in, and a full disk.  The superuser writes past
// file modes, so a test that needs a write refused runs the writer as a
// child process for which they hold: as the first ordinary user of
// ordinaryusers.h, whose user it then is.
#pragma once

#include <QString>
#include <QtGlobal>

class QProcess;

namespace vytest {

struct ChildLimits {
  // File modes hold for the child: it runs as the first ordinary user
  // (vytest::OrdinaryUser::First), the superuser's child too, with its
  // registry, state and home folders of its own (ChildFolders).
  bool fileModesHold = false;
  // No file grows past this many bytes: a write past it fails as on a full
  // disk (-1: no limit).
  qint64 largestFile = -1;
};

// The exit code of a child that could not take its limits.
constexpr int kLimitsNotTaken = 125;

// Makes `process` start its program under `limits`; for a child for which
// file modes hold, its environment (the process's own, unless set) gets
// folders of its own that it may write in.
void StartUnderLimits(QProcess& process, const ChildLimits& limits);

// From now on this process removes no name from a folder it holds open
// (an unlinkat relative to a folder's descriptor fails with EPERM), as a
// program killed before it removed anything there; removals by path (a
// test's own folders at its end) go on.  For an act, whose process this
// lasts for.  False where the system cannot refuse them.
[[nodiscard]] bool RefuseRemovalsInOpenFolders();

// Makes a folder read-only (nothing can be made, renamed or removed in
// it), the test's user's own: no other user may write in it either.
[[nodiscard]] bool MakeReadOnlyFolder(const QString& folder);
// Makes such a folder writable by the test's user again.
[[nodiscard]] bool MakeWritableFolder(const QString& folder);

}  // namespace vytest
