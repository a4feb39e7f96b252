// The job-contact list's component.

#include "suite/contacts/JobContactList.h"

namespace {

ObjectMapEntry objectMap[] = {ObjectEntry<CJobContactList>()};

}  // namespace

VY_SUITE_SERVER(objectMap)
