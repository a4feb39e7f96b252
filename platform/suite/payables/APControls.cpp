/*
 * Reads company-wide payables settings from the data folder of the object's connection, going back
 * to the store on each call.
 */
#include "suite/payables/APControls.h"

#include "com/bstr.h"
#include "suite/comerror.h"
#include "suite/companysettings.h"
#include "suite/jobcostdata/store.h"
#include "suite/options.h"

HRESULT CAPControls::get_TaxTracking(long* tracking) {
  if (!tracking) return E_POINTER;
  const QString folder = DataFolder();
  // Checked first so that a folder without the application gives an error instead of a tracking
  // value.
  if (!vysuite::IsApplicationInstalled(folder, QStringLiteral("AP")))
    return vysuite::ReportError(E_FAIL, QString::fromLatin1(vyAPBusiness::kAPControlsProgId),
                                QStringLiteral("Accounts Payable is not installed for \"%1\".").arg(folder));
  *tracking = vysuite::PayablesSettings::Read(folder).taxTracking;
  return S_OK;
}

HRESULT CAPControls::get_DefaultTaxGroup(BSTR* group) {
  if (!group) return E_POINTER;
  HRESULT hr = S_OK;
  const auto setting = vysuite::jc::TableStore(DataFolder(), vysuite::jc::TableNamed(vysuite::jc::kPayablesSettings))
                           .Find({{QStringLiteral("Setting"), vyioValue::FromText(QStringLiteral("DefaultTaxGroup"))}}, &hr);
  // A missing row just means the setting was not made, and the caller gets an empty string with
  // S_OK. Other failures are passed on and leave the output untouched.
  if (FAILED(hr) && hr != VYIO_E_NO_SUCH_ROW) return hr;
  *group = SysAllocStringFromQString(setting ? setting->Text(QStringLiteral("Value")) : QString());
  return S_OK;
}
