#include "host/buildingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kBuildingSuffix[] = ".new-";
constexpr char kUniquePart[] = "XXXXXX";  // what mkdtemp makes unique
// A folder made and then taken for a dead builder's by another start
// before it was locked is made anew, a few times at most.
constexpr int kMostTries = 8;

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether `path` still names the folder that `descriptor` is open on.
bool NamesFolderOf(int descriptor, const QByteArray& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A descriptor of the folder at `path`, locked for this process alone;
// -1 when another holds it, or it is gone, or it is not a folder (a link
// is not followed).
int LockFolder(const QByteArray& path) {
  const int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return -1;
  // The folder is checked again once locked: another start may have
  // removed it meanwhile.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || !NamesFolderOf(descriptor, path)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Writes the folder's list of names to disk, so that a move into it
// outlasts a power loss.
void SyncFolder(const QString& folder) {
  const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)::fsync(descriptor);
  ::close(descriptor);
}

bool IsBuildingFolderOf(const QString& name, const QString& prefix) {
  return name.size() == prefix.size() + static_cast<qsizetype>(sizeof kUniquePart - 1) && name.startsWith(prefix);
}

}  // namespace

BuildingFolder::BuildingFolder(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
  const QByteArray pattern = QFile::encodeName(target_ + QLatin1String(kBuildingSuffix) + QLatin1String(kUniquePart));
  for (int attempt = 0; attempt < kMostTries; ++attempt) {
    QByteArray path = pattern;
    if (!::mkdtemp(path.data())) {
      error_ = QStringLiteral("no folder can be made beside \"%1\" (%2)").arg(target_, SystemError(errno));
      return;
    }
    descriptor_ = LockFolder(path);
    if (descriptor_ >= 0) {
      path_ = QFile::decodeName(path);
      return;
    }
  }
  error_ = QStringLiteral("no folder made beside \"%1\" could be kept").arg(target_);
}

BuildingFolder::~BuildingFolder() {
  if (descriptor_ < 0) return;
  // Removed while still locked, so that no other start meets it half gone.
  if (!movedIn_) (void)QDir(path_).removeRecursively();
  ::close(descriptor_);
}

BuildingFolder::MoveIn BuildingFolder::MoveInPlace() {
  if (!IsValid()) return MoveIn::Failed;
  // A rename replaces a missing target or an empty folder in one step, and
  // never a folder that holds anything.
  if (::renameat(AT_FDCWD, QFile::encodeName(path_).constData(), AT_FDCWD, QFile::encodeName(target_).constData()) ==
      0) {
    movedIn_ = true;
    SyncFolder(QFileInfo(target_).absolutePath());
    return MoveIn::Done;
  }
  const int error = errno;
  if (error == ENOTEMPTY || error == EEXIST) return MoveIn::TargetTaken;
  error_ = QStringLiteral("it cannot be moved to \"%1\" (%2)").arg(target_, SystemError(error));
  return MoveIn::Failed;
}

int BuildingFolder::RemoveDeadBuilds(const QString& target) {
  const QFileInfo place(QFileInfo(target).absoluteFilePath());
  const QDir parent = place.dir();
  const QString prefix = place.fileName() + QLatin1String(kBuildingSuffix);
  int removed = 0;
  for (const QString& name : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
    if (!IsBuildingFolderOf(name, prefix)) continue;
    const QString path = parent.filePath(name);
    const int descriptor = LockFolder(QFile::encodeName(path));
    if (descriptor < 0) continue;  // a living builder's
    if (QDir(path).removeRecursively()) ++removed;
    ::close(descriptor);
  }
  return removed;
}
