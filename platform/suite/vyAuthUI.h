// The suite's sign-in dialog: asks the user for a user name and password.
#pragma once

#include "suite/vyAuthInterfaces.h"

namespace vyAuthUI {

struct ICredentialDlg : IUnknown {
  // Shows the dialog (the user name starts as the security manager's user,
  // when one is given).  HRESULT_FROM_WIN32(ERROR_CANCELLED) when the user
  // cancels.
  virtual HRESULT Show(ISecurity* security) = 0;
  // What the user entered in the last showing that ended with OK.
  virtual HRESULT get_UserName(BSTR* name) = 0;
  virtual HRESULT get_Password(BSTR* password) = 0;
};

inline constexpr CLSID CLSID_CredentialDlg = MakeGuid("A39ADFAC-1EF0-4678-A4BF-28CCF1A70ACA");
inline constexpr char kCredentialDlgProgId[] = "vyAuthUI.CredentialDlg";
// The answer of a cancelled dialog.
inline constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);

}  // namespace vyAuthUI

template <> inline constexpr IID IIDOf<vyAuthUI::ICredentialDlg> = MakeGuid("C64BFC44-E018-4087-A327-7D3B8E36973A");
