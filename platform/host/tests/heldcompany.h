// A company made in a folder of its own, for the cases of a start that
// meets one of its data files held by another program.
#pragma once

#include "suite/datafolder.h"
#include "suite/folderfile.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace heldstarttest {

struct HeldCompany {
  HeldCompany() : folder(vytest::MakeTestFolder(QStringLiteral("company"))) {
    made = !vysuite::EnsureDataFolder(folder, &error).isEmpty();
    vyPath::SetDataFolder(QString());
    master = QFileInfo(QDir(folder).filePath(QStringLiteral("master.qzm"))).canonicalFilePath();
  }
  QString folder;
  QString master;
  QString error;
  bool made = false;
};

// A step of a start: whether the master file of `folder` opens.
inline bool TheMasterFileOpens(const QString& folder) {
  vysuite::FolderDataFile file;
  return file.OpenIn(folder, QStringLiteral("QZM"), false) == vyioStatus::Success;
}

}  // namespace heldstarttest
