// The job server's component.

#include "suite/jobserver/ListJob.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CqzListJob>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
