// How the change event and its sets make the objects they own: through the
// factory manager they were given, which prepares the new object, and which
// the new object then keeps for the objects it makes in turn.
#pragma once

#include "com/ptr.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyObjectFactory.h"
#include "vyDataAccess.h"

namespace changeevents {

// The new object's factory manager, when it takes one.
inline HRESULT GiveFactoryManager(IUnknown* object, IFactoryManager* manager) {
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> taker(object);
  return taker && manager ? taker->SetFactoryManager(manager) : S_OK;
}

// A new object of class `clsid` as interface I.
template <class I>
[[nodiscard]] HRESULT CreateChild(IFactoryManager* manager, const CLSID& clsid, CComPtr<I>& made) {
  made.Release();
  CComQIPtr<IObjectFactory> factory(manager);
  if (!factory) return E_FAIL;
  HRESULT hr = factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made.p));
  if (SUCCEEDED(hr)) hr = GiveFactoryManager(made.p, manager);
  if (FAILED(hr)) made.Release();
  return hr;
}

// The same by ProgID.
template <class I>
[[nodiscard]] HRESULT CreateChildByName(IFactoryManager* manager, const char* progId, CComPtr<I>& made) {
  made.Release();
  CComQIPtr<IObjectFactory> factory(manager);
  if (!factory) return E_FAIL;
  CComPtr<IUnknown> object;
  HRESULT hr = factory->CreateObjectByName(CComBSTR(QString::fromLatin1(progId)), &object);
  if (SUCCEEDED(hr)) hr = object->QueryInterface(IIDOf<I>, reinterpret_cast<void**>(&made.p));
  if (SUCCEEDED(hr)) hr = GiveFactoryManager(object, manager);
  if (FAILED(hr)) made.Release();
  return hr;
}

}  // namespace changeevents
