// Hands a factory manager to every object it initialises, also to those the
// framework makes in process (the members of a set, the objects an iterator
// hands out), as the suite's task code hands it to what it makes.  The test
// program keeps a COM module.
#pragma once

#include "suite/vyFactoryManager.h"

namespace sharedtest {

// Adds the lender to `manager`'s initializers; it lives as long as the
// manager does.
[[nodiscard]] HRESULT LendFactoryManager(IFactoryManager* manager);

}  // namespace sharedtest
