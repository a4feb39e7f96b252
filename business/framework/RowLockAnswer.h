// What a data source's LockRow answers when another user holds the row:
// the code the data sources' callers know, or the data-file layer's own
// record-locked status, which the lock wrapper hands on.  Every business
// object that locks its row to become writable tells the two apart from
// other lock failures the same way.
#pragma once

#include "com/types.h"
#include "vycommon/status.h"

namespace vyRowLock {

inline constexpr HRESULT kRowLockedElsewhere = static_cast<HRESULT>(0x80440338u);
// A data source in this mode keeps its row locked until it is closed.
inline constexpr long kHoldRowLocks = 1;

inline bool HeldByAnotherUser(HRESULT locked) {
  return locked == kRowLockedElsewhere || locked == vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked);
}

}  // namespace vyRowLock
