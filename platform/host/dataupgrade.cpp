#include "host/dataupgrade.h"

QStringList ModuleDataFileCodes() {
  return {QStringLiteral("QZM"), QStringLiteral("QZD"), QStringLiteral("QZV"), QStringLiteral("QZL")};
}

FolderUpgradeResult UpgradeDataFolder(const QStringList& componentPaths,
                                      const std::function<void(const x_upgrade_progress&)>& progress) {
  FolderUpgradeResult result;
  vyUpgradeRun run(kModuleDataVersion);
  if (!run.FolderNeedsUpgrade()) return result;
  for (const QString& path : componentPaths) (void)run.AddComponent(path);
  result.ran = true;
  result.status = run.UpgradeFolder(ModuleDataFileCodes(), progress);
  result.messages = run.Messages();
  return result;
}
