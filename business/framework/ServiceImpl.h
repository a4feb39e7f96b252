// The service interfaces through which the host hands a business object its
// factory manager and security manager, and the scope that lends the
// object's factory manager to the general library for the length of a call.
//
// Each template is a base of the business class T, which reports through
// vyLogComErrorImpl.  A null argument is refused with E_INVALIDARG and the
// stored pointer stays as it was.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/MethodGuard.h"
#include "com/ptr.h"
#include "suite/vyAuthInterfaces.h"
#include "vyDataAccess.h"

namespace vyBusinessServices {

// Stores a manager given through interface I of class T; a null one is
// reported with E_INVALIDARG and `messageId` and leaves `stored` as it was.
template <class T, class I, class P>
[[nodiscard]] HRESULT StoreRequired(CComPtr<P>& stored, P* given, long messageId, const char* method) {
  return RunReported<T, I>(method, [&] {
    if (!given) return T::template ReportMiddleLayerError<I>(E_INVALIDARG, messageId, method);
    stored = given;
    return S_OK;
  });
}

}  // namespace vyBusinessServices

template <class T>
class IRequireFactoryManagerImpl : public CDualInterface<vyFactoryManager::IRequireFactoryManager> {
 public:
  virtual ~IRequireFactoryManagerImpl() = default;

  HRESULT SetFactoryManager(IFactoryManager* manager) override {
    return vyBusinessServices::StoreRequired<T, vyFactoryManager::IRequireFactoryManager>(
        factoryManager_, manager, vyMiddleLayerMessage::kNoFactoryManager,
        "IRequireFactoryManagerImpl::SetFactoryManager()");
  }

  IFactoryManager* GetFactoryManager() const { return factoryManager_; }

 private:
  CComPtr<IFactoryManager> factoryManager_;
};

template <class T>
class IRequireSecurityImpl : public CDualInterface<vyAuthInterfaces::IRequireSecurity> {
 public:
  virtual ~IRequireSecurityImpl() = default;

  HRESULT SetSecurityManager(ISecurity* security) override {
    return vyBusinessServices::StoreRequired<T, vyAuthInterfaces::IRequireSecurity>(
        securityManager_, security, vyMiddleLayerMessage::kNoSecurityManager,
        "IRequireSecurityImpl::SetSecurityManager()");
  }

  ISecurity* GetSecurityManager() const { return securityManager_; }

 private:
  CComPtr<ISecurity> securityManager_;
};

// Makes the object's factory manager the process's object factory of the
// general library while it lives (the library counts it as one more user and
// lets go of it when the scope ends).
class LocalFactoryManager {
 public:
  explicit LocalFactoryManager(IUnknown* factoryManager);
  virtual ~LocalFactoryManager();
  LocalFactoryManager(const LocalFactoryManager&) = delete;
  LocalFactoryManager& operator=(const LocalFactoryManager&) = delete;

 private:
  bool lent_ = false;
};
