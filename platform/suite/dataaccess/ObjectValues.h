// The values by which the ordered object collection orders and finds its
// members: sort values read by property name, object ids read as pairs, and
// the comparison of both.
#pragma once

#include "com/bstr.h"
#include "com/types.h"
#include "com/variant.h"

#include <vector>

struct IDispatch;

namespace objectvalues {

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
