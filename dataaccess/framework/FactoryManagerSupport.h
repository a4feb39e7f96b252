// What a data source takes from its creator beside the data connection:
// the factory manager, through which it makes outside objects (the pricing
// view makes its view file with one).
#pragma once

#include "CMultiDispatch.h"

#include "com/ptr.h"
#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"

template <class T>
class IRequireFactoryManagerImpl : public CDualInterface<vyFactoryManager::IRequireFactoryManager> {
 public:
  virtual ~IRequireFactoryManagerImpl() = default;

  // A null manager is refused with middle-layer message 401 and the held one
  // kept.
  HRESULT SetFactoryManager(IFactoryManager* manager) override {
    static constexpr char kMethod[] = "IRequireFactoryManagerImpl::SetFactoryManager()";
    try {
      if (!manager) {
        return T::template ReportMiddleLayerError<vyFactoryManager::IRequireFactoryManager>(E_INVALIDARG, 401,
                                                                                           kMethod);
      }
      manager_ = manager;
      return S_OK;
    } catch (...) {
      return T::template ReportMiddleLayerError<vyFactoryManager::IRequireFactoryManager>(E_ABORT, 151, kMethod);
    }
  }

  IFactoryManager* FactoryManager() const { return manager_; }

 private:
  CComPtr<IFactoryManager> manager_;
};
