// The job-cost application's component.

#include "suite/jobcost/JobCost.h"

namespace {
ObjectMapEntry objectMap[] = {
    ObjectEntry<CJCGlobalInitializer>(),
    ObjectEntry<CJCControls>(),
    ObjectEntry<CJCCommitment>(),
};
}  // namespace

VY_SUITE_SERVER(objectMap)
