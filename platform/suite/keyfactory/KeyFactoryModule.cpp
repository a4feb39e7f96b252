// The key factory's component.

#include "suite/keyfactory/KeyFactory.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CKeyFactory>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
