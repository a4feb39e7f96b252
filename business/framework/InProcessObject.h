// Objects that the framework makes in process, not through the registry:
// iterators of a container, business objects of an iterator's row, members
// of a memory set.  Those that serve the suite are prepared by the factory
// manager's object-initialisation interface, which hands them their
// services (connection, factory manager, security) before they are used.
#pragma once

#include "business/framework/MiddleLayerMessages.h"
#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/vyFactoryManager.h"

namespace vyInProcess {

// A new object of class C held by `held`, `made` pointing at it.  The
// failure of its making (E_FAIL when nothing came back), reported through
// T under `method` with message 453.
template <class T, class C>
[[nodiscard]] HRESULT Make(const char* method, CComObject<C>** made, IUnknown** held) {
  *made = nullptr;
  HRESULT hr = CComObject<C>::CreateInstance(made);
  if (SUCCEEDED(hr) && *made) {
    hr = (*made)->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(held));
    if (SUCCEEDED(hr)) return S_OK;
    delete *made;
    *made = nullptr;
  }
  return T::ReportMiddleLayerError(FAILED(hr) ? hr : E_FAIL, vyMiddleLayerMessage::kObjectNotCreated, method);
}

// The factory manager's InitObject for a new object: E_FAIL reported with
// message 454 when the manager offers none (or there is no manager), 455
// when it fails.
template <class T>
[[nodiscard]] HRESULT Initialise(IFactoryManager* factoryManager, IUnknown* object, const char* method) {
  CComQIPtr<IObjectInitializer> initializer(factoryManager);
  if (!initializer) return T::ReportMiddleLayerError(E_FAIL, vyMiddleLayerMessage::kNoObjectInitialisation, method);
  if (FAILED(initializer->InitObject(object))) {
    return T::ReportMiddleLayerError(E_FAIL, vyMiddleLayerMessage::kObjectNotInitialised, method);
  }
  return S_OK;
}

// An interface of the new object for the caller: the query's failure (or
// E_FAIL for nothing) reported with message 458.
template <class T, class I>
[[nodiscard]] HRESULT Hand(IUnknown* held, I** out, const char* method) {
  const HRESULT hr = held->QueryInterface(IIDOf<I>, reinterpret_cast<void**>(out));
  if (SUCCEEDED(hr) && *out) return S_OK;
  return T::ReportMiddleLayerError(FAILED(hr) ? hr : E_FAIL, vyMiddleLayerMessage::kNoResultInterface, method);
}

}  // namespace vyInProcess
