/*
 * Wires a factory manager to one object initializer and keeps that initializer supplied with the
 * current connection and security manager. FinalConstruct must succeed first, because the other
 * methods use its pointers without testing them. Creation calls are forwarded to the factory,
 * which runs the initializer over each new object. The security manager is made on first demand,
 * and it may be made before or after the connection is set.
 */
#include "suite/ormo/SuiteManager.h"

#include "com/bstr.h"
#include "suite/ormo/FactoryManager.h"
#include "suite/ormo/ObjInitializer.h"
#include "suite/ormo/Security.h"
#include "suite/suitesecurity.h"

namespace {

// Gives a connection to an object that takes one.
void giveConnection(IUnknown* object, IDataConnection* connection) {
  // An object without this interface is passed over silently.
  CComQIPtr<vyDataConnection::IRequireDataConnection> taker(object);
  if (taker) taker->put_DataConnection(connection);
}

}  // namespace

HRESULT CSuiteManager::FinalConstruct() {
  HRESULT hr = CFactoryManager::CreateInstance(&factoryManager_);
  if (SUCCEEDED(hr)) hr = factoryManager_.QueryInterface(&factory_);
  CComPtr<IObjectInitializer> services;
  if (SUCCEEDED(hr)) hr = CObjInitializer::CreateInstance(&services);
  if (SUCCEEDED(hr)) hr = services.QueryInterface(&servicesConnection_);
  // Both service pointers refer to the one initializer registered below, so what is set through
  // them reaches objects made by the factory.
  if (SUCCEEDED(hr)) hr = services.QueryInterface(&servicesSecurity_);
  if (SUCCEEDED(hr)) {
    const CComBSTR name(QString::fromLatin1(vyOrmoObjInitializer::kObjInitializerProgId));
    hr = factoryManager_->AddInitializer(name, services);
  }
  // Other success codes, such as S_FALSE, are folded into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CSuiteManager::InitializeSecurity() {
  if (security_) return S_OK;
  CComPtr<ISecurity> security;
  HRESULT hr = CSecurity::CreateInstance(&security);
  if (FAILED(hr)) return hr;
  // Covers a connection that was set before security existed; put_DataConnection covers the
  // opposite order.
  if (connection_) giveConnection(security, connection_);
  hr = servicesSecurity_->SetSecurityManager(security);
  if (FAILED(hr)) return hr;
  // Stored only once the initializer has accepted it, so a failed attempt leaves this null and the
  // next call tries again.
  security_ = security;
  return S_OK;
}

HRESULT CSuiteManager::put_DataConnection(IDataConnection* connection) {
  HRESULT hr = servicesConnection_->put_DataConnection(connection);
  if (FAILED(hr)) return hr;
  if (security_) giveConnection(security_, connection);
  // Recorded last, so a connection that the initializer rejects does not replace the remembered
  // one.
  connection_ = connection;
  return S_OK;
}

HRESULT CSuiteManager::get_DataConnection(IDataConnection** connection) {
  if (!connection) return E_POINTER;
  return connection_.CopyTo(connection);
}

HRESULT CSuiteManager::GetFactoryManager(IFactoryManager** manager) {
  if (!manager) return E_POINTER;
  return factoryManager_.CopyTo(manager);
}

HRESULT CSuiteManager::CreateObject(CLSID clsid, IID iid, void** object) {
  return factory_->CreateObject(clsid, iid, object);
}

HRESULT CSuiteManager::CreateObjectByName(BSTR progId, IUnknown** object) {
  return factory_->CreateObjectByName(progId, object);
}

HRESULT CSuiteManager::get_SecurityOn(VARIANT_BOOL* on) {
  if (!on) return E_POINTER;
  *on = vysuite::SecurityOn() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CSuiteManager::GetSecurity(ISecurity** security) {
  if (!security) return E_POINTER;
  *security = nullptr;
  const HRESULT hr = InitializeSecurity();
  if (FAILED(hr)) return hr;
  return security_.CopyTo(security);
}
