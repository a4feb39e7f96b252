// The data-folder chooser's component, with the data-folder object.

#include "suite/datafolderui/DataFolderUI.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CDataFolderChooser>(),
    ObjectEntry<CDataFolder>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
