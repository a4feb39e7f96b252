/*
 * Creates COM objects and runs each one through a list of named initializers before the caller
 * receives it. Both public creation methods go through CreateInitialized, which activates the
 * class and then calls InitObject; that walks the list in insertion order and stops at the first
 * failure. Adding, removing and looking up entries share Find, so they agree that names differing
 * only in case are the same name.
 */
#include "suite/ormo/FactoryManager.h"

#include "com/bstr.h"
#include "com/runtime.h"

std::vector<CFactoryManager::NamedInitializer>::iterator CFactoryManager::Find(const QString& name) {
  return std::find_if(initializers_.begin(), initializers_.end(), [&](const NamedInitializer& entry) {
    return entry.name.compare(name, Qt::CaseInsensitive) == 0;
  });
}

HRESULT CFactoryManager::AddInitializer(BSTR name, IObjectInitializer* initializer) {
  const QString key = QStringFromBSTR(name);
  if (key.isEmpty() || !initializer) return E_INVALIDARG;
  // An initializer that is this manager would run itself for ever.
  if (CComPtr<IObjectInitializer>(this).IsEqualObject(initializer)) return E_INVALIDARG;
  // The first holder of a name keeps it: adding "TAX" after "Tax" changes nothing and returns
  // S_FALSE, which still passes a SUCCEEDED test.
  if (Find(key) != initializers_.end()) return S_FALSE;
  initializers_.push_back({key, initializer});
  return S_OK;
}

HRESULT CFactoryManager::RemoveInitializer(BSTR name) {
  const auto found = Find(QStringFromBSTR(name));
  if (found == initializers_.end()) return S_FALSE;
  initializers_.erase(found);
  return S_OK;
}

HRESULT CFactoryManager::GetInitializer(BSTR name, IObjectInitializer** initializer) {
  if (!initializer) return E_POINTER;
  *initializer = nullptr;
  const auto found = Find(QStringFromBSTR(name));
  if (found == initializers_.end()) return S_FALSE;
  return found->initializer.CopyTo(initializer);
}

HRESULT CFactoryManager::Clone(IFactoryManager** clone) {
  if (!clone) return E_POINTER;
  *clone = nullptr;
  CComObject<CFactoryManager>* copy = nullptr;
  const HRESULT hr = CComObject<CFactoryManager>::CreateInstance(&copy);
  if (FAILED(hr)) return hr;
  // The clone gets its own list, so later additions and removals do not cross over, but both lists
  // refer to the same initializer objects.
  copy->initializers_ = initializers_;
  return copy->QueryInterface(IIDOf<IFactoryManager>, reinterpret_cast<void**>(clone));
}

HRESULT CFactoryManager::CreateInitialized(REFCLSID clsid, IUnknown** object) {
  CComPtr<IUnknown> created;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, reinterpret_cast<void**>(&created));
  if (FAILED(hr)) return hr;
  hr = InitObject(created);
  // On failure the smart pointer releases the new object, so a partly initialized one does not
  // reach the caller.
  if (FAILED(hr)) return hr;
  *object = created.Detach();
  return S_OK;
}

HRESULT CFactoryManager::CreateObject(CLSID clsid, IID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CComPtr<IUnknown> created;
  const HRESULT hr = CreateInitialized(clsid, &created);
  if (FAILED(hr)) return hr;
  // The local reference ends on return, so an object that lacks the requested interface is
  // released here.
  return created->QueryInterface(iid, object);
}

HRESULT CFactoryManager::CreateObjectByName(BSTR progId, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CLSID clsid{};
  const HRESULT hr = CLSIDFromProgID(QStringFromBSTR(progId), &clsid);
  if (FAILED(hr)) return hr;
  return CreateInitialized(clsid, object);
}

HRESULT CFactoryManager::InitObject(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  // A snapshot: an initializer may add or remove initializers while it runs.
  const std::vector<NamedInitializer> initializers = initializers_;
  for (const NamedInitializer& entry : initializers) {
    const HRESULT hr = entry.initializer->InitObject(object);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
