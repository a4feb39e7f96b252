/*
 * Makes a factory manager hand itself to the objects it initialises: a small initializer,
 * registered with the manager, calls SetFactoryManager on those that offer IRequireFactoryManager.
 */
#include "factorymanagerlender.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "vyDataAccess.h"

namespace sharedtest {

namespace {

// It holds the manager without a reference, since the manager holds it.
class CFactoryManagerLender : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(CFactoryManagerLender, VY_COM_ENTRY(IObjectInitializer))
  HRESULT InitObject(IUnknown* object) override {
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> taker(object);
    // Objects that do not take a manager are passed over with S_OK, so their initialisation does
    // not fail.
    return taker && manager ? taker->SetFactoryManager(manager) : S_OK;
  }
  IFactoryManager* manager = nullptr;
};

}  // namespace

HRESULT LendFactoryManager(IFactoryManager* manager) {
  if (!manager) return E_POINTER;
  CComObject<CFactoryManagerLender>* lender = nullptr;
  const HRESULT hr = CComObject<CFactoryManagerLender>::CreateInstance(&lender);
  if (FAILED(hr)) return hr;
  lender->manager = manager;
  // Takes the first reference, so the lender is freed on return if AddInitializer keeps none.
  CComPtr<IObjectInitializer> held(lender);
  return manager->AddInitializer(CComBSTR(u"Test.FactoryManagerLender"), held);
}

}  // namespace sharedtest
