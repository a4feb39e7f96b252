// Writes refused to a child process, as a user meets them: a folder that
// is not the user's to write in, and a full disk.  The superuser writes past
// file modes, so a test that needs a write refused runs the writer as a
// child process for which they hold.
#pragma once

#include <QString>
#include <QtGlobal>

class QProcess;

namespace vytest {

struct ChildLimits {
  // File modes hold for the child, the superuser's too: its child drops
  // the powers that pass them (to override modes and to act as a file's
  // owner) before it runs the program.
  bool fileModesHold = false;
  // No file grows past this many bytes: a write past it fails as on a full
  // disk (-1: no limit).
  qint64 largestFile = -1;
};

// The exit code of a child that could not take its limits.
constexpr int kLimitsNotTaken = 125;

// Makes `process` start its program under `limits`.
void StartUnderLimits(QProcess& process, const ChildLimits& limits);

// Makes a folder read-only (nothing can be made, renamed or removed in
// it); when run by the superuser it becomes another user's (nobody's) too.
[[nodiscard]] bool MakeReadOnlyFolder(const QString& folder);
// Makes such a folder the test's own and writable again.
[[nodiscard]] bool MakeWritableFolder(const QString& folder);

}  // namespace vytest
