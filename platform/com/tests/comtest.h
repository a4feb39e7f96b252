// Small helpers that the COM kit's tests share.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

namespace comtest {

// Interface I of `object` (a new reference); the query must succeed.
template <class I>
CComPtr<I> Query(IUnknown* object) {
  CComPtr<I> result;
  EXPECT_EQ(S_OK, object->QueryInterface(IIDOf<I>, reinterpret_cast<void**>(&result)));
  return result;
}

inline CComPtr<IUnknown> IdentityOf(IUnknown* object) { return Query<IUnknown>(object); }

// The object's reference count, as AddRef and Release report it.
inline ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A new plain object of this program.
template <class T>
CComPtr<CComObject<T>> Make() {
  CComObject<T>* object = nullptr;
  EXPECT_EQ(S_OK, CComObject<T>::CreateInstance(&object));
  return CComPtr<CComObject<T>>(object);
}

}  // namespace comtest
