#include "vycommon/settingswriteback.h"

#include "vycommon/guardedopen.h"
#include "vycommon/heldwait.h"
#include "vycommon/settingspending.h"
#include "vycommon/settingsrefusals.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vyioSettingsFiles {
namespace WriteBack {
namespace {

std::function<void(Step, const QString&)>& StepHook() {
  static std::function<void(Step, const QString&)> hook;
  return hook;
}

// Whether the guarded open met something other than a plain file of one
// name (and said what), rather than failing as opens fail.
bool MetSomethingElse(const vyGuardedOpen::Refusal& refused) { return !refused.path.isEmpty(); }

// Writes all of `bytes` through `file` and flushes them to the disk; false,
// with errno set, when it cannot.
bool WriteAndFlush(int file, const QByteArray& bytes) { return vyWriteAll(file, bytes) && ::fsync(file) == 0; }

// A new file of a name no other file has beside the settings file `name`
// (made, never taken over), with that name in `made`.
vyDescriptor MakeNewFileBeside(int folder, const QByteArray& name, QByteArray* made) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr int kTries = 100;
  for (int tried = 0; tried < kTries; ++tried) {
    QByteArray candidate = name + '.';
    for (int letter = 0; letter < 6; ++letter)
      candidate += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    vyDescriptor file = vyGuardedOpen::OpenAt(folder, candidate, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (file.Valid() || errno != EEXIST) {
      *made = candidate;
      return file;
    }
  }
  return vyDescriptor();
}

// Removes the new file open as `file`, while it is still the one at `name`
// (never what another user may have put there since).
void RemoveNewFile(int folder, const QByteArray& name, int file) {
  struct stat made {};
  struct stat there {};
  if (::fstat(file, &made) == 0 && ::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      made.st_dev == there.st_dev && made.st_ino == there.st_ino)
    (void)::unlinkat(folder, name.constData(), 0);
}

// Whether the folder lets this user replace the settings file's name (and
// not only write the file): any name in a folder that is not sticky, in a
// sticky one only a name of this user's own file, or any where the folder
// is this user's (or the user is the superuser).
bool MayReplace(int folder, const struct stat* replaced) {
  struct stat place {};
  if (!replaced || ::fstat(folder, &place) != 0 || (place.st_mode & S_ISVTX) == 0) return true;
  const uid_t user = ::geteuid();
  return user == 0 || replaced->st_uid == user || place.st_uid == user;
}

// Whether the file that the guarded open refused at `name` for its other
// names is one that OpenFileOfTheProgram makes anew: this user's, and
// empty.
bool MadeAnewByAWrite(int folder, const QByteArray& name, const vyGuardedOpen::Refusal& refused) {
  struct stat there {};
  return refused.names > 1 && !refused.link &&
         ::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode) &&
         there.st_size == 0 && there.st_uid == ::geteuid();
}

}  // namespace

vyDescriptor OpenSayingWhatIsThere(int folder, const QByteArray& name, int flags, vyGuardedOpen::Refusal* refused,
                                   vyGuardedOpen::Names names) {
  vyDescriptor file = vyGuardedOpen::OpenAt(folder, name, flags, 0666, refused, names);
  if (file.Valid() || MetSomethingElse(*refused) || errno == ENOENT) return file;
  const int error = errno;
  (void)vyGuardedOpen::OpenAt(folder, name, O_RDONLY, 0666, refused, names);
  errno = error;
  return file;
}

vyDescriptor OpenFileOfTheProgram(int folder, const QByteArray& name, int flags, vyGuardedOpen::Refusal* refused) {
  vyDescriptor file = OpenSayingWhatIsThere(folder, name, flags, refused);
  if (file.Valid() || errno != EMLINK) return file;
  // Freed here, or by another program of this user's meanwhile; anything
  // else is refused again.
  const auto unheld = [](int other) { return ::flock(other, LOCK_EX | LOCK_NB) == 0; };
  (void)vyGuardedOpen::FreeNameOfSharedEmptyFile(folder, name, unheld);
  *refused = {};
  return OpenSayingWhatIsThere(folder, name, flags, refused);
}

int WaitForLock(int file, const QString& held) {
  bool begins = true;
  while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (!vyioHeldWait::Step(held, begins)) return EWOULDBLOCK;
    begins = false;
  }
  return 0;
}

QByteArray NameInFolder(const QString& path) { return QFile::encodeName(QFileInfo(path).fileName()); }

QString LockFileOf(const QString& path) { return path + QStringLiteral(".lock"); }

QString LockFileRefusal(int folder, const QString& path) {
  const QString lockFile = LockFileOf(path);
  vyGuardedOpen::Refusal refused;
  const vyDescriptor file = vyGuardedOpen::OpenAt(folder, NameInFolder(lockFile), O_RDONLY, 0666, &refused);
  if (file.Valid() || !MetSomethingElse(refused) || MadeAnewByAWrite(folder, NameInFolder(lockFile), refused))
    return {};
  return Refusals::NotALockFile(lockFile, refused);
}

QString TakeLock(int folder, const QString& path, vyDescriptor* lock) {
  const QString lockFile = LockFileOf(path);
  BeforeStep(Step::TakeLock, lockFile);
  // Open to read: a lock needs no more, so a lock file that another
  // member's umask left theirs alone to write still serves.  Its content
  // (a lock file of an earlier version holds text) is never looked at.
  vyGuardedOpen::Refusal refused;
  vyDescriptor file = OpenFileOfTheProgram(folder, NameInFolder(lockFile), O_RDONLY | O_CREAT, &refused);
  if (!file.Valid())
    return MetSomethingElse(refused) ? Refusals::NotALockFile(lockFile, refused)
                                     : Refusals::NotOpened(lockFile, path, errno, O_RDONLY);
  if (const int error = WaitForLock(file.Get(), lockFile); error != 0)
    return error == EWOULDBLOCK ? Refusals::InUse(path, lockFile) : Refusals::NotWritten(lockFile, error);
  *lock = std::move(file);
  return {};
}

QString Put(int folder, const QString& path, const QByteArray& bytes, const struct stat* replaced) {
  if (!MayReplace(folder, replaced)) return Pending::WriteOver(folder, path, bytes, replaced);
  BeforeStep(Step::WriteBack, path);
  QByteArray newName;
  const vyDescriptor made = MakeNewFileBeside(folder, NameInFolder(path), &newName);
  if (!made.Valid()) {
    // A folder that takes no new file of this user's may still let the
    // file in it be written.
    const int error = errno;
    return replaced && (error == EACCES || error == EPERM) ? Pending::WriteOver(folder, path, bytes, replaced)
                                                           : Refusals::NotWritten(path, error);
  }
  if (replaced && replaced->st_uid == ::geteuid()) (void)::fchmod(made.Get(), replaced->st_mode & 07777);
  if (!WriteAndFlush(made.Get(), bytes)) {
    const int error = errno;
    RemoveNewFile(folder, newName, made.Get());
    return Refusals::NotWritten(path, error);
  }
  if (::renameat(folder, newName.constData(), folder, NameInFolder(path).constData()) == 0) {
    (void)::fsync(folder);  // the new name, kept through a power loss
    return {};
  }
  // Something put at the name since it was read that the folder keeps
  // from being replaced (or that no file replaces): what stands there is
  // written over, where it may be.
  RemoveNewFile(folder, newName, made.Get());
  return Pending::WriteOver(folder, path, bytes, replaced);
}

void BeforeStep(Step step, const QString& path) {
  if (const auto& hook = StepHook()) hook(step, path);
}

}  // namespace WriteBack

void SetBeforeStepForTests(std::function<void(Step, const QString& path)> hook) {
  WriteBack::StepHook() = std::move(hook);
}

}  // namespace vyioSettingsFiles
