// Taking a lock file (QLockFile) that another program may hold, as the
// registry's hives and the event log are written under one.  The wait ends
// at a deadline the caller gives, and at once when the process is asked to
// end (win/processend.h).
//
// Where the data-file layer is in the process, it steps the wait (it sets
// the stepper as it loads, and takes it back as it unloads): the wait is
// then one of the act's waits for what other programs hold, bounded once
// for the whole act and said past half a second, naming the lock file and
// whose program holds it (vycommon/heldwait.h).  Elsewhere (a program with
// no data files, and no windows) each wait is one of its own.
#pragma once

#include <QDeadlineTimer>

#include <chrono>

class QLockFile;
class QString;

namespace vyLockFileWait {

// One step of a wait for the lock file at `path`: a pause of a few
// milliseconds, or false at once when the wait is to end.  `begins` marks a
// wait's first step; `longest` is how long it may last from its act's first
// wait.
using Stepper = bool (*)(const QString& path, bool begins, std::chrono::milliseconds longest);
// Sets the process's stepper (none: each wait is one of its own); the one
// set before.
Stepper SetStepper(Stepper stepper);

// Takes `lock`, waiting while another program holds it, until `deadline` at
// the latest.  False when it was not taken: the wait ran out, the process
// was asked to end, or the lock file cannot be made.
[[nodiscard]] bool Take(QLockFile& lock, QDeadlineTimer deadline);

}  // namespace vyLockFileWait
