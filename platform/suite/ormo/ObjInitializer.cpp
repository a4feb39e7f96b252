/*
 * Passes a stored data connection and security manager on to objects that ask for them through
 * their interfaces. InitObject gives the connection first and the security manager only if that
 * succeeded.
 */
#include "suite/ormo/ObjInitializer.h"

#include "com/bstr.h"

HRESULT CObjInitializer::put_ClientID(BSTR clientId) {
  clientId_ = QStringFromBSTR(clientId);
  return S_OK;
}

HRESULT CObjInitializer::get_ClientID(BSTR* clientId) {
  if (!clientId) return E_POINTER;
  *clientId = SysAllocStringFromQString(clientId_);
  return S_OK;
}

HRESULT CObjInitializer::InitObject(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  // Comparing COM identities recognises this object whichever of its interfaces was passed in.
  if (CComPtr<IUnknown>(GetUnknown()).IsEqualObject(object)) return S_OK;
  const HRESULT hr = GiveConnection(object);
  return FAILED(hr) ? hr : GiveSecurity(object);
}

HRESULT CObjInitializer::GiveConnection(IUnknown* object) {
  if (!Connection()) return S_OK;
  CComQIPtr<vyDataConnection::IRequireDataConnection> taker(object);
  if (!taker) return S_OK;
  CComPtr<IDataConnection> current;
  taker->get_DataConnection(&current);
  // Only a null current connection is replaced, so a connection chosen earlier by the object's
  // owner survives initialization.
  return current ? S_OK : taker->put_DataConnection(Connection());
}

HRESULT CObjInitializer::GiveSecurity(IUnknown* object) {
  if (!security_) return S_OK;
  CComQIPtr<vyAuthInterfaces::IRequireSecurity> taker(object);
  return taker ? taker->SetSecurityManager(security_) : S_OK;
}

HRESULT CObjInitializer::get_SecurityManager(ISecurity** security) {
  if (!security) return E_POINTER;
  return security_.CopyTo(security);
}

HRESULT CObjInitializer::SetSecurityManager(ISecurity* security) {
  security_ = security;
  return S_OK;
}
