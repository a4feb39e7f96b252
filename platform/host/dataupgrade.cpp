/*
 * Converts an older data folder through the upgrade entries of the components, and separately
 * keeps the components that have such an entry loaded.
 */
#include "host/dataupgrade.h"

#include "vycommon/suitedll.h"

QStringList ModuleDataFileCodes() {
  return {QStringLiteral("QZM"), QStringLiteral("QZD"), QStringLiteral("QZV"), QStringLiteral("QZL")};
}

FolderUpgradeResult UpgradeDataFolder(const QStringList& componentPaths,
                                      const std::function<void(const x_upgrade_progress&)>& progress) {
  FolderUpgradeResult result;
  vyUpgradeRun run(kModuleDataVersion);
  // A folder that needs no upgrade returns before any component is added, with `ran` false and
  // status 0.
  if (!run.FolderNeedsUpgrade()) return result;
  for (const QString& path : componentPaths) (void)run.AddComponent(path);
  result.ran = true;
  result.status = run.UpgradeFolder(ModuleDataFileCodes(), progress);
  result.messages = run.Messages();
  return result;
}

DataUpgradeComponents::DataUpgradeComponents(const QStringList& componentPaths) {
  for (const QString& path : componentPaths) {
    HMODULE module = xdll_load_dll(path);
    if (!module) continue;
    // Only modules with the entry stay loaded, each freed once by the destructor; the others are
    // freed at once.
    if (xdll_get_function(module, "x_upgrade_dllcall")) modules_.push_back(module);
    else (void)xdll_free_dll(module);
  }
}

DataUpgradeComponents::~DataUpgradeComponents() {
  for (HMODULE module : modules_) (void)xdll_free_dll(module);
}
