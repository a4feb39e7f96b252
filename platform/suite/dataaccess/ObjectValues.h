// The values by which the ordered object collection orders and finds its
// members: sort values read by property name, object ids read as pairs, and
// the comparison of both.
#pragma once

#include "com/bstr.h"
#include "com/types.h"
#include "com/variant.h"

#include <vector>

#include "com/dispatch.h"
#include "suite/vyComUtils.h"

namespace objectvalues {

// The calls the collection makes of its members: the first methods of the
// business objects' INamedProperty and IObjectInfo, under their IIDs.
struct INamedPropertyCalls : IDispatch {
  virtual HRESULT GetProperty(BSTR name, VARIANT_BOOL* readOnly, VARIANT* value) = 0;
};
struct IObjectInfoCalls : IDispatch {
  // The object id: a pair collection of key names and values, in key order.
  virtual HRESULT GetObjectID(vyComUtils::IPairCollection** objectId) = 0;
};
inline constexpr IID IID_INamedProperty = MakeGuid("39208379-C581-4D33-877E-E497A531A3DC");
inline constexpr IID IID_IObjectInfo = MakeGuid("9E44EE00-2CE3-4906-8E3A-4408E50C8828");

using Names = std::vector<CComBSTR>;
using Values = std::vector<CComVariant>;

// The values of the named properties of `object` (INamedProperty), in the
// order of the names; no names need no interface.  E_NOINTERFACE when the
// object has no INamedProperty; a failing GetProperty gives its HRESULT.
[[nodiscard]] HRESULT ReadSortValues(IDispatch* object, const Names& names, Values* values);
// The values of a pair collection, in its order.  E_INVALIDARG when `pairs`
// is no pair collection.
[[nodiscard]] HRESULT ReadPairValues(IUnknown* pairs, Values* values);
// The values of an object's id (IObjectInfo::GetObjectID); E_NOINTERFACE
// without IObjectInfo.
[[nodiscard]] HRESULT ReadObjectIdValues(IDispatch* object, Values* values);

// Orders two lists of sort values: negative, 0 or positive.  Value by value,
// the first deciding first: VT_NULL before any other value, then VarCmp
// (user default locale, no flags); values that VarCmp cannot order go by
// their VARIANT type.  A total order, as sorting needs.
int CompareSortValues(const Values& left, const Values& right);
// Equal ids: as many values, each equal by VarCmp (two VT_NULL are equal).
bool SameIdValues(const Values& left, const Values& right);

}  // namespace objectvalues
