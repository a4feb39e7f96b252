// The Estimating application's component.

#include "suite/contacts/Estimating.h"

namespace {

ObjectMapEntry objectMap[] = {ObjectEntry<CEstimatingInterface>(), ObjectEntry<CEstimateImport>()};

}  // namespace

VY_SUITE_SERVER(objectMap)
