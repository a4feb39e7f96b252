// The suite manager: owns the process's factory manager, whose first
// initializer is the suite's own object initializer (registered under
// "vyOrmoObjInitializer.Initializer"), and gives that initializer the data
// connection and the security manager.  Its object factory is the factory
// manager's.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/registration.h"
#include "suite/vyOrmoSuiteManager.h"

class CSuiteManager : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CSuiteManager, &vyOrmoSuiteManager::CLSID_SuiteManager>,
                      public vyOrmoSuiteManager::ISuiteManager,
                      public IObjectFactory,
                      public vyOrmoSuiteManager::ISuiteSecurityState {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyOrmoSuiteManager::CLSID_SuiteManager, vyOrmoSuiteManager::kSuiteManagerProgId,
                              "Suite Manager")
  VY_COM_INTERFACES(CSuiteManager,
                    VY_COM_ENTRY(vyOrmoSuiteManager::ISuiteManager),
                    VY_COM_ENTRY(IObjectFactory),
                    VY_COM_ENTRY(vyOrmoSuiteManager::ISuiteSecurityState))

  HRESULT FinalConstruct();

  // ISuiteManager
  HRESULT InitializeSecurity() override;
  HRESULT put_DataConnection(IDataConnection* connection) override;
  HRESULT get_DataConnection(IDataConnection** connection) override;
  HRESULT GetFactoryManager(IFactoryManager** manager) override;

  // IObjectFactory
  HRESULT CreateObject(CLSID clsid, IID iid, void** object) override;
  HRESULT CreateObjectByName(BSTR progId, IUnknown** object) override;

  // ISuiteSecurityState
  HRESULT get_SecurityOn(VARIANT_BOOL* on) override;
  HRESULT GetSecurity(ISecurity** security) override;

 private:
  CComPtr<IFactoryManager> factoryManager_;
  CComPtr<IObjectFactory> factory_;
  CComPtr<vyDataConnection::IRequireDataConnection> servicesConnection_;
  CComPtr<vyAuthInterfaces::IRequireSecurity> servicesSecurity_;
  CComPtr<ISecurity> security_;
  CComPtr<IDataConnection> connection_;
};
