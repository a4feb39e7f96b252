/*
 * Builds the sentences a person is shown when settings cannot be read or written, out of what the
 * caller has already found: a path, an errno value, an owner's id or what a guarded open met. No
 * state is kept between calls. The writers in settingswriteback.cpp hand these texts back as their
 * result, where an empty string means success, so the text is itself the sign of failure. Causes
 * are tried from the most exact to the most general: the guarded open's own words or the file's
 * modes first, the system's error text last.
 */
#include "vycommon/settingsrefusals.h"

#include "vycommon/descriptor.h"
#include "vycommon/fileholder.h"
#include "vycommon/filemodes.h"
#include "vycommon/guardedopen.h"
#include "vycommon/settingsfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vyioSettingsFiles::Refusals {
namespace {

// The sentences add "'s" to this, so the fallback has to read well there too: "someone's".
QString WhoseIs(const vyGuardedOpen::Refusal& refused) {
  return refused.ownerKnown ? vyioModes::UserName(refused.owner) : QStringLiteral("someone");
}

}  // namespace

QString NotASettingsFile(const QString& path, const vyGuardedOpen::Refusal& refused) {
  // A file of several names is explained by the refusal itself. This comes first, so the wording
  // below deals only with links and other kinds of entry.
  if (refused.names > 1) return refused.Why();
  if (refused.link)
    return QStringLiteral("\"%1\" is a link of %2's, which is never followed to read or write settings: it could lead "
                          "them anywhere. Move it away and put the settings file itself in its place.")
        .arg(path, WhoseIs(refused));
  // The words " of one name" are added only where the open allowed just one; where more were
  // allowed, that advice would be untrue.
  return QStringLiteral("\"%1\" is %2 of %3's, not a settings file, and is never opened as one: only a plain "
                        "file%4 is. Move it away and start again.")
      .arg(path, refused.what, WhoseIs(refused),
           refused.allowed == vyGuardedOpen::Names::One ? QStringLiteral(" of one name") : QString());
}

QString TooLarge(const QString& path, uid_t owner, qint64 size) {
  // The two strings go in together, then each number takes the lowest place left: the size %3, the
  // limit %4.
  return QStringLiteral("\"%1\" is %2's and holds %3 bytes, more than a settings file takes (%4 bytes at most), "
                        "so it is never read. Move it away and start again.")
      .arg(path, vyioModes::UserName(owner))
      .arg(size)
      .arg(kLargestSettingsFile);
}

QString CannotBeRead(const QString& path, int error) {
  return QStringLiteral("\"%1\" cannot be read: %2.").arg(path, vySystemError(error));
}

QString NotALockFile(const QString& lockFile, const vyGuardedOpen::Refusal& refused) {
  if (refused.names > 1) return refused.Why();
  // A link is named as such here, ahead of whatever kind the refusal gives in `what`.
  return QStringLiteral("\"%1\" stands in its way: settings are written under a lock file of that name, and %2 of "
                        "%3's is there, which is never opened as one. Move it away and start again.")
      .arg(lockFile, refused.link ? QStringLiteral("a link") : refused.what, WhoseIs(refused));
}

QString NotAPendingFile(const QString& pendingFile, const vyGuardedOpen::Refusal& refused) {
  if (refused.names > 1) return refused.Why();
  return QStringLiteral("\"%1\" stands in its way: settings written over another member's file are written first "
                        "into a file of that name, and %2 of %3's is there, which is never opened as one. Move it away "
                        "and start again.")
      .arg(pendingFile, refused.link ? QStringLiteral("a link") : refused.what, WhoseIs(refused));
}

QString NotOpened(const QString& file, const QString& path, int error, int access) {
  // The access modes are values to compare, not bits to test, as O_RDONLY is 0. Anything but
  // read-only or write-only asks for both rights.
  const int asked = access == O_RDONLY ? R_OK : access == O_WRONLY ? W_OK : R_OK | W_OK;
  const QString why = error == EACCES ? vyioModes::WhyNotOpenable(file, asked) : QString();
  // Reached for every error but EACCES, and for EACCES when the modes give no reason. The message
  // then names `file`, the one that failed, not `path`.
  if (why.isEmpty()) return NotWritten(file, error);
  if (file == path) return QStringLiteral("The settings were not written: %1.").arg(why);
  // TakeLock comes here with O_RDONLY: for "a.ini" the sentence says that its write needs
  // "a.ini.lock", and why that could not be read.
  return QStringLiteral("The settings of \"%1\" were not written: their write needs \"%2\", and %3.")
      .arg(path, file, why);
}

QString PendingNotRead(const QString& path, const QString& pendingFile, int error) {
  // Only reading is asked about, since a reader needs no more of the record.
  const QString why = error == EACCES ? vyioModes::WhyNotOpenable(pendingFile, R_OK) : QString();
  return QStringLiteral("The settings of \"%1\" cannot be read: a write of them was cut off, and what it was "
                        "writing is in \"%2\", which cannot be read (%3).")
      .arg(path, pendingFile, why.isEmpty() ? vySystemError(error) : why);
}

QString RecordNotTrusted(const QString& path, const QString& pendingFile, uid_t recordOwner, uid_t fileOwner) {
  // The places do not follow the parameters' order: %2 is the settings file's owner and %4 the
  // record's. %3 and %4 each appear twice and are filled at both places.
  return QStringLiteral("The settings of \"%1\" were not written: a write over that file of %2's goes first through "
                        "\"%3\", and a file of %4's is there that may be written by someone who may not write the "
                        "settings file, so it is never taken for them. %4 (or the owner of the data folder) removes it "
                        "(rm \"%3\"); the next write makes its own.")
      .arg(path, vyioModes::UserName(fileOwner), pendingFile, vyioModes::UserName(recordOwner));
}

QString InUse(const QString& path, const QString& lockFile) {
  // Looked up only now, after the wait has ended, so the holder may be unknown; the sentence then
  // says "another program".
  const QString holder = vyioHolderWords(lockFile);
  return QStringLiteral("\"%1\" is in use: %2 is writing its settings, and held \"%3\" for as long as this one "
                        "could wait. Its settings were not written; try again.")
      .arg(path, holder.isEmpty() ? QStringLiteral("another program") : holder, lockFile);
}

QString WrittenOverAndOver(const QString& path) {
  return QStringLiteral("The settings of \"%1\" cannot be read whole: another program wrote the file over again "
                        "while it was read, each time, for as long as this one could wait. Try again.")
      .arg(path);
}

QString NotWritten(const QString& path, int error) {
  return QStringLiteral("\"%1\" could not be written: %2.").arg(path, vySystemError(error));
}

QString NotWorkedOn(const QString& path, const QString& why) {
  return QStringLiteral("The settings of \"%1\" could not be worked on: no room for them could be had in memory (%2).")
      .arg(path, why);
}

QString NoSettingsIn(const QString& path) {
  return QStringLiteral("\"%1\" holds text that is not settings, so it is not written over. Mend it, or move it "
                        "away, and try again.")
      .arg(path);
}

QString OpenedToRead(const QString& path) {
  return QStringLiteral("\"%1\" was opened to be read, not written.").arg(path);
}

}  // namespace vyioSettingsFiles::Refusals
