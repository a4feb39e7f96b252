// The object id of a load, and the loading of a light object by id, as the
// commitment classes use them: a pair collection holding "ID" = the record
// id (VT_I4), handed as a VT_DISPATCH VARIANT to the object's Load.
#pragma once

#include "com/ptr.h"
#include "com/variant.h"
#include "suite/vyFactoryManager.h"

#include <initializer_list>
#include <utility>

namespace commitments {

[[nodiscard]] HRESULT ObjectId(long id, CComVariant* key);
// A new outside object of class `clsid` made by the factory manager; E_FAIL
// when the manager is missing or makes nothing.
[[nodiscard]] HRESULT CreateByClsid(IUnknown* manager, const CLSID& clsid, const IID& iid, void** made);
template <class I>
[[nodiscard]] HRESULT CreateByClsid(IUnknown* manager, const CLSID& clsid, CComPtr<I>& made) {
  made.Release();
  return CreateByClsid(manager, clsid, IIDOf<I>, reinterpret_cast<void**>(&made.p));
}
// A new object of class `clsid` made by `manager`, given the manager and
// loaded by its id, as `made` (IID `iid`).
[[nodiscard]] HRESULT LoadById(IFactoryManager* manager, const CLSID& clsid, const IID& iid, long id, void** made);

// An outside object of class `clsid` made by the manager and loaded by a
// pair collection of the given keys and values.
[[nodiscard]] HRESULT LoadByKeys(IUnknown* manager, const CLSID& clsid,
                                 std::initializer_list<std::pair<const char*, CComVariant>> keys, IUnknown** made);

template <class I>
[[nodiscard]] HRESULT LoadById(IFactoryManager* manager, const CLSID& clsid, long id, CComPtr<I>& made) {
  made.Release();
  return LoadById(manager, clsid, IIDOf<I>, id, reinterpret_cast<void**>(&made.p));
}

}  // namespace commitments
