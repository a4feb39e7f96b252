// The accounts-payable application's component.

#include "suite/payables/APControls.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CAPControls>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
