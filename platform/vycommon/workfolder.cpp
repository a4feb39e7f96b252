#include "vycommon/workfolder.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kUniquePart[] = "XXXXXX";  // what mkdtemp makes unique
constexpr qsizetype kUniqueLength = sizeof kUniquePart - 1;
// The mark inside a work folder, written first: it holds the folder's name.
constexpr char kMarkName[] = ".work-folder";
// The mark of a work folder whose work is whole (vyWorkFolder::MarkWhole).
constexpr char kWholeName[] = ".work-whole";
// A folder made and then held by another run's look at it before it was
// locked is made anew, a few times at most.
constexpr int kMostTries = 8;

// Whether `path` still names the folder that `descriptor` is open on.
bool NamesFolderOf(int descriptor, const QByteArray& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Locks the folder open at `descriptor` for this process alone; false when
// another holds it, or `path` no longer names it.
bool TakeLock(int descriptor, const QByteArray& path) {
  // Checked again once locked: another run may have removed it meanwhile.
  return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && NamesFolderOf(descriptor, path);
}

// A descriptor of the folder at `path`, locked for this process alone;
// invalid when another holds it, or it is gone, or it is not a folder.
vyDescriptor LockFolder(const QByteArray& path) {
  vyDescriptor descriptor = vyDescriptor::OpenFolder(path);
  if (descriptor.Valid() && !TakeLock(descriptor.Get(), path)) descriptor.Reset();
  return descriptor;
}

// Whether `info` is of something the user who runs the program owns and no
// one else may write in.
bool OwnedByThisUser(const struct stat& info) { return info.st_uid == ::geteuid() && (info.st_mode & 0022) == 0; }

// Whether the folder open at `folder` is as mkdtemp makes one for the user
// who runs the program: theirs, and theirs alone (0700), so that no other
// user (the superuser aside) can have put anything in it.  The set-group-id
// bit it takes from a folder that several users share only names its group.
bool IsMadeAsWorkFolder(int folder) {
  struct stat info {};
  return ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && OwnedByThisUser(info) &&
         (info.st_mode & 07777 & ~S_ISGID) == 0700;
}

QByteArray MarkText(const QByteArray& path) { return QFileInfo(QFile::decodeName(path)).fileName().toUtf8() + '\n'; }

bool WriteMark(int folder, const QByteArray& path) {
  vyDescriptor mark(::openat(folder, kMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!mark.Valid()) return false;
  const QByteArray text = MarkText(path);
  const bool written = ::write(mark.Get(), text.constData(), static_cast<size_t>(text.size())) == text.size();
  return ::close(mark.Release()) == 0 && written;
}

// Whether the folder open at `folder` holds the mark that names it: a
// plain file (not a link, nor another name of a file elsewhere) of the user
// who runs the program.
bool HoldsItsMark(int folder, const QByteArray& path) {
  const vyDescriptor mark(::openat(folder, kMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!mark.Valid()) return false;
  const QByteArray expected = MarkText(path);
  struct stat info {};
  QByteArray text(expected.size() + 1, '\0');
  const bool plain =
      ::fstat(mark.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && OwnedByThisUser(info);
  const ssize_t read = plain ? ::read(mark.Get(), text.data(), static_cast<size_t>(text.size())) : -1;
  return read == expected.size() && text.left(read) == expected;
}

// The names in the folder open at `folder`.
QList<QByteArray> NamesIn(int folder) {
  QList<QByteArray> names;
  (void)vyEachNameIn(folder, [&names](const QByteArray& name) { names << name; });
  return names;
}

// Removes the folder open at `descriptor` and named `path`: what it holds,
// its mark last (a removal that stops half way, at a kill or at something
// that cannot be removed, leaves a folder still marked, which a later run
// finishes), then the folder itself while the name is still its own (rmdir
// never follows a link, and removes only an empty folder).
bool RemoveFolder(int descriptor, const QByteArray& path) {
  return vyEmptyFolder(descriptor, kMarkName) && (::unlinkat(descriptor, kMarkName, 0) == 0 || errno == ENOENT) &&
         NamesFolderOf(descriptor, path) && ::rmdir(path.constData()) == 0;
}

// Whether the folder open at `folder` and named `path` is one this program
// made: made as a work folder is, and marked, or still empty (its maker
// ended before it wrote the mark, or after it removed it; an empty folder
// holds nothing of anyone's).
bool MadeByThisProgram(int folder, const QByteArray& path) {
  return IsMadeAsWorkFolder(folder) && (HoldsItsMark(folder, path) || NamesIn(folder).isEmpty());
}

bool IsWorkFolderName(const QString& name, const QString& prefix) {
  if (name.size() != prefix.size() + kUniqueLength || !name.startsWith(prefix)) return false;
  const QStringView unique = QStringView(name).right(kUniqueLength);
  return std::all_of(unique.begin(), unique.end(),
                     [](QChar c) { return c.unicode() < 128 && std::isalnum(static_cast<unsigned char>(c.unicode())); });
}

}  // namespace

vyWorkFolder::vyWorkFolder(const QString& place, const QString& infix) {
  const QString absolute = QFileInfo(place).absoluteFilePath();
  const QByteArray pattern = QFile::encodeName(absolute + infix + QLatin1String(kUniquePart));
  for (int attempt = 0; attempt < kMostTries; ++attempt) {
    QByteArray path = pattern;
    if (!::mkdtemp(path.data())) {
      error_ = QStringLiteral("no folder can be made beside \"%1\" (%2)").arg(absolute, vySystemError(errno));
      return;
    }
    vyDescriptor descriptor = LockFolder(path);
    if (!descriptor.Valid()) {
      (void)::rmdir(path.constData());  // still empty: nothing was put in it
      continue;
    }
    if (!WriteMark(descriptor.Get(), path)) {
      error_ = QStringLiteral("nothing can be written in \"%1\" (%2)").arg(QFile::decodeName(path), vySystemError(errno));
      (void)RemoveFolder(descriptor.Get(), path);
      return;
    }
    descriptor_ = std::move(descriptor);
    path_ = QFile::decodeName(path);
    return;
  }
  error_ = QStringLiteral("no folder made beside \"%1\" could be kept").arg(absolute);
}

vyWorkFolder::vyWorkFolder(QString path, vyDescriptor descriptor)
    : path_(std::move(path)), descriptor_(std::move(descriptor)) {}

vyWorkFolder::~vyWorkFolder() {
  // Removed while still locked, so that no other run meets it half gone.
  if (IsValid() && !movedAway_ && !leftForALaterRun_) (void)Remove();
}

bool vyWorkFolder::Remove() { return RemoveFolder(descriptor_.Get(), QFile::encodeName(path_)); }

void vyWorkFolder::MovedAway() {
  movedAway_ = true;
  if (!IsValid()) return;
  // Through the descriptor, which follows the folder wherever it went; and
  // with the mode it would have had if made there, no longer mkdtemp's.
  (void)::unlinkat(descriptor_.Get(), kMarkName, 0);
  (void)vyioModes::GiveFolderTheMadeMode(descriptor_.Get());
}

bool vyWorkFolder::MarkWhole() {
  if (!IsValid()) return false;
  const vyDescriptor mark(
      ::openat(descriptor_.Get(), kWholeName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // The mark and its name on the disk before anything moves on the strength of it.
  return mark.Valid() && ::fsync(mark.Get()) == 0 && ::fsync(descriptor_.Get()) == 0;
}

bool vyWorkFolder::IsWhole() const {
  struct stat info {};
  return IsValid() && ::fstatat(descriptor_.Get(), kWholeName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && OwnedByThisUser(info);
}

QList<QByteArray> vyWorkFolder::ContentNames() const {
  QList<QByteArray> names;
  if (!IsValid()) return names;
  for (const QByteArray& name : NamesIn(descriptor_.Get()))
    if (name != kMarkName && name != kWholeName) names << name;
  return names;
}

bool vyWorkFolder::IsNamedAs(const QString& name, const QString& place, const QString& infix) {
  return IsWorkFolderName(name, QFileInfo(place).fileName() + infix);
}

vyWorkFolder::Found vyWorkFolder::TakeOver(const QString& path, std::unique_ptr<vyWorkFolder>* taken) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0) return Found::Gone;
  if (!S_ISDIR(info.st_mode)) return Found::NotThisPrograms;  // a link or a file: never made here
  vyDescriptor descriptor = vyDescriptor::OpenFolder(name);
  // Another user's (their dead work folder too) is theirs to take over.
  if (!descriptor.Valid()) return errno == ENOENT ? Found::Gone : Found::NotThisPrograms;
  if (::flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) return Found::HeldByItsMaker;
  // Looked at once locked: another run may have removed it meanwhile.
  if (!NamesFolderOf(descriptor.Get(), name)) return Found::Gone;
  if (!MadeByThisProgram(descriptor.Get(), name)) return Found::NotThisPrograms;
  taken->reset(new vyWorkFolder(path, std::move(descriptor)));
  return Found::TakenOver;
}

vyWorkFolder::Leftovers vyWorkFolder::RemoveDead(const QString& place, const QString& infix) {
  const QFileInfo absolute(QFileInfo(place).absoluteFilePath());
  const QDir parent = absolute.dir();
  Leftovers leftovers;
  for (const QString& name : parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (!IsNamedAs(name, absolute.filePath(), infix)) continue;
    const QString path = parent.filePath(name);
    std::unique_ptr<vyWorkFolder> dead;
    switch (TakeOver(path, &dead)) {
      case Found::TakenOver:
        if (dead->Remove()) ++leftovers.removed;
        dead->LeaveForALaterRun();  // removed now, or as far as it could be
        break;
      case Found::NotThisPrograms: leftovers.kept << path; break;
      case Found::HeldByItsMaker:
      case Found::Gone: break;
    }
  }
  return leftovers;
}
