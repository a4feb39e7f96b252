// The settings service's component.

#include "suite/settings/Settings.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CSettings>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
