#include "host/buildingfolder.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/plainnames.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The building folders of a data folder: "<data folder>/.company.new-XXXXXX".
constexpr char kPlace[] = ".company";
constexpr char kInfix[] = ".new-";

QString PlaceIn(const QString& target) { return QDir(target).filePath(QLatin1String(kPlace)); }

// What stands at `name` in the folder open at `target`, and whose it is:
// "a link of bob's"; empty when nothing does.
QString WhatStandsAt(int target, const QByteArray& name) {
  struct stat info {};
  if (::fstatat(target, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const QString what = S_ISREG(info.st_mode) ? QStringLiteral("a file") : vyioPlainNames::WhatIsAt(info.st_mode);
  return QStringLiteral("%1 of %2's").arg(what, vyioModes::UserName(info.st_uid));
}

QString InTheWay(const QString& targetPath, const QByteArray& name, const QString& what) {
  return QStringLiteral("\"%1\" is there already (%2), where the company's own of that name goes. Move it away and "
                        "start again.")
      .arg(QDir(targetPath).filePath(QFile::decodeName(name)), what);
}

// Moves `name` from the folder open at `from` to the folder open at `to`,
// unless something is there; errno EEXIST when something is.
bool MoveOne(int from, int to, const QByteArray& name) {
  if (::renameat2(from, name.constData(), to, name.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  // A file system that cannot move only where nothing is: looked at first.
  struct stat info {};
  if (::fstatat(to, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(from, name.constData(), to, name.constData()) == 0;
}

bool IsFolderAt(int folder, const QByteArray& name) {
  struct stat info {};
  return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

BuildingFolder BuildingFolder::MakeIn(const QString& target) {
  BuildingFolder building(std::make_unique<vyWorkFolder>(PlaceIn(target), QLatin1String(kInfix)));
  if (!building.IsValid()) {
    const int error = errno;
    building.error_ = QStringLiteral("no folder can be made in \"%1\" to build the company in (%2)")
                          .arg(target, vySystemError(error));
  }
  return building;
}

vyWorkFolder::Found BuildingFolder::TakeOver(const QString& path, BuildingFolder* taken) {
  std::unique_ptr<vyWorkFolder> folder;
  const vyWorkFolder::Found found = vyWorkFolder::TakeOver(path, &folder);
  if (folder) *taken = BuildingFolder(std::move(folder));
  return found;
}

bool BuildingFolder::IsNamedAsOne(const QString& target, const QString& name) {
  return vyWorkFolder::IsNamedAs(name, PlaceIn(target), QLatin1String(kInfix));
}

void BuildingFolder::Drop(const QByteArray& name) {
  if (IsValid()) (void)::unlinkat(folder_->Descriptor(), name.constData(), 0);
}

BuildingFolder::MoveIn BuildingFolder::MoveInto(int target, const QString& targetPath,
                                                const std::function<void()>& afterEach) {
  MoveIn result;
  if (!IsValid()) {
    result.error = QStringLiteral("nothing was built to move into \"%1\"").arg(targetPath);
    return result;
  }
  const QList<QByteArray> names = folder_->ContentNames();
  for (const QByteArray& name : names) {
    if (const QString what = WhatStandsAt(target, name); !what.isEmpty()) {
      result.error = InTheWay(targetPath, name, what);
      return result;
    }
  }
  for (const QByteArray& name : names) {
    if (!MoveOne(folder_->Descriptor(), target, name)) {
      const int error = errno;
      const QString what = error == EEXIST ? WhatStandsAt(target, name) : QString();
      result.error = !what.isEmpty() ? InTheWay(targetPath, name, what)
                                     : QStringLiteral("\"%1\" cannot be moved into \"%2\" (%3)")
                                           .arg(QDir(Path()).filePath(QFile::decodeName(name)), targetPath,
                                                vySystemError(error));
      break;
    }
    result.anyMoved = true;
    if (IsFolderAt(target, name)) (void)vyioModes::TakeParentsStickyBit(target, name);
    if (afterEach) afterEach();
  }
  // The new names on the disk before the folder, marked whole, goes: a name
  // a power loss takes back is still in it for the next start to move.
  if (result.anyMoved) (void)::fsync(target);
  return result;
}
