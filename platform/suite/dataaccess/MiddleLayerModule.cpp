// The middle layer's component: string collections, filter items, property
// type information, lookup lists, the transaction-group initializer and the
// validation failure, and the ordered object collection of memory sets.
#include "suite/dataaccess/Collections.h"
#include "suite/dataaccess/ObjectCollection.h"
#include "suite/dataaccess/TypeInfo.h"
#include "suite/dataaccess/ValidationFailure.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CStringCollection>(),
    ObjectEntry<CFilterItem>(),
    ObjectEntry<CFilterItemCollection>(),
    ObjectEntry<CPropertyTypeInfo>(),
    ObjectEntry<CPropertyTypeInfoCollection>(),
    ObjectEntry<CLookupListService>(),
    ObjectEntry<CTransactionGroupInitializer>(),
    ObjectEntry<CValidationFailure>(),
    ObjectEntry<COrderedObjectCollection>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
