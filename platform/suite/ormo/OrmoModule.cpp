// The suite manager's component: the suite manager, the factory manager, the
// object initializer, the data connection, the security manager and the
// data-file resolver with its initializer.

#include "suite/ormo/DataConnection.h"
#include "suite/ormo/DataFileResolver.h"
#include "suite/ormo/FactoryManager.h"
#include "suite/ormo/ObjInitializer.h"
#include "suite/ormo/Security.h"
#include "suite/ormo/SuiteManager.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CSuiteManager>(),  ObjectEntry<CFactoryManager>(),   ObjectEntry<CObjInitializer>(),
    ObjectEntry<CDataConnection>(), ObjectEntry<CSecurity>(),        ObjectEntry<CDataFileResolver>(),
    ObjectEntry<CDataFileResolverInitializer>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
