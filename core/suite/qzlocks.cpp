#include "core/suite/qzlocks.h"

#include "hqm/rcstring.h"
#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/guardedopen.h"
#include "vycommon/heldwait.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr short kProgramLockTable = 7;
constexpr short kLockStatusDiskFull = 5;
constexpr short kLockStatusWriteProtected = 6;
constexpr short kLockStatusHeldByOther = 7;
constexpr short kLockStatusNoRecord = 11;
constexpr int kFileLockTries = 5;
constexpr int kFileLockWaitMs = 100;

// Fills the key of a program's lock record into the file's record buffer.
void setProgramKey(short file, unsigned short program) {
  xio_init_record(file, kProgramLockTable);
  x_value_def value;
  value.number = program / 1000;
  xio_put_field(file, xio_num(file, 2, kProgramLockTable, QStringLiteral("PLMAIN")), value);
  value.Clear();
  value.number = program % 1000;
  xio_put_field(file, xio_num(file, 2, kProgramLockTable, QStringLiteral("PLSUB")), value);
}

// Shows a Phrasebank message in the style of the program-lock messages.
void showMessage(UINT id, const QStringList& replacements = {}) {
  hqmRCString message("Phrasebank");
  message.AddString(id);
  for (const QString& replacement : replacements) message.AddReplacement(replacement);
  message.Display(hqmStyleProgramLock);
}

void showProgramLocked(const CString& lockedTask, const CString& startingTask) {
  showMessage(404, {lockedTask, lockedTask, startingTask});
}

// A file name without any folder in it.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
         !name.contains(u'/') && !name.contains(u'\\');
}

// Makes the folder `name` of the data folder when it is missing, as
// folders are made in a data folder (vyioModes::MakeFolderAt), so that the
// users who share the data folder can take locks in it as their umask
// says, and none may remove another's lock file where the data folder
// keeps them from removing each other's files.
void makeFolder(const QString& data, const char* name) {
  const vyDescriptor folder(::open(QFile::encodeName(data).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) (void)vyioModes::MakeFolderAt(folder.Get(), name);
}

// The lock file `name` in the folder open at `folder`, opened for reading
// only and made as the umask allows, so that every user who may read it
// can take it, after a holder of another user's was killed and left it too
// (the lock is the descriptor's, not the mode's).  Opened as it is when it
// is there, and made only when it is not: in a folder with the sticky bit,
// an open that may create is refused on another user's file.  -1 with
// errno set when it cannot be opened (and `refusal` filled when anything but
// a plain file of one name stands there: a link is never followed).  One of
// this user's that a killed holder left empty and that has other names too
// (a copy of the folder made with `cp -al`) is made anew once nobody holds it.
int openLockFile(int folder, const char* name, vyGuardedOpen::Refusal* refusal) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int file = vyGuardedOpen::OpenAt(folder, name, O_RDONLY, 0666, refusal).Release();
    if (file < 0 && errno == EMLINK) {
      const auto unheld = [](int lockFile) { return ::flock(lockFile, LOCK_EX | LOCK_NB) == 0; };
      if (vyGuardedOpen::FreeNameOfSharedEmptyFile(folder, name, unheld)) {
        if (refusal) *refusal = {};
        continue;
      }
      errno = EMLINK;
      return -1;
    }
    if (file >= 0 || errno != ENOENT) return file;
    file = vyGuardedOpen::OpenAt(folder, name, O_RDONLY | O_CREAT | O_EXCL, 0666, refusal).Release();
    if (file >= 0 || errno != EEXIST) return file;  // made by another meanwhile: opened as it is
  }
  return -1;
}

// The pause after a failed try of the lock file at `path`, made of steps of
// the act's one wait for what other programs hold (vycommon/heldwait.h),
// so that no number of tries or locks waits longer than it; false, at
// once, when that wait has run out or the program was asked to end: no
// more tries then.  `begins`: the pause after the first try.
bool pauseBeforeNextTry(const QString& path, bool begins) {
  const QDeadlineTimer pause(kFileLockWaitMs);
  while (!pause.hasExpired()) {
    if (!vyioHeldWait::Step(path, begins)) return false;
    begins = false;
  }
  return true;
}

}  // namespace

short qzUtilsLockProgram(short file, unsigned short program, const CString& task) {
  setProgramKey(file, program);
  if (xio_rd_record(file, kProgramLockTable, 0, 1) == kLockStatusNoRecord &&
      xio_wr_record(file, kProgramLockTable) == 0)
    xio_lock_record(file, kProgramLockTable);
  const short status = xio_status(file);
  if (status == kLockStatusDiskFull) showMessage(405);
  if (status == kLockStatusWriteProtected) showMessage(406);
  if (status == kLockStatusHeldByOther) showProgramLocked(task, QStringLiteral("another session of ") + task);
  return status;
}

short qzUtilsTestProgramLock(short file, unsigned short program, const CString& lockedTask,
                             const CString& startingTask) {
  setProgramKey(file, program);
  const short read = xio_rd_record(file, kProgramLockTable, 0, 0);
  if (read != 0) return read == kLockStatusNoRecord ? 0 : read;
  const short tested = xio_test_lock(file, kProgramLockTable);
  if (tested == 0) {
    xio_unlock_record(file, kProgramLockTable, 0);
    return 0;
  }
  if (tested == kLockStatusHeldByOther) showProgramLocked(lockedTask, startingTask);
  return tested;
}

CString qzMiscellaneousFolder() {
  const QString data = vyPath::DataFolder();
  const QString folder = vyPath::Join(data, QStringLiteral("misc"));
  QDir().mkpath(data);
  makeFolder(data, "misc");
  return folder + u'/';
}

qzSystemFileLock::qzSystemFileLock(const char* name) {
  const QString fileName = QString::fromUtf8(name ? name : "");
  // The name comes from callers: a folder in it would put the lock elsewhere.
  if (!isPlainFileName(fileName)) {
    m_sWhy = QStringLiteral("the lock file's name \"%1\" is not a plain file name").arg(fileName);
    return;
  }
  m_sPath = qzMiscellaneousFolder() + fileName;
  for (int attempt = 0; attempt < kFileLockTries; ++attempt) {
    m_Status = TryOnce();
    if (m_Status != Failed || !pauseBeforeNextTry(m_sPath, attempt == 0)) return;
  }
}

namespace {

// Why another user's lock file cannot be opened: made for that user alone
// (a umask that keeps others out), it keeps the lock from everyone else
// until it is removed, whoever starts again.
QString othersLockFile(int folder, const QString& path, const QByteArray& name) {
  struct stat info {};
  if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid == ::geteuid())
    return {};
  const QString owner = vyioModes::UserName(info.st_uid);
  return QStringLiteral("its lock file \"%1\" is %2's and cannot be opened by %3 (a program of %2's made it for %2 "
                        "alone, and was stopped before it removed it): starting again does not change that. Once no "
                        "program of %2's uses this company, the file may be removed")
      .arg(path, owner, vyioModes::RunningUserName());
}

}  // namespace

qzSystemFileLock::LockStatus qzSystemFileLock::TryOnce() {
  // Neither the miscellaneous folder nor the lock file is followed when it
  // is a link: either could make the open create a file outside the data
  // folder.
  const QByteArray folderPath = QFile::encodeName(QFileInfo(m_sPath).path());
  const QByteArray fileName = QFile::encodeName(QFileInfo(m_sPath).fileName());
  vyDescriptor folder = vyDescriptor::OpenFolder(folderPath);
  if (!folder.Valid()) {
    const int error = errno;
    const bool link = error == ELOOP || error == ENOTDIR;
    m_sWhy = link ? QStringLiteral("the folder \"%1\" of its lock file is not a folder (a link in its place is never "
                                   "followed)")
                        .arg(QFile::decodeName(folderPath))
                  : QStringLiteral("the folder \"%1\" of its lock file cannot be opened (%2)")
                        .arg(QFile::decodeName(folderPath), vySystemError(error));
    return link ? Refused : Failed;
  }
  vyGuardedOpen::Refusal refusal;
  vyDescriptor file(openLockFile(folder.Get(), fileName.constData(), &refusal));
  const int openError = errno;
  struct stat opened {}, current {};
  const bool plain = file.Valid() && ::fstat(file.Get(), &opened) == 0 && S_ISREG(opened.st_mode);
  // Held exclusively, and still the file of that name (not one that its last
  // holder deleted while this try opened it).
  const bool held = plain && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 &&
                    ::fstatat(folder.Get(), fileName.constData(), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
                    opened.st_ino == current.st_ino && opened.st_dev == current.st_dev;
  if (held) {
    m_File = std::move(file);
    m_Folder = std::move(folder);
    m_sWhy.clear();
    return Held;
  }
  const bool refused = !file.Valid() ? !refusal.path.isEmpty() : !plain;
  const QString others =
      !file.Valid() && openError == EACCES ? othersLockFile(folder.Get(), m_sPath, fileName) : QString();
  if (refused && refusal.names > 1)
    m_sWhy = refusal.Why().chopped(1);
  else if (refused)
    m_sWhy = QStringLiteral("its lock file \"%1\" is not a plain file (a link or a folder in its place is never "
                            "followed)")
                 .arg(m_sPath);
  else if (!others.isEmpty())
    m_sWhy = others;
  else if (!file.Valid())
    m_sWhy = QStringLiteral("its lock file \"%1\" cannot be opened (%2)").arg(m_sPath, vySystemError(openError));
  else
    m_sWhy = QStringLiteral("its lock file \"%1\" is held by another session").arg(m_sPath);
  return refused ? Refused : Failed;
}

qzSystemFileLock::~qzSystemFileLock() {
  if (m_Status != Held) return;
  // Deleted while still held, so nobody takes a lock on the old file; in
  // the folder it was made in (a link put in that folder's place since is
  // not followed), and only while the name is still the held file's.
  const QByteArray fileName = QFile::encodeName(QFileInfo(m_sPath).fileName());
  struct stat held {}, named {};
  if (::fstat(m_File.Get(), &held) == 0 &&
      ::fstatat(m_Folder.Get(), fileName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_ino == named.st_ino && held.st_dev == named.st_dev)
    ::unlinkat(m_Folder.Get(), fileName.constData(), 0);
}
