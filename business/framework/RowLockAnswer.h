// What a data source's LockRow answers when another user holds the row.
// Every business object that locks its row to become writable tells that
// answer apart from other lock failures the same way.
#pragma once

#include "com/types.h"
#include "vycommon/status.h"

namespace vyRowLock {

// A data source in this mode keeps its row locked until it is closed.
inline constexpr long kHoldRowLocks = 1;

inline bool HeldByAnotherUser(HRESULT locked) { return locked == VYIO_E_ROW_IN_USE; }

}  // namespace vyRowLock
