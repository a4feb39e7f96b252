// The correspondence-log utilities' component.

#include "suite/corrlogutils/CorrLogUtils.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CCorrLogUtils>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
