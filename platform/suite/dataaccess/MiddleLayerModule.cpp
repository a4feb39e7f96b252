// The middle layer's component: string collections, filter items, property
// type information, lookup lists and the transaction-group initializer.
#include "suite/dataaccess/Collections.h"
#include "suite/dataaccess/TypeInfo.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CStringCollection>(),
    ObjectEntry<CFilterItem>(),
    ObjectEntry<CFilterItemCollection>(),
    ObjectEntry<CPropertyTypeInfo>(),
    ObjectEntry<CPropertyTypeInfoCollection>(),
    ObjectEntry<CLookupListService>(),
    ObjectEntry<CTransactionGroupInitializer>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
