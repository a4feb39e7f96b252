// The factory manager: makes objects by class and by ProgID and hands each new
// object to its named initializers, in the order they were added.  It is an
// initializer itself (it runs its own initializers over an object).
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/registration.h"
#include "suite/vyFactoryManager.h"

#include <QString>
#include <vector>

class CFactoryManager : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CFactoryManager, &vyFactoryManager::CLSID_FactoryManager>,
                        public IFactoryManager,
                        public IObjectFactory,
                        public IObjectInitializer {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyFactoryManager::CLSID_FactoryManager, vyFactoryManager::kFactoryManagerProgId,
                              "Suite Factory Manager")
  VY_COM_INTERFACES(CFactoryManager,
                    VY_COM_ENTRY(IFactoryManager),
                    VY_COM_ENTRY(IObjectFactory),
                    VY_COM_ENTRY(IObjectInitializer))

  // IFactoryManager
  HRESULT AddInitializer(BSTR name, IObjectInitializer* initializer) override;
  HRESULT RemoveInitializer(BSTR name) override;
  HRESULT GetInitializer(BSTR name, IObjectInitializer** initializer) override;
  HRESULT Clone(IFactoryManager** clone) override;

  // IObjectFactory
  HRESULT CreateObject(CLSID clsid, IID iid, void** object) override;
  HRESULT CreateObjectByName(BSTR progId, IUnknown** object) override;

  // IObjectInitializer: the first failure of an initializer is answered.
  HRESULT InitObject(IUnknown* object) override;

 private:
  struct NamedInitializer {
    QString name;
    CComPtr<IObjectInitializer> initializer;
  };

  std::vector<NamedInitializer>::iterator Find(const QString& name);
  HRESULT CreateInitialized(REFCLSID clsid, IUnknown** object);

  std::vector<NamedInitializer> initializers_;
};
