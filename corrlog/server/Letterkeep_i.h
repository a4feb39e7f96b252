// Letterkeep's COM identities: the login holder's class and interface, its
// type library and AppID, and the interface's proxy for its clients.
#pragma once

#include "com/dispproxy.h"

inline constexpr GUID LIBID_LetterkeepLib = MakeGuid("E879C6C3-5360-4519-9CA7-1E6A59D1F0F0");
inline constexpr GUID APPID_Letterkeep = MakeGuid("D31C2D35-E980-46E0-837A-718BC9E9E5D4");
inline constexpr CLSID CLSID_qzCorrLogPassport = MakeGuid("46132CEE-6DD8-4C60-A40A-1120C12D3363");
inline constexpr char kPassportProgId[] = "Brackwater.Letterkeep.qzCorrLogPassport";

// One correspondence-log login, kept for every add-in of the user.
struct IqzCorrLogPassport : IDispatch {
  virtual HRESULT get_LoggedIn(VARIANT_BOOL* loggedIn) = 0;
  // Keeps the login (copies of the texts; a null text stays null).
  virtual HRESULT Login(VARIANT_BOOL useSecurity, BSTR userName, BSTR password, BSTR dataFolder) = 0;
  // Fresh copies of the login that the caller frees; E_POINTER, with nothing
  // written, when any pointer is null.
  virtual HRESULT GetLoginInfo(VARIANT_BOOL* useSecurity, BSTR* userName, BSTR* password, BSTR* dataFolder) = 0;
};
template <> inline constexpr IID IIDOf<IqzCorrLogPassport> = MakeGuid("FDD0DB97-8207-4DAE-B7EE-D48775B225CA");

VY_DISPATCH_TABLE(IqzCorrLogPassport,
                  DispGet<&IqzCorrLogPassport::get_LoggedIn>("LoggedIn", 1).ResultAs(VT_BOOL),
                  DispMethod<&IqzCorrLogPassport::Login>("Login", 2),
                  DispMethodOut<&IqzCorrLogPassport::GetLoginInfo>("GetLoginInfo", 3))

// The login holder as its clients in other processes reach it.  Register it
// once with RegisterPassportProxy before creating the holder.
class qzCorrLogPassportProxy final : public CDispatchProxy<IqzCorrLogPassport, qzCorrLogPassportProxy> {
 public:
  using CDispatchProxy::CDispatchProxy;

  HRESULT get_LoggedIn(VARIANT_BOOL* loggedIn) override {
    if (!loggedIn) return E_POINTER;
    CComVariant result;
    HRESULT hr = Call(1, DISPATCH_PROPERTYGET, {}, &result);
    if (SUCCEEDED(hr)) hr = result.ChangeType(VT_BOOL);
    if (SUCCEEDED(hr)) *loggedIn = result.boolVal;
    return hr;
  }
  HRESULT Login(VARIANT_BOOL useSecurity, BSTR userName, BSTR password, BSTR dataFolder) override {
    CComVariant security(useSecurity != VARIANT_FALSE), user(static_cast<const OLECHAR*>(userName)),
        secret(static_cast<const OLECHAR*>(password)), folder(static_cast<const OLECHAR*>(dataFolder));
    const HRESULT hr = Call(2, DISPATCH_METHOD, {&security, &user, &secret, &folder});
    // The secret's copy is wiped before it is freed.
    if (secret.bstrVal) std::fill_n(secret.bstrVal, SysStringLen(secret.bstrVal), u'\0');
    return hr;
  }
  HRESULT GetLoginInfo(VARIANT_BOOL* useSecurity, BSTR* userName, BSTR* password, BSTR* dataFolder) override {
    if (!useSecurity || !userName || !password || !dataFolder) return E_POINTER;
    *userName = *password = *dataFolder = nullptr;
    VARIANT security = OutArgument(VT_BOOL, useSecurity), user = OutArgument(VT_BSTR, userName),
            secret = OutArgument(VT_BSTR, password), folder = OutArgument(VT_BSTR, dataFolder);
    return Call(3, DISPATCH_METHOD, {&security, &user, &secret, &folder});
  }
};

inline HRESULT RegisterPassportProxy() {
  return CoRegisterInterfaceProxy(IIDOf<IqzCorrLogPassport>, &qzCorrLogPassportProxy::Make);
}
