#include "suite/settings/Settings.h"

#include "suite/comerror.h"
#include "suite/masterfile.h"
#include "vycommon/datafile.h"
#include "vycommon/header.h"
#include "suite/jobcostdata/store.h"

#include "com/bstr.h"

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
    if (const HRESULT hr = LoadDefaultCategories(folder); FAILED(hr))
      return vysuite::ReportError(hr, source(), QStringLiteral("The job-cost settings of \"%1\" could not be read.").arg(folder));
    usePreferredJob_ = usePreferredJob.Value();
    return S_OK;
  } catch (const x_abort_exception& error) {
    return vysuite::ReportError(VYIO_E_ABORT, source(), vyioDescribeAbort(error));
  }
}

HRESULT CSettings::get_UsePreferredJob(VARIANT_BOOL* use) {
  if (!use) return E_POINTER;
  if (!usePreferredJob_)
    return vysuite::ReportError(E_UNEXPECTED, source(), QStringLiteral("The settings were not loaded."));
  *use = *usePreferredJob_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CSettings::LoadDefaultCategories(const QString& folder) {
  const vysuite::jc::TableStore settings(folder, vysuite::jc::TableNamed(vysuite::jc::kJobCostSettings));
  for (size_t i = 0; i < defaultCategories_.size(); ++i) {
    HRESULT hr = S_OK;
    const auto row =
        settings.Find({{QStringLiteral("Setting"), vyioValue::FromText(QStringLiteral("DefaultCategory%1").arg(i + 1))}}, &hr);
    // A data folder without job cost has no default categories.
    if (FAILED(hr) && hr != VYIO_E_NO_SUCH_ROW && hr != vyioStatus::ConvertToHRESULT(vyioStatus::FileNotFound)) return hr;
    defaultCategories_[i] = row ? row->Text(QStringLiteral("Value")) : QString();
  }
  return S_OK;
}

HRESULT CSettings::GetDefaultCategory(long costTypeIndex, BSTR* category) {
  if (!category) return E_POINTER;
  if (costTypeIndex < 1 || costTypeIndex > static_cast<long>(defaultCategories_.size()))
    return vysuite::ReportError(E_INVALIDARG, source(), QStringLiteral("%1 is not a cost-type index.").arg(costTypeIndex));
  if (!usePreferredJob_)
    return vysuite::ReportError(E_UNEXPECTED, source(), QStringLiteral("The settings were not loaded."));
  *category = SysAllocStringFromQString(defaultCategories_[size_t(costTypeIndex - 1)]);
  return S_OK;
}
