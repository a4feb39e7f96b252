// The data-file manager's component.
#include "suite/dataaccess/DataFileCreator.h"
#include "suite/dataaccess/DataFileManager.h"

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CDataFileManager>(), ObjectEntry<CDataFileCreator>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
