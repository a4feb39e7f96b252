#include "suite/masterfile.h"

#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

namespace vysuite {

vyioStatus::Status OpenMasterFile(FolderDataFile& file, const QString& folder) {
  const QString code = QString::fromLatin1(kMasterFileCode);
  if (vyioFileKinds::Find(code)) return file.OpenIn(folder, code, true);
  return file.Open(vyPath::ResolveExisting(vyPath::Join(folder, QStringLiteral("master.qzm"))));
}

}  // namespace vysuite
