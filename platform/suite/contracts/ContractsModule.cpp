// The contracts application's component.

#include "suite/contracts/Contracts.h"

namespace {
// Lists the classes this component can create; a new class of the application needs an entry here.
ObjectMapEntry objectMap[] = {
    ObjectEntry<CContractContainer>(),
    ObjectEntry<CContract>(),
    ObjectEntry<CContractItemContainer>(),
    ObjectEntry<CContractItem>(),
    ObjectEntry<CContractItemQuickAdd>(),
};
}  // namespace

VY_SUITE_SERVER(objectMap)
