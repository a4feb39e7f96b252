#include "suite/datafolder.h"

#include "suite/companysettings.h"
#include "suite/folderfile.h"
#include "suite/jobcostfile.h"
#include "suite/options.h"
#include "suite/rightsstore.h"
#include "suite/suitestore.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFileInfo>

namespace vysuite {
namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

bool writeDefaultSettings(const QString& folder) {
  const SuiteStore store(folder);
  bool written = true;
  for (const QString& application : DefaultInstalledApplications())
    written = store.SetValueIfUnset(QStringLiteral("Applications"), application, true) && written;
  if (!store.Value(QStringLiteral("JobCost"), QStringLiteral("CategoryUsage")))
    written = JobCostSettings{}.Write(folder) && written;
  if (!store.Value(QStringLiteral("Payables"), QStringLiteral("TaxTracking")))
    written = PayablesSettings{}.Write(folder) && written;
  return written;
}

// The kinds of data files of the module that a new data folder holds.
QStringList dataFileCodes() {
  return {QStringLiteral("QZM"), QStringLiteral("QZD"), QStringLiteral("QZL"), QStringLiteral("QZV")};
}

// Creates, in the folder, each declared kind that is missing.
bool createMissingDataFiles(const QString& folder, QString* error) {
  for (const QString& code : dataFileCodes()) {
    if (!vyioFileKinds::Find(code)) continue;
    FolderDataFile file;
    const vyioStatus::Status status = file.OpenIn(folder, code, true);
    if (status != vyioStatus::Success) {
      setError(error, QStringLiteral("The data file %1 could not be created: %2.")
                          .arg(vyioFileKinds::FileName(code), vyioStatus::Describe(status)));
      return false;
    }
  }
  return true;
}

QString userName() {
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const QString name = qEnvironmentVariable(variable);
    if (!name.isEmpty()) return name;
  }
  return QDir::home().dirName();
}

}  // namespace

QString CurrentDataFolder() { return vyPath::DataFolder(); }

QString CurrentUserName() {
  static const QString name = userName();
  return name;
}

bool InitializeDataFolder(const QString& folder, QString* error) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    setError(error, QStringLiteral("The data folder \"%1\" could not be made.").arg(folder));
    return false;
  }
  if (!writeDefaultSettings(folder)) {
    setError(error, QStringLiteral("The suite's settings could not be written in \"%1\".").arg(folder));
    return false;
  }
  if (!CreateJobCostFile(folder)) {
    setError(error, QStringLiteral("The job-cost data file could not be made in \"%1\".").arg(folder));
    return false;
  }
  const RightsStore rights(folder);
  if (!rights.Exists() && !rights.GrantEveryRight(CurrentUserName())) {
    setError(error, QStringLiteral("The rights store could not be written in \"%1\".").arg(folder));
    return false;
  }
  return true;
}

QString EnsureDefaultDataFolder(QString* error) {
  if (!vyPath::DataRootIsText(error)) return {};
  const QString folder = QFileInfo(vyPath::DataFolder()).absoluteFilePath();
  if (!InitializeDataFolder(folder, error)) return {};
  vyPath::SetDataFolder(folder);
  if (!createMissingDataFiles(folder, error)) return {};
  return folder;
}

}  // namespace vysuite
