// The accessor: the data-access templates reach a data source's cursor only
// through it.  CDatabaseAccessor is the abstract face; the two adapters
// implement it over a data-file cursor, the second with explicit row locks.
//
// Moves and finds answer S_OK with found = VARIANT_FALSE for the "no row"
// HRESULTs each tolerates (0x8044033A before the first row, 0x8044033B after
// the last, 0x8044033C no row with the key); every other failure is
// answered.  An abort of the data-file layer becomes 0x80440200 with error
// info carrying its text (0x80440338 for code 0x1906 on insert, update and
// delete).
#pragma once

#include "dataaccess/framework/ColumnAccess.h"
#include "vyDataAccess.h"
#include "vycommon/bookmark.h"
#include "vycommon/cursor.h"

#include <memory>

namespace vyCursorOperations {

// The cursor operations the accessor runs, by kind.
enum class Move { First, Last, Next, Previous, EQ, GE, GT, SeekEQ };

// Runs one cursor operation and answers its status as an HRESULT; an abort
// of the data-file layer as said above (`write`: an insert, update or delete).
HRESULT Invoke(vyioCursor& cursor, vyioStatus::Status (*operation)(vyioCursor&), bool write = false);

// A move or find with its tolerance.
HRESULT MoveOrFind(vyioCursor* cursor, Move move, VARIANT_BOOL* found);
// Back to a bookmarked row; result 0 on it, 1 on another row, 2 the row is
// gone.  A failure of the data-file layer (the row could not be read) is
// 0x80440200 with the layer's words as error info; E_FAIL when any other
// exception passes.
HRESULT GoToBookmark(vyioCursor* cursor, const vyioBookmark& bookmark, long* result);
HRESULT GetRelativePosition(vyioCursor* cursor, double* position);
HRESULT SetRelativePosition(vyioCursor* cursor, double position, double* newPosition);
HRESULT AddNew(vyioCursor* cursor, bool& newRow);
// Save and delete of the plain adapter: a lock the adapter takes is given
// back on every path.
HRESULT SavePlain(vyioCursor* cursor, bool& newRow);
HRESULT DeletePlain(vyioCursor* cursor, bool& newRow);
// Save and delete of the locking adapter in a locking mode (0: the adapter
// locks the row for the write; 1: the caller holds the lock).
HRESULT SaveLocking(vyioCursor* cursor, bool& newRow, long mode);
HRESULT DeleteLocking(vyioCursor* cursor, bool& newRow, long mode);
HRESULT LockRow(vyioCursor* cursor);
HRESULT UnlockRow(vyioCursor* cursor);
HRESULT IsLocked(vyioCursor* cursor, VARIANT_BOOL* locked);
HRESULT SetFilePolicy(vyioCursor* cursor, RLS_AUTH_POLICY policy);

}  // namespace vyCursorOperations

// A bookmark class takes over the row mark the accessor makes for it.
//   HRESULT Bookmark::Initialize(IDataSource* dataSource, std::unique_ptr<vyioBookmark> mark);
template <class Cursor, class Bookmark>
class CDatabaseAccessor : public CColumnDataAccess {
 public:
  using CColumnDataAccess::SetColumnCursor;
  void SetColumnCursor(Cursor* cursor) { CColumnDataAccess::SetColumnCursor(cursor); }
  Cursor* GetColumnCursor() const { return static_cast<Cursor*>(ColumnCursor()); }

  virtual HRESULT MoveFirst(VARIANT_BOOL* found) = 0;
  virtual HRESULT MoveLast(VARIANT_BOOL* found) = 0;
  virtual HRESULT MoveNext(VARIANT_BOOL* found) = 0;
  virtual HRESULT MovePrevious(VARIANT_BOOL* found) = 0;
  virtual HRESULT FindEQ(VARIANT_BOOL* found) = 0;
  virtual HRESULT FindGE(VARIANT_BOOL* found) = 0;
  virtual HRESULT FindGT(VARIANT_BOOL* found) = 0;
  virtual HRESULT Contains(VARIANT_BOOL* contained) = 0;
  virtual HRESULT CreateBookmark(vyMiddleLayerDataAccess::IDataSource* dataSource, Bookmark* bookmark) = 0;
  virtual HRESULT GoToBookmark(const vyioBookmark& bookmark, long* result) = 0;
  virtual HRESULT GetRelativePosition(double* position) = 0;
  virtual HRESULT SetRelativePosition(double position, double* newPosition) = 0;
  virtual HRESULT AddNew() = 0;
  virtual HRESULT Save() = 0;
  virtual HRESULT Delete() = 0;
  virtual bool IsNewRow() const = 0;
};

// Row access over a data-file cursor (not owned: the data source owns it).
// E_FAIL for every row operation while no cursor is set.
template <class Cursor, class ColumnCursor, class Bookmark,
          class ColumnDataAccessorPolicies = vyioCursor_ColumnDataAccessorPolicies>
class CAdaptCursorToDatabaseAccessor : public CDatabaseAccessor<Cursor, Bookmark> {
 public:
  virtual void SetCursor(Cursor* cursor) { cursor_ = cursor; }
  Cursor* GetCursor() const { return cursor_; }
  HRESULT SetFilePolicy(RLS_AUTH_POLICY policy) { return vyCursorOperations::SetFilePolicy(cursor_, policy); }

  HRESULT MoveFirst(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::First, found); }
  HRESULT MoveLast(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::Last, found); }
  HRESULT MoveNext(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::Next, found); }
  HRESULT MovePrevious(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::Previous, found); }
  HRESULT FindEQ(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::EQ, found); }
  HRESULT FindGE(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::GE, found); }
  HRESULT FindGT(VARIANT_BOOL* found) override { return Run(vyCursorOperations::Move::GT, found); }
  HRESULT Contains(VARIANT_BOOL* contained) override { return Run(vyCursorOperations::Move::SeekEQ, contained); }

  HRESULT CreateBookmark(vyMiddleLayerDataAccess::IDataSource* dataSource, Bookmark* bookmark) override {
    if (!bookmark) return E_POINTER;
    if (!cursor_) return E_FAIL;
    return bookmark->Initialize(dataSource, std::make_unique<vyioBookmark>(*cursor_, true));
  }
  HRESULT GoToBookmark(const vyioBookmark& bookmark, long* result) override {
    return vyCursorOperations::GoToBookmark(cursor_, bookmark, result);
  }
  HRESULT GetRelativePosition(double* position) override {
    return vyCursorOperations::GetRelativePosition(cursor_, position);
  }
  HRESULT SetRelativePosition(double position, double* newPosition) override {
    return vyCursorOperations::SetRelativePosition(cursor_, position, newPosition);
  }
  HRESULT AddNew() override { return vyCursorOperations::AddNew(cursor_, newRow_); }
  HRESULT Save() override { return vyCursorOperations::SavePlain(cursor_, newRow_); }
  HRESULT Delete() override { return vyCursorOperations::DeletePlain(cursor_, newRow_); }
  bool IsNewRow() const override { return newRow_; }

  // Columns: on the column cursor that the property handler set.
  HRESULT GetColumnData(const QString& column, vyData& value) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::GetColumnData(c, column, value); });
  }
  HRESULT GetColumnDataAt(int position, vyData& value) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::GetColumnDataAt(c, position, value); });
  }
  HRESULT SetColumnData(const QString& column, vyData& value) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::SetColumnData(c, column, value); });
  }
  HRESULT GetNotes(BSTR* notes) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::GetNotes(c, notes); });
  }
  HRESULT SetNotes(BSTR notes) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::SetNotes(c, notes); });
  }
  HRESULT GetFileLinks(vyComUtils::IStringCollection** links) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::GetFileLinks(c, links); });
  }
  HRESULT SetFileLinks(vyComUtils::IStringCollection* links) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::SetFileLinks(c, links); });
  }
  HRESULT GetColumnTypeInfo(IDataConnection* connection, const CPropertyColumnDataSpecBase& spec,
                            vyMiddleLayer::IPropertyTypeInfo* info) override {
    return OnColumnCursor([&](vyioCursor& c) {
      return ColumnDataAccessorPolicies::GetColumnTypeInfo(c, connection, spec, info);
    });
  }
  HRESULT GetRecordFieldCount(long* count) override {
    return OnColumnCursor([&](vyioCursor& c) { return ColumnDataAccessorPolicies::GetRecordFieldCount(c, count); });
  }
  HRESULT GetRecordField(long index, BSTR* name, long* fieldType, bool* longText, bool* inUse) override {
    return OnColumnCursor([&](vyioCursor& c) {
      return ColumnDataAccessorPolicies::GetRecordField(c, index, name, fieldType, longText, inUse);
    });
  }
  HRESULT SetFindValue(const QString& column, const vyData& value) override {
    if (!cursor_) return E_FAIL;
    return ColumnDataAccessorPolicies::SetFindValue(*cursor_, column, value);
  }

  bool IsRoutingRebuildRequested() const override { return routingRebuildRequested_; }
  void RequestRoutingRebuild(bool requested) override { routingRebuildRequested_ = requested; }

 protected:
  Cursor* cursor_ = nullptr;
  bool newRow_ = false;

 private:
  HRESULT Run(vyCursorOperations::Move move, VARIANT_BOOL* found) {
    return vyCursorOperations::MoveOrFind(cursor_, move, found);
  }
  template <class F>
  HRESULT OnColumnCursor(F&& operation) {
    vyioCursor* cursor = this->ColumnCursor();
    return cursor ? operation(*cursor) : E_FAIL;
  }

  // One flag per accessor class, shared by all its objects.
  static inline bool routingRebuildRequested_ = false;
};

// As above, with explicit row locks.  Mode 0 (the start) locks a row only
// while it is written; mode 1 leaves the row locks to the caller, and a new
// row stays locked after its insert.
template <class Cursor, class ColumnCursor, class Bookmark,
          class ColumnDataAccessorPolicies = vyioCursor_ColumnDataAccessorPolicies>
class CAdaptLockingCursorToDatabaseAccessor
    : public CAdaptCursorToDatabaseAccessor<Cursor, ColumnCursor, Bookmark, ColumnDataAccessorPolicies> {
 public:
  // A new cursor takes the locking mode: in mode 1 it keeps every lock.
  void SetCursor(Cursor* cursor) override {
    this->cursor_ = cursor;
    if (cursor && mode_ == 1) cursor->TableLockMode(1);
  }

  HRESULT Save() override { return vyCursorOperations::SaveLocking(this->cursor_, this->newRow_, mode_); }
  HRESULT Delete() override { return vyCursorOperations::DeleteLocking(this->cursor_, this->newRow_, mode_); }

  HRESULT LockRow() { return vyCursorOperations::LockRow(this->cursor_); }
  HRESULT UnlockRow() { return vyCursorOperations::UnlockRow(this->cursor_); }
  HRESULT IsLocked(VARIANT_BOOL* locked) { return vyCursorOperations::IsLocked(this->cursor_, locked); }
  HRESULT GetLockingMode(long* mode) const {
    if (!mode) return E_FAIL;
    *mode = mode_;
    return S_OK;
  }
  // Modes other than 0 and 1 are refused with E_INVALIDARG.
  HRESULT SetLockingMode(long mode) {
    if (mode != 0 && mode != 1) return E_INVALIDARG;
    if (mode == 1 && this->cursor_) {
      const HRESULT hr = vyCursorOperations::Invoke(*this->cursor_, [](vyioCursor& c) { return c.TableLockMode(1); });
      if (FAILED(hr)) return hr;
    }
    mode_ = mode;
    return S_OK;
  }

 private:
  long mode_ = 0;
};
