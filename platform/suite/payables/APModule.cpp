// The accounts-payable application's component.

#include "suite/payables/APControls.h"
#include "suite/payables/Vendor.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CAPControls>(), ObjectEntry<CAPVendor>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
