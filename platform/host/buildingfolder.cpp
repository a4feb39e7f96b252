#include "host/buildingfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kBuildingInfix[] = ".new-";

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes the folder's list of names to disk, so that a move into it
// outlasts a power loss.
void SyncFolder(const QString& folder) {
  const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

BuildingFolder::BuildingFolder(const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()), folder_(target_, QLatin1String(kBuildingInfix)) {}

BuildingFolder::MoveIn BuildingFolder::MoveInPlace() {
  if (!IsValid()) return MoveIn::Failed;
  // A rename replaces a missing target or an empty folder in one step, and
  // never a folder that holds anything.
  if (::renameat(AT_FDCWD, QFile::encodeName(Path()).constData(), AT_FDCWD, QFile::encodeName(target_).constData()) ==
      0) {
    folder_.MovedAway();
    SyncFolder(QFileInfo(target_).absolutePath());
    return MoveIn::Done;
  }
  const int error = errno;
  if (error == ENOTEMPTY || error == EEXIST) return MoveIn::TargetTaken;
  error_ = QStringLiteral("it cannot be moved to \"%1\" (%2)").arg(target_, SystemError(error));
  return MoveIn::Failed;
}

QStringList BuildingFolder::RemoveDeadBuilds(const QString& target) {
  return vyWorkFolder::RemoveDead(target, QLatin1String(kBuildingInfix)).kept;
}
