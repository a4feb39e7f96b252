// The job-cost transaction objects' component.

#include "suite/costledge/TransactionData.h"
#include "suite/costledge/TransactionManager.h"

namespace {
// Creating an object through the component goes by this list, so a new transaction class needs its
// entry here.
ObjectMapEntry objectMap[] = {
    ObjectEntry<CJCTransactionData>(),
    ObjectEntry<CCNTransactionData>(),
    ObjectEntry<CJCTransactionManager>(),
    ObjectEntry<CCNTransactionManager>(),
};
}  // namespace

VY_SUITE_SERVER(objectMap)
