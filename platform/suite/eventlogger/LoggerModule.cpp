// The event logger's component.

#include "suite/eventlogger/Logger.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CLogger>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
