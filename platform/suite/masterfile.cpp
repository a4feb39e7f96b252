/*
 * Opens a folder's master file by its code when that file kind is registered, and otherwise by the
 * path that MasterFilePath builds and resolves.
 */
#include "suite/masterfile.h"

#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

namespace vysuite {

QString MasterFilePath(const QString& folder) {
  return vyPath::ResolveExisting(vyPath::Join(folder, QStringLiteral("master.qzm")));
}

vyioStatus::Status OpenMasterFile(FolderDataFile& file, const QString& folder) {
  const QString code = QString::fromLatin1(kMasterFileCode);
  if (vyioFileKinds::Find(code)) return file.OpenIn(folder, code, true);
  return file.Open(MasterFilePath(folder));
}

}  // namespace vysuite
