#include "suite/settings/Settings.h"

#include "suite/comerror.h"
#include "suite/masterfile.h"
#include "vycommon/header.h"

namespace {

constexpr short kSettingsHeader = 1;

QString source() { return QString::fromLatin1(QZSettings::kSettingsProgId); }

}  // namespace

HRESULT CSettings::LoadValues() {
  const QString folder = DataFolder();
  try {
    vysuite::FolderDataFile file(1);
    vyioStatus::Status status = vysuite::OpenMasterFile(file, folder);
    vyBool usePreferredJob;
    if (status == vyioStatus::Success) {
      vyioHeader header(file, kSettingsHeader);
      header.AttachColumn(QStringLiteral("SPREJOB"), usePreferredJob);
      status = header.Get(false);
    }
    if (status != vyioStatus::Success)
      return vysuite::ReportError(vyioStatus::ConvertToHRESULT(status), source(),
                                  QStringLiteral("The settings of \"%1\" could not be read: %2.")
                                      .arg(folder, vyioStatus::Describe(status)));
    usePreferredJob_ = usePreferredJob.Value();
    return S_OK;
  } catch (const x_abort_exception& error) {
    return vysuite::ReportError(VYIO_E_ABORT, source(), error.Text());
  }
}

HRESULT CSettings::get_UsePreferredJob(VARIANT_BOOL* use) {
  if (!use) return E_POINTER;
  if (!usePreferredJob_)
    return vysuite::ReportError(E_UNEXPECTED, source(), QStringLiteral("The settings were not loaded."));
  *use = *usePreferredJob_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
