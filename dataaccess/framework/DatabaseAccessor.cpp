/*
 * Carries out moves, positioning, saves, deletes and locks on a cursor and answers each as an
 * HRESULT. Most calls reach the cursor through Invoke, which turns the layer's status, or an abort
 * it throws, into a result code. Moves and finds look up their operation and the failures that
 * merely mean "no row" in one table. Saving and deleting depend on the caller's newRow flag, which
 * AddNew sets and a successful insert or a delete clears. The plain variants lock around each
 * update or delete, while the locking variants let the mode decide.
 */
#include "dataaccess/framework/DatabaseAccessor.h"

#include "vyComErrorImpl.h"
#include "vycommon/datafile.h"
#include "vycommon/xio.h"

#include <algorithm>
#include <cmath>
#include <array>

namespace vyCursorOperations {
namespace {

using Operation = vyioStatus::Status (*)(vyioCursor&);

struct MoveEntry {
  Operation operation;
  // The S_OK filler can never match, because MoveOrFind searches this array only with a failed
  // result.
  std::array<HRESULT, 2> tolerated;  // S_OK marks an unused place
};

// Each move lists only the end it can run into, so a Next that answers "before first" remains a
// failure. First and Last accept both codes.
MoveEntry EntryOf(Move move) {
  switch (move) {
    case Move::First:
      return {[](vyioCursor& c) { return c.FetchFirst(false); }, {VYIO_E_BEFORE_FIRST, VYIO_E_AFTER_LAST}};
    case Move::Last:
      return {[](vyioCursor& c) { return c.FetchLast(false); }, {VYIO_E_BEFORE_FIRST, VYIO_E_AFTER_LAST}};
    case Move::Next:
      return {[](vyioCursor& c) { return c.FetchNext(false); }, {VYIO_E_AFTER_LAST, S_OK}};
    case Move::Previous:
      return {[](vyioCursor& c) { return c.FetchPrev(false); }, {VYIO_E_BEFORE_FIRST, S_OK}};
    case Move::EQ:
      return {[](vyioCursor& c) { return c.FetchEQ(false); }, {VYIO_E_NO_SUCH_ROW, S_OK}};
    case Move::GE:
      return {[](vyioCursor& c) { return c.FetchGE(false); }, {VYIO_E_AFTER_LAST, S_OK}};
    case Move::GT:
      return {[](vyioCursor& c) { return c.FetchGT(false); }, {VYIO_E_AFTER_LAST, S_OK}};
    case Move::SeekEQ:
      break;
  }
  // SeekEQ is handled after the switch so that every path returns an entry.
  return {[](vyioCursor& c) { return c.SeekEQ(); }, {VYIO_E_NO_SUCH_ROW, S_OK}};
}

HRESULT Write(vyioCursor& cursor, Operation operation) { return Invoke(cursor, operation, true); }

HRESULT Lock(vyioCursor& cursor) {
  return Invoke(cursor, [](vyioCursor& c) { return c.Lock(); });
}
// Gives back the lock of the current row (the one the adapter took).
void ReleaseCurrentLock(vyioCursor& cursor) {
  // The result is dropped so that callers can return the failure of the update or delete that led
  // here.
  Invoke(cursor, [](vyioCursor& c) { return c.Unlock(vyioCursor::UnlockCurrent); });
}
HRESULT Insert(vyioCursor& cursor) {
  return Write(cursor, [](vyioCursor& c) { return c.Insert(nullptr); });
}
HRESULT Update(vyioCursor& cursor) {
  return Write(cursor, [](vyioCursor& c) { return c.Update(nullptr, vyioCursor::UpdateCurrent); });
}
HRESULT Delete(vyioCursor& cursor) {
  return Write(cursor, [](vyioCursor& c) { return c.Delete(); });
}

// Whether a move from the current row finds a row; the cursor is put back on
// the current row afterwards.
bool HasNeighbour(vyioCursor& cursor, Move move) {
  // The bookmark must be taken before the move, since the move changes the current row. A move
  // that fails leaves found false and so counts as no neighbour.
  const vyioBookmark here(cursor, false);
  VARIANT_BOOL found = VARIANT_FALSE;
  MoveOrFind(&cursor, move, &found);
  here.GoTo();
  return found == VARIANT_TRUE;
}

}  // namespace

// A refused write gets its own code only when write is true; in a read or lock the same abort
// becomes the general VYIO_E_ABORT. Exceptions of other types pass through to the caller.
HRESULT Invoke(vyioCursor& cursor, Operation operation, bool write) {
  try {
    return vyioStatus::ConvertToHRESULT(operation(cursor));
  } catch (const x_abort_exception& abort) {
    const HRESULT hr = write && abort.Code() == X_ABORT_WRITE_REFUSED ? VYIO_E_ABORT_WRITE_REFUSED : VYIO_E_ABORT;
    return ErrorNoClass(hr, vyioDescribeAbort(abort));
  }
}

// S_OK alone does not mean a row was reached. Next on the last row gets VYIO_E_AFTER_LAST, which
// is tolerated, so the answer is S_OK with found false.
HRESULT MoveOrFind(vyioCursor* cursor, Move move, VARIANT_BOOL* found) {
  if (!found) return E_POINTER;
  *found = VARIANT_FALSE;
  if (!cursor) return E_FAIL;
  const MoveEntry entry = EntryOf(move);
  const HRESULT hr = Invoke(*cursor, entry.operation);
  if (SUCCEEDED(hr)) {
    *found = VARIANT_TRUE;
    return S_OK;
  }
  const bool tolerated = std::find(entry.tolerated.begin(), entry.tolerated.end(), hr) != entry.tolerated.end();
  return tolerated ? S_OK : hr;
}

// With S_OK, result is 0 when the marked row was reached, 2 when it is gone and 1 when going there
// failed otherwise.
HRESULT GoToBookmark(vyioCursor* cursor, const vyioBookmark& bookmark, long* result) {
  if (!result) return E_POINTER;
  if (!cursor) return E_FAIL;
  try {
    const HRESULT go = vyioStatus::ConvertToHRESULT(bookmark.GoTo());
    const HRESULT fetch = Invoke(*cursor, [](vyioCursor& c) { return c.FetchCurrent(false); });
    // A row that could not be read leaves the cursor on no row it knows.
    if (fetch == VYIO_E_ABORT) return fetch;
    // The layer answers "no row with that key" when the marked row is gone
    // (it then stands on the row after it, if any).
    if (fetch == VYIO_E_NO_SUCH_ROW || go == VYIO_E_NO_SUCH_ROW || go == VYIO_E_AFTER_LAST) {
      *result = 2;
    } else {
      *result = SUCCEEDED(go) ? 0 : 1;
    }
    return S_OK;
  } catch (const x_abort_exception& abort) {
    // The layer's failure (a file another program holds, a damaged one)
    // and its words, as every cursor operation gives them.
    return ErrorNoClass(VYIO_E_ABORT, vyioDescribeAbort(abort));
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT GetRelativePosition(vyioCursor* cursor, double* position) {
  if (!position) return E_POINTER;
  if (!cursor) return E_FAIL;
  short answer = 0;
  try {
    answer = xio_get_relative_position(cursor->File().FileNum(), cursor->TableID(), cursor->IndexID(), nullptr);
  } catch (const x_abort_exception& abort) {
    return ErrorNoClass(VYIO_E_ABORT, vyioDescribeAbort(abort));
  }
  // The layer's answer is taken as a percentage and kept off both ends: 50 gives 0.5, 0 gives 0.01
  // and 100 gives 0.99. Exactly 0.0 or 1.0 is reported only after a probe finds no row beyond. The
  // probe moves the cursor, so it runs only at these two bounds, where the equality tests are
  // exact.
  double value = std::clamp(answer / 100.0, 0.01, 0.99);
  if (value == 0.01 && !HasNeighbour(*cursor, Move::Previous)) value = 0.0;
  if (value == 0.99 && !HasNeighbour(*cursor, Move::Next)) value = 1.0;
  *position = value;
  return S_OK;
}

HRESULT SetRelativePosition(vyioCursor* cursor, double position, double* newPosition) {
  if (!newPosition) return E_POINTER;
  if (!cursor) return E_FAIL;
  // Written as a negated range test so that NaN is refused too.
  if (!(position >= 0.0 && position <= 1.0)) return E_INVALIDARG;
  VARIANT_BOOL found = VARIANT_FALSE;
  HRESULT hr = S_OK;
  if (position == 0.0) {
    hr = MoveOrFind(cursor, Move::First, &found);
  } else if (position == 1.0) {
    hr = MoveOrFind(cursor, Move::Last, &found);
  } else {
    // The fraction is cut, not rounded: 0.756 becomes 75.
    const auto percent = static_cast<unsigned short>(std::trunc(position * 100));
    const short fileNum = cursor->File().FileNum();
    try {
      hr = vyioStatus::ConvertToHRESULT(
          xio_set_relative_position(fileNum, cursor->TableID(), cursor->IndexID(), percent));
    } catch (const x_abort_exception& abort) {
      hr = ErrorNoClass(VYIO_E_ABORT, vyioDescribeAbort(abort));
    }
    if (SUCCEEDED(hr)) hr = Invoke(*cursor, [](vyioCursor& c) { return c.FetchCurrent(false); });
    if (SUCCEEDED(hr)) {
      hr = Invoke(*cursor, [](vyioCursor& c) { return c.FetchGE(false); });
      // When the search runs past the end, the last row is taken instead.
      if (hr == VYIO_E_AFTER_LAST) hr = Invoke(*cursor, [](vyioCursor& c) { return c.FetchLast(false); });
    }
  }
  if (FAILED(hr)) return hr;
  // The position is measured again from the row reached, so it can differ from the one asked for.
  return GetRelativePosition(cursor, newPosition);
}

HRESULT AddNew(vyioCursor* cursor, bool& newRow) {
  if (!cursor) return E_FAIL;
  newRow = true;
  return Invoke(*cursor, [](vyioCursor& c) {
    c.Initialize();
    return vyioStatus::Success;
  });
}

// A failed insert leaves newRow set, so the next save inserts again. An existing row is locked
// only for the length of the update.
HRESULT SavePlain(vyioCursor* cursor, bool& newRow) {
  if (!cursor) return E_FAIL;
  if (newRow) {
    const HRESULT hr = Insert(*cursor);
    if (SUCCEEDED(hr)) newRow = false;
    return hr;
  }
  HRESULT hr = Lock(*cursor);
  if (FAILED(hr)) return hr;
  hr = Update(*cursor);
  if (FAILED(hr)) {
    ReleaseCurrentLock(*cursor);
    return hr;
  }
  return Invoke(*cursor, [](vyioCursor& c) { return c.Unlock(vyioCursor::UnlockCurrent); });
}

// A new row has nothing stored to delete: the flag is cleared and E_FAIL answered, where
// DeleteLocking answers S_OK.
HRESULT DeletePlain(vyioCursor* cursor, bool& newRow) {
  if (newRow) {
    newRow = false;
    return E_FAIL;
  }
  if (!cursor) return E_FAIL;
  HRESULT hr = Lock(*cursor);
  if (FAILED(hr)) return hr;
  hr = Delete(*cursor);
  if (FAILED(hr)) ReleaseCurrentLock(*cursor);
  return hr;
}

// In mode 0 an update takes and releases its own lock; in other modes no lock is taken for it
// here. Mode 1 also locks a row just inserted.
HRESULT SaveLocking(vyioCursor* cursor, bool& newRow, long mode) {
  if (!cursor) return E_FAIL;
  if (newRow) {
    const HRESULT hr = Insert(*cursor);
    if (FAILED(hr)) return hr;
    // Cleared before the lock is tried, so that if locking fails, a repeated save updates the row
    // instead of inserting it twice.
    newRow = false;
    return mode == 1 ? Lock(*cursor) : hr;
  }
  if (mode == 0) {
    const HRESULT hr = Lock(*cursor);
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = Update(*cursor);
  if (mode != 0) return hr;
  if (FAILED(hr)) {
    ReleaseCurrentLock(*cursor);
    return hr;
  }
  // This releases with UnlockAll, whereas the failure path above and SavePlain release only the
  // current lock.
  return UnlockRow(cursor);
}

HRESULT DeleteLocking(vyioCursor* cursor, bool& newRow, long mode) {
  if (newRow) {
    newRow = false;
    return S_OK;
  }
  if (!cursor) return E_FAIL;
  if (mode == 0) {
    const HRESULT hr = Lock(*cursor);
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = Delete(*cursor);
  // Only a lock taken here is given back; in other modes locking stays with the caller.
  if (FAILED(hr) && mode == 0) ReleaseCurrentLock(*cursor);
  return hr;
}

HRESULT LockRow(vyioCursor* cursor) { return cursor ? Lock(*cursor) : E_FAIL; }

HRESULT UnlockRow(vyioCursor* cursor) {
  if (!cursor) return E_FAIL;
  const HRESULT hr = Invoke(*cursor, [](vyioCursor& c) { return c.Unlock(vyioCursor::UnlockAll); });
  return SUCCEEDED(hr) ? S_OK : hr;
}

// Any status other than RecordLocked is answered as not locked.
HRESULT IsLocked(vyioCursor* cursor, VARIANT_BOOL* locked) {
  if (!locked || !cursor) return E_FAIL;
  try {
    *locked = cursor->Locked() == vyioStatus::RecordLocked ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  } catch (const x_abort_exception& abort) {
    return ErrorNoClass(VYIO_E_ABORT, vyioDescribeAbort(abort));
  }
}

HRESULT SetFilePolicy(vyioCursor* cursor, RLS_AUTH_POLICY policy) {
  if (!cursor) return E_FAIL;
  return vyioStatus::ConvertToHRESULT(cursor->rlsSetFilePolicy(policy));
}

}  // namespace vyCursorOperations
