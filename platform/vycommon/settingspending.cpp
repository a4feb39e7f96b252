#include "vycommon/settingspending.h"

#include "vycommon/descriptor.h"
#include "vycommon/guardedopen.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/settingsrecordtrust.h"
#include "vycommon/settingsrefusals.h"
#include "vycommon/settingswriteback.h"

#include <QCryptographicHash>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyioSettingsFiles::Pending {
namespace {

// A record: this line, a line of the settings' size and SHA-256, then the
// settings themselves.
constexpr char kRecordMark[] = "vysettings pending 1\n";
constexpr qint64 kLargestRecord = kLargestSettingsFile + 256;

QByteArray HashOf(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray RecordOf(const QByteArray& bytes) {
  return QByteArray(kRecordMark) + QByteArray::number(bytes.size()) + ' ' + HashOf(bytes) + '\n' + bytes;
}

// The settings of a whole record; none for an unfinished one, or anything
// else.
std::optional<QByteArray> SettingsOf(const QByteArray& record) {
  if (!record.startsWith(kRecordMark)) return std::nullopt;
  const qsizetype headStart = qstrlen(kRecordMark);
  const qsizetype headEnd = record.indexOf('\n', headStart);
  if (headEnd < 0) return std::nullopt;
  const QList<QByteArray> head = record.mid(headStart, headEnd - headStart).split(' ');
  bool sized = false;
  const qsizetype size = head.size() == 2 ? head[0].toLongLong(&sized) : -1;
  if (!sized || record.size() - headEnd - 1 != size) return std::nullopt;
  QByteArray bytes = record.mid(headEnd + 1);
  if (HashOf(bytes) != head[1]) return std::nullopt;
  return bytes;
}

// All of the file open as `file`, from its start; none when it cannot be
// read or is larger than any record (errno EFBIG then).
std::optional<QByteArray> ReadFromStart(int file) {
  QByteArray bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::pread(file, buffer, sizeof buffer, bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, got);
    if (bytes.size() > kLargestRecord) {
      errno = EFBIG;
      return std::nullopt;
    }
  }
}

// Puts `bytes` at the start of the file open as `file`, cuts it after them
// and flushes it to the disk.  What the file held is never cut before the
// new bytes are in: a file killed in between holds its old bytes, or some of
// the new over the old, never less than either.
bool WriteFromStart(int file, const QByteArray& bytes, bool flush) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::pwrite(file, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    done += written;
  }
  return ::ftruncate(file, bytes.size()) == 0 && (!flush || ::fsync(file) == 0);
}

// The pending file, opened through the guarded open with `flags`: invalid,
// with why, when what stands there or its modes keep it from being opened;
// invalid and no why when nothing is there.
vyDescriptor OpenPendingFile(int folder, const QString& path, int flags, QString* why) {
  const QString pendingFile = FileOf(path);
  WriteBack::BeforeStep(Step::Pending, pendingFile);
  vyGuardedOpen::Refusal refused;
  vyDescriptor file = WriteBack::OpenFileOfTheProgram(folder, WriteBack::NameInFolder(pendingFile), flags, &refused);
  const int error = errno;
  if (!file.Valid() && error != ENOENT)
    *why = !refused.path.isEmpty() ? Refusals::NotAPendingFile(pendingFile, refused)
                                   : Refusals::NotOpened(pendingFile, path, error, flags & O_ACCMODE);
  errno = error;
  return file;
}

// Takes the lock of the pending file open as `pending` to write over the
// settings file: readers let it go once they have read, another write once
// it is done.  A lock held longer (a write that hangs, a lock a member took
// by hand) is waited for as the act's one wait (settingswriteback.h).  Why
// not, when it was held all that wait.
QString LockToWrite(int pending, const QString& path) {
  const int error = WriteBack::WaitForLock(pending, FileOf(path));
  if (error == 0) return {};
  return error == EWOULDBLOCK ? Refusals::InUse(path, FileOf(path)) : Refusals::NotWritten(FileOf(path), error);
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The settings file as it stands at its name now; none when nothing does.
std::optional<struct stat> SettingsFileNow(int folder, const QString& path) {
  struct stat file {};
  if (::fstatat(folder, WriteBack::NameInFolder(path).constData(), &file, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return file;
}

// Whether the record open as `pending` speaks for the settings file as it
// stands now (settingsrecordtrust.h): none stands for no file.
bool RecordCounts(int folder, const QString& path, int pending) {
  struct stat record {};
  const std::optional<struct stat> file = SettingsFileNow(folder, path);
  return file && ::fstat(pending, &record) == 0 && RecordTrust::Counts(record, *file);
}

// A new record of the settings file, made for this user alone to write (no
// one may open it to write before it has its mode), then given the group
// and the mode that let those who may write the settings file (`file`)
// use it too, and no one else.
vyDescriptor MakeRecord(int folder, const QString& path, const std::optional<struct stat>& file, QString* why) {
  const QString pendingFile = FileOf(path);
  WriteBack::BeforeStep(Step::Pending, pendingFile);
  vyGuardedOpen::Refusal refused;
  vyDescriptor made = vyGuardedOpen::OpenAt(folder, WriteBack::NameInFolder(pendingFile),
                                            O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR, &refused);
  if (!made.Valid()) {
    *why = !refused.path.isEmpty() ? Refusals::NotAPendingFile(pendingFile, refused)
                                   : Refusals::NotOpened(pendingFile, path, errno, O_RDWR);
    return made;
  }
  struct stat record {};
  if (!file || ::fstat(made.Get(), &record) != 0) return made;
  if (record.st_gid != file->st_gid && ::fchown(made.Get(), static_cast<uid_t>(-1), file->st_gid) == 0)
    record.st_gid = file->st_gid;
  (void)::fchmod(made.Get(), RecordTrust::ModeOfRecord(*file, record.st_gid));
  return made;
}

// Whether the record `record` may carry a write over the settings file
// `file`: one that speaks for it, or where none stands yet (the write
// makes it), one of this user's that no one else may write.
bool MayCarryTheWrite(const struct stat& record, const std::optional<struct stat>& file) {
  if (file) return RecordTrust::Counts(record, *file);
  return S_ISREG(record.st_mode) && record.st_uid == ::geteuid() && (record.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The record of a write in place over the settings file: the one at its
// name when it speaks for the file, else a new one; invalid, with why, when
// what stands there does not speak for the file or may not be written.
vyDescriptor OpenRecordToWrite(int folder, const QString& path, QString* why) {
  const std::optional<struct stat> file = SettingsFileNow(folder, path);
  if (file && S_ISREG(file->st_mode) && !RecordTrust::MayWrite(::geteuid(), *file)) {
    *why = Refusals::NotOpened(path, path, EACCES, O_WRONLY);
    return vyDescriptor();
  }
  const QByteArray name = WriteBack::NameInFolder(FileOf(path));
  struct stat record {};
  if (::fstatat(folder, name.constData(), &record, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(record.st_mode) &&
      !MayCarryTheWrite(record, file)) {
    *why = Refusals::RecordNotTrusted(path, FileOf(path), record.st_uid, file ? file->st_uid : ::geteuid());
    return vyDescriptor();
  }
  vyDescriptor pending = OpenPendingFile(folder, path, O_RDWR, why);
  if (!pending.Valid())
    return errno == ENOENT && why->isEmpty() ? MakeRecord(folder, path, file, why) : std::move(pending);
  if (::fstat(pending.Get(), &record) != 0 || !MayCarryTheWrite(record, file)) {
    *why = Refusals::RecordNotTrusted(path, FileOf(path), record.st_uid, file ? file->st_uid : ::geteuid());
    return vyDescriptor();
  }
  return pending;
}

// The settings file, opened to be written over.  The file that was read
// (`read`) is opened wherever its other names are; anything else is held to
// the rule of the names the program makes: a plain file of one name, made
// where nothing stands.
vyDescriptor OpenSettingsFile(int folder, const QString& path, const struct stat* read, QString* why) {
  WriteBack::BeforeStep(Step::WriteBack, path);
  const QByteArray name = WriteBack::NameInFolder(path);
  vyGuardedOpen::Refusal refused;
  vyDescriptor file;
  int error = ENOENT;
  if (read) {
    file = WriteBack::OpenSayingWhatIsThere(folder, name, O_WRONLY, &refused, vyGuardedOpen::Names::Any);
    error = errno;
    struct stat opened {};
    if (file.Valid() && (::fstat(file.Get(), &opened) != 0 || !SameFile(opened, *read))) {
      file.Reset();
      error = ENOENT;  // the file read is no longer there
    }
  }
  if (!file.Valid() && error == ENOENT && refused.path.isEmpty()) {
    file = WriteBack::OpenSayingWhatIsThere(folder, name, O_WRONLY | O_CREAT, &refused);
    error = errno;
  }
  if (!file.Valid())
    *why = !refused.path.isEmpty() ? Refusals::NotASettingsFile(path, refused)
                                   : Refusals::NotOpened(path, path, error, O_WRONLY);
  return file;
}

// Writes `bytes` over the settings file through the record open as
// `pending`, and empties the record.
QString WriteThrough(int folder, const QString& path, int pending, const QByteArray& bytes, const struct stat* read) {
  if (!WriteFromStart(pending, RecordOf(bytes), true)) return Refusals::NotWritten(FileOf(path), errno);
  QString why;
  const vyDescriptor file = OpenSettingsFile(folder, path, read, &why);
  if (!file.Valid()) return why;
  if (!WriteFromStart(file.Get(), bytes, true)) return Refusals::NotWritten(path, errno);
  // The settings are on the disk: the record is done with.  Its emptying is
  // flushed too: a record that came back after a power loss would be taken
  // over settings that a later write (of the owner, who replaces the file)
  // put in place.
  return WriteFromStart(pending, {}, true) ? QString() : Refusals::NotWritten(FileOf(path), errno);
}

}  // namespace

QString FileOf(const QString& path) { return path + QStringLiteral(".pending"); }

ReadersLook::ReadersLook(int folder, const QString& path) : path_(path) {
  // A record this user may not read is none the program leaves (it makes
  // its records for whoever may read the settings file): read past, as
  // one that does not speak for the file is.
  QString cannot;
  vyDescriptor file = OpenPendingFile(folder, path, O_RDONLY, &cannot);
  if (!file.Valid() || !RecordCounts(folder, path, file.Get())) return;
  record_ = std::move(file);
  while (!shared_) {
    shared_ = ::flock(record_.Get(), LOCK_SH | LOCK_NB) == 0;
    if (!shared_ && errno != EINTR) break;
  }
}

std::optional<QByteArray> ReadersLook::WholeSettings(QString* why) const {
  if (!record_.Valid()) return std::nullopt;
  const std::optional<QByteArray> record = ReadFromStart(record_.Get());
  if (!record) {
    if (const int error = errno; error != EFBIG) *why = Refusals::PendingNotRead(path_, FileOf(path_), error);
    return std::nullopt;
  }
  return SettingsOf(*record);
}

QString Finish(int folder, const QString& path) {
  // Only a plain file there may hold a record of a write; anything else
  // stands in the way of the next write in place alone.
  struct stat there {};
  // A record that does not speak for the settings file is left as it is.
  const std::optional<struct stat> file = SettingsFileNow(folder, path);
  if (::fstatat(folder, WriteBack::NameInFolder(FileOf(path)).constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(there.st_mode) || there.st_size == 0 || !file || !RecordTrust::Counts(there, *file))
    return {};
  QString why;
  const vyDescriptor pending = OpenPendingFile(folder, path, O_RDWR, &why);
  if (!pending.Valid()) return why.isEmpty() ? Refusals::NotWritten(FileOf(path), errno) : why;
  if (!RecordCounts(folder, path, pending.Get())) return {};
  if (const QString busy = LockToWrite(pending.Get(), path); !busy.isEmpty()) return busy;
  const std::optional<QByteArray> record = ReadFromStart(pending.Get());
  const std::optional<QByteArray> settings = record ? SettingsOf(*record) : std::nullopt;
  if (settings) {
    // The file at the name now is the one the killed write was writing.
    const std::optional<struct stat> standing = SettingsFileNow(folder, path);
    return WriteThrough(folder, path, pending.Get(), *settings, standing ? &*standing : nullptr);
  }
  // An unfinished record: its write never reached the settings file.
  return WriteFromStart(pending.Get(), {}, false) ? QString() : Refusals::NotWritten(FileOf(path), errno);
}

QString WriteOver(int folder, const QString& path, const QByteArray& bytes, const struct stat* read) {
  QString why;
  const vyDescriptor pending = OpenRecordToWrite(folder, path, &why);
  if (!pending.Valid()) return why.isEmpty() ? Refusals::NotWritten(FileOf(path), errno) : why;
  if (const QString busy = LockToWrite(pending.Get(), path); !busy.isEmpty()) return busy;
  return WriteThrough(folder, path, pending.Get(), bytes, read);
}

}  // namespace vyioSettingsFiles::Pending
