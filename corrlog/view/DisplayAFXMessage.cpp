#include "corrlog/view/DisplayAFXMessage.h"

#include "com/bstr.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/InvisibleDialog.h"
#include "corrlog/view/LetterviewModule.h"
#include "mfc/modulestate.h"
#include "mfc/msgbox.h"

QString CDisplayAFXMessage::GetRegistryScript() {
  // The ProgID keys this script makes carry the module's name; the class key
  // names the suite's ProgIDs.  Callers make the class by CLSID.
  return LetterviewClassScript("{0FBC7DAF-78B1-4317-BA06-CA8D752D67F0}", "DisplayAFXMessage Class",
                               "Letterview.DisplayAFXMessage", "Brackwater.Corvell.DisplayAFXMessage");
}

HRESULT CDisplayAFXMessage::ShowMessage(BSTR text, unsigned short type, unsigned short minorHelp,
                                        unsigned short majorHelp, short* result) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CInvisibleDialog dialog(nullptr, QStringFromBSTR(text), type | MB_TOPMOST, minorHelp, majorHelp);
  (void)dialog.DoModal();
  if (result) *result = static_cast<short>(dialog.Result());
  return S_OK;
}

HRESULT CDisplayAFXMessage::DisplayHRErrorMessage(BSTR message, HRESULT error) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  letterview::DisplayHRError(QStringFromBSTR(message), error);
  return S_OK;
}
