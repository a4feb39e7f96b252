// The host's "upgrade data folder" step: when the data folder was written
// by an older data version of the module, the upgrade entries of the loaded
// components convert its data files before any task runs.
#pragma once

#include "vycommon/upgraderun.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The data version the module's components write.
inline constexpr x_data_version kModuleDataVersion{20, 3, 1, 0};

// The module's data files, in the order they are converted.
QStringList ModuleDataFileCodes();

struct FolderUpgradeResult {
  bool ran = false;   // the folder was older and the upgrade ran
  short status = 0;   // 0, or the status that stopped it
  QStringList messages;
};

// Upgrades the process's data folder with the components at those paths,
// reporting each step.
FolderUpgradeResult UpgradeDataFolder(const QStringList& componentPaths,
                                      const std::function<void(const x_upgrade_progress&)>& progress);

// The components that take part in data-file conversions (those with an
// upgrade entry), kept loaded for the life of the object.  While loaded they
// also convert the files a task changes at run time (a custom log whose
// design changed), so the host keeps them for its whole run.
class DataUpgradeComponents {
 public:
  explicit DataUpgradeComponents(const QStringList& componentPaths);
  ~DataUpgradeComponents();
  DataUpgradeComponents(const DataUpgradeComponents&) = delete;
  DataUpgradeComponents& operator=(const DataUpgradeComponents&) = delete;

  int Count() const { return static_cast<int>(modules_.size()); }

 private:
  std::vector<HMODULE> modules_;
};
