#include "business/framework/ServiceImpl.h"

#include "core/suite/qzsuitemanager.h"

LocalFactoryManager::LocalFactoryManager(IUnknown* factoryManager) {
  CComPtr<IFactoryManager> manager;
  if (factoryManager) {
    factoryManager->QueryInterface(IIDOf<IFactoryManager>, reinterpret_cast<void**>(&manager));
  }
  if (!manager) return;
  qzVYOrmoSuiteManager::SetFactoryManager(manager);
  lent_ = true;
}

LocalFactoryManager::~LocalFactoryManager() {
  // Only a scope that lent a manager gives its user back, so that the
  // library's count of users stays even.
  if (lent_) qzVYOrmoSuiteManager::DeleteFactory();
}
