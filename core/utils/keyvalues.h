// Helpers for the suite's business objects: a key and its value into a pair
// collection, and the formatting of decimal properties.
#pragma once

#include "com/variant.h"

#include <list>
#include <utility>

namespace vyComUtils {
struct IPairCollection;
}
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}
namespace vyMiddleLayer {
struct ISupportPropertyTypeInfo;
using vyMiddleLayerBusiness::IPersistentObjectSet;
}  // namespace vyMiddleLayer

namespace Fieldcore {

// Adds a pair of the suite's COM utilities with the key and a copy of the
// value to the collection.  E_INVALIDARG for a null collection; E_FAIL when
// the collection refuses the pair (an empty key, or a key it holds already);
// otherwise the first failing HRESULT, or S_OK.
long AddKeyValue(const wchar_t* key, VARIANT value, vyComUtils::IPairCollection* pairs);

// Puts a filter -- one item per (property, value), each with operation 0,
// in list order -- and a sort order of property names on a set of the
// middle layer, each when the set takes it and the list is not empty.
// E_INVALIDARG for a null set; E_FAIL when a collection refuses an entry;
// otherwise the first failing HRESULT, or S_OK.
long FilterSortPOS(vyMiddleLayer::IPersistentObjectSet* set,
                   std::list<std::pair<const wchar_t*, CComVariant>>& filters, std::list<const wchar_t*>& sorts);

enum FormatMode : int { FormatForDisplay = 0, FormatForEdit = 1 };

// Decimal properties need no formatting here: answers S_OK and leaves the
// value as it is.
long FormatDecimalField(vyMiddleLayer::ISupportPropertyTypeInfo* typeInfo, const wchar_t* property, FormatMode mode,
                        double* value);

}  // namespace Fieldcore
