// What the settings files (settingsfiles.h) say when one is not read or not
// written: the file, what stands at its name or its lock file's, whose that
// is, and what to do.
#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

namespace vyGuardedOpen {
struct Refusal;
}

namespace vyioSettingsFiles::Refusals {

// Something other than a plain file of one name at the settings file's
// name (`refused` is what the guarded open met there).
QString NotASettingsFile(const QString& path, const vyGuardedOpen::Refusal& refused);
// A plain file larger than any settings file.
QString TooLarge(const QString& path, uid_t owner, qint64 size);
// A file that could not be opened or read (`error` is errno).
QString CannotBeRead(const QString& path, int error);
// Something other than a plain file of one name at the lock file's name.
QString NotALockFile(const QString& lockFile, const vyGuardedOpen::Refusal& refused);
// Something other than a plain file of one name at the pending file's name
// (settingspending.h), where a write in place needs it.
QString NotAPendingFile(const QString& pendingFile, const vyGuardedOpen::Refusal& refused);
// The file `file` (the settings file at `path` itself, or its lock or
// pending file) that the system would not open for a write of the settings
// with the access mode `access` (O_RDONLY, O_WRONLY, O_RDWR): whose it is
// and what to change, where its modes refuse it (`error` is errno).
QString NotOpened(const QString& file, const QString& path, int error, int access);
// The record of a write that was cut off (`pendingFile`) that a reader
// cannot read (`error` is errno): the settings of `path` are not known.
QString PendingNotRead(const QString& path, const QString& pendingFile, int error);
// The record at the pending file's name (`pendingFile`, of `recordOwner`'s)
// that does not speak for the settings file at `path` (of `fileOwner`'s):
// its owner may not write that file, or others may write it who may not.
// A write in place, which goes through it, is not made.
QString RecordNotTrusted(const QString& path, const QString& pendingFile, uid_t recordOwner, uid_t fileOwner);
// The lock of `lockFile` held by another program for all the wait of the
// act (heldwait.h): whose program, where the system can tell
// (fileholder.h).
QString InUse(const QString& path, const QString& lockFile);
// A settings file that another program wrote over again under every read
// for as long as a read could wait.
QString WrittenOverAndOver(const QString& path);
// A write that failed (`error` is errno).
QString NotWritten(const QString& path, int error);
// No room in memory could be had for the file's settings to be read
// (`why` in the words of the system).
QString NotWorkedOn(const QString& path, const QString& why);
// A file whose text holds no settings that can be read, never written over.
QString NoSettingsIn(const QString& path);
// A save of a file opened to be read.
QString OpenedToRead(const QString& path);

}  // namespace vyioSettingsFiles::Refusals
