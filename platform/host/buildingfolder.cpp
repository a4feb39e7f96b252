#include "host/buildingfolder.h"

#include "vycommon/descriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kBuildingInfix[] = ".new-";

// Writes the folder's list of names to disk, so that a move into it
// outlasts a power loss.
void SyncFolder(const QString& folder) {
  const vyDescriptor descriptor(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.Valid()) (void)::fsync(descriptor.Get());
}

}  // namespace

BuildingFolder::BuildingFolder(const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()), folder_(target_, QLatin1String(kBuildingInfix)) {
  TakeOnTheGroupOfTheTarget();
}

void BuildingFolder::TakeOnTheGroupOfTheTarget() {
  struct stat place {};
  if (!IsValid() || ::lstat(QFile::encodeName(target_).constData(), &place) != 0 || !S_ISDIR(place.st_mode)) return;
  targetMode_ = place.st_mode & 07777;
  // Still private while it is built; what is made in it takes the group
  // (a group the user is not in cannot be given, and the folder keeps the
  // user's).
  struct stat building {};
  if (::fstat(folder_.Descriptor(), &building) != 0) return;
  if (building.st_gid != place.st_gid && ::fchown(folder_.Descriptor(), static_cast<uid_t>(-1), place.st_gid) != 0)
    return;
  (void)::fchmod(folder_.Descriptor(), (building.st_mode & 07777) | S_ISGID);
}

BuildingFolder::MoveIn BuildingFolder::MoveInPlace() {
  if (!IsValid()) return MoveIn::Failed;
  // A rename replaces a missing target or an empty folder in one step, and
  // never a folder that holds anything.
  if (::renameat(AT_FDCWD, QFile::encodeName(Path()).constData(), AT_FDCWD, QFile::encodeName(target_).constData()) ==
      0) {
    folder_.MovedAway();
    if (targetMode_) (void)::fchmod(folder_.Descriptor(), *targetMode_);
    SyncFolder(QFileInfo(target_).absolutePath());
    return MoveIn::Done;
  }
  const int error = errno;
  if (error == ENOTEMPTY || error == EEXIST) return MoveIn::TargetTaken;
  error_ = QStringLiteral("it cannot be moved to \"%1\" (%2)").arg(target_, vySystemError(error));
  return MoveIn::Failed;
}

QStringList BuildingFolder::RemoveDeadBuilds(const QString& target) {
  return vyWorkFolder::RemoveDead(target, QLatin1String(kBuildingInfix)).kept;
}
