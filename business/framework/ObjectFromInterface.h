// The implementation object behind an interface pointer.  The framework's
// iterators and business classes answer a QueryInterface for their own
// coclass CLSID, used as an interface id, with the object itself and
// without adding a reference (VY_COM_ENTRY_SELF); that is how one iterator
// reaches the bookmark of another, or a memory set the CObjectImpl of its
// member.
#pragma once

#include "com/unknwn.h"

// S_OK with the object of class T behind `from` in *out; E_POINTER for a
// null `out`, E_INVALIDARG for a null `from`, the query's failure for an
// object of another class (*out null then).  The caller does not release
// the object: it lives as long as the caller's pointer does.
template <class T>
[[nodiscard]] HRESULT GetObjectFromInterface(IUnknown* from, T** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!from) return E_INVALIDARG;
  void* object = nullptr;
  const HRESULT hr = from->QueryInterface(T::GetObjectCLSID(), &object);
  if (FAILED(hr)) return hr;
  *out = static_cast<T*>(object);
  return S_OK;
}
