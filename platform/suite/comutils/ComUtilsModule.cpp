// The COM utilities' component: the string table, the pair and the pair
// collection.

#include "suite/comutils/ComUtilsStrings.h"
#include "suite/comutils/Pairs.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CComUtilsStrings>(),
    ObjectEntry<CPair>(),
    ObjectEntry<CPairCollection>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
