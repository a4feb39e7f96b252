// The data-file manager initializer's component.

#include "suite/contacts/DataFileManagerInitializer.h"

namespace {

ObjectMapEntry objectMap[] = {ObjectEntry<CDataFileManagerInitializer>()};

}  // namespace

VY_SUITE_SERVER(objectMap)
