// The data-file manager's component.
#include "suite/dataaccess/DataFileManager.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CDataFileManager>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
