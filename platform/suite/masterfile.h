// The module's master file ("QZM", "master.qzm") of a data folder, as the
// suite's servers open it: by its code when a loaded component declared the
// kind (a missing file is then made with its tables), else by its path.
#pragma once

#include "suite/folderfile.h"

namespace vysuite {

inline constexpr char kMasterFileCode[] = "QZM";

// The path of the master file of `folder`.
QString MasterFilePath(const QString& folder);
// Opens the master file of `folder` on `file`.
vyioStatus::Status OpenMasterFile(FolderDataFile& file, const QString& folder);

}  // namespace vysuite
