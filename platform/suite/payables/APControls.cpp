#include "suite/payables/APControls.h"

#include "suite/comerror.h"
#include "suite/companysettings.h"
#include "suite/options.h"

HRESULT CAPControls::get_TaxTracking(long* tracking) {
  if (!tracking) return E_POINTER;
  const QString folder = DataFolder();
  if (!vysuite::IsApplicationInstalled(folder, QStringLiteral("AP")))
    return vysuite::ReportError(E_FAIL, QString::fromLatin1(vyAPBusiness::kAPControlsProgId),
                                QStringLiteral("Accounts Payable is not installed for \"%1\".").arg(folder));
  *tracking = vysuite::PayablesSettings::Read(folder).taxTracking;
  return S_OK;
}
