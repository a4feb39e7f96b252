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

// The name of the settings file (or lock file) at `path` in its folder.
QByteArray NameInFolder(const QString& path);

// The name of the lock file that the settings file at `path` is written
// under.
QString LockFileOf(const QString& path);

// Why what stands at the lock file's name would not be taken as one;
// empty when a plain file of one name is there, or nothing.  Makes none.
QString LockFileRefusal(int folder, const QString& path);

// Takes the lock file of the settings file (made when missing), and its
// lock, to write: a lock that another program holds is waited for a
// moment, never longer.  Why not, when it is not taken.
QString TakeLock(int folder, const QString& path, vyDescriptor* lock);

// Takes the lock of the settings file to read it, shared with other
// readers: a writer is waited for as long as TakeLock waits for one.  The
// file is read without the lock (and `lock` stays invalid) where there is
// none to take: where no write has made the lock file yet, where this user
// may not open it or something else stands at its name (which keeps out
// every write but its owner's), and where a writer holds it longer, which
// has stopped, the pending record of its write (settingspending.h) saying
// what it was writing.
void TakeSharedLock(int folder, const QString& path, vyDescriptor* lock);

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
