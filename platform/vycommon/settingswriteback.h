// The writing side of the settings files (settingsfiles.h): the lock that a
// write holds from its read to its end, and the write of the changes back
// over the file.  Every name is opened through the guarded open, in the
// folder open at `folder`; `path` names the settings file for a person.
#pragma once

#include "vycommon/descriptor.h"
#include "vycommon/guardedopen.h"
#include "vycommon/settingsfiles.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace vyioSettingsFiles::WriteBack {

// Opens `name` in the folder open at `folder` with `flags` through the
// guarded open.  When the open fails as opens fail (this user may not write
// what is there, say), an open to read tells whether something else stands
// there than a file the open takes, so that `refused` can say what and
// whose it is.
vyDescriptor OpenSayingWhatIsThere(int folder, const QByteArray& name, int flags, vyGuardedOpen::Refusal* refused,
                                   vyGuardedOpen::Names names = vyGuardedOpen::Names::One);

// Opens `name`, a file that the program makes beside the settings file and
// keeps there (its lock file, its pending file), as OpenSayingWhatIsThere
// does, of one name.  One of this user's that holds nothing and has other
// names too (a copy of the folder made with `cp -al` gives each file there
// a second name) loses its name here once no program holds it, and is
// opened, or made, anew: the copy keeps its own.
vyDescriptor OpenFileOfTheProgram(int folder, const QByteArray& name, int flags, vyGuardedOpen::Refusal* refused);

// Takes the lock of the file open as `file` to write (LOCK_EX).  A lock
// that another program holds (its write takes milliseconds; one held longer
// is held by a program that hangs, or by a person) is waited for as the
// act's one wait for what other programs hold (heldwait.h): at most one
// busy wait in all that an act waits, however many writes it makes, said
// while it lasts past half a second (naming `held`, the file, and whose
// program holds it), and never past a SIGTERM.  0 once it is taken, else errno (EWOULDBLOCK
// when it was held all that wait).
int WaitForLock(int file, const QString& held);

// The name of the settings file (or lock file) at `path` in its folder.
QByteArray NameInFolder(const QString& path);

// The name of the lock file that the settings file at `path` is written
// under.
QString LockFileOf(const QString& path);

// Why what stands at the lock file's name would not be taken as one;
// empty when a plain file of one name is there, or nothing, or one that a
// write makes anew (OpenFileOfTheProgram).  Makes none.
QString LockFileRefusal(int folder, const QString& path);

// Takes the lock file of the settings file (made when missing), and its
// lock, to write: a lock that another program holds is waited for as
// WaitForLock does.  Why not, when it is not taken.
QString TakeLock(int folder, const QString& path, vyDescriptor* lock);

// Puts `bytes` in place of the settings file: a new file beside it, with
// the mode of `replaced` (the file as it was read, when there was one and it
// is the user's own) or else the umask's, written, flushed to the disk and
// renamed over the name; where the folder keeps the name from being
// replaced (another member's file in a sticky folder), written over the file
// itself through the pending record.  Why not, when it is not written.
QString Put(int folder, const QString& path, const QByteArray& bytes, const struct stat* replaced);

// Runs the tests' hook, when one is set, before `step` opens `path`.
void BeforeStep(Step step, const QString& path);

}  // namespace vyioSettingsFiles::WriteBack
