// qzCursor<XData>: the cursor of one record class.  It holds its record
// buffer (an XData) by value and forwards every operation to its I/O cursor
// (qzCursorBase), returning the I/O cursor's status unchanged.
//
// Copies share the I/O cursor: a copy and its source move together, and the
// I/O cursor is deleted with the last cursor that shares it.  Each cursor
// keeps its own buffer; the shared I/O cursor reads into and writes from the
// buffer of whichever cursor calls it, and with the values that cursor
// attached (AttachColumn): each copy keeps its own bindings.  A cursor whose
// I/O cursor was taken away (SetIOCursor(nullptr)) answers 15 to every
// operation.
#pragma once

#include "core/records/qzcursorbase.h"

#include <memory>
#include <utility>
#include <vector>

class hqmRollbackStack;

template <class XData>
class qzCursor {
 public:
  // Data file, table id and index number.
  qzCursor(const vyioDataFile& file, short tableId, short indexId)
      : data_(), base_(std::make_shared<qzCursorBase>(&data_, file, tableId, indexId)) {}
  qzCursor(const qzCursor& other) : data_(other.data_), base_(other.base_), attached_(other.attached_) {}
  // Copies the column values and shares the other cursor's I/O cursor; the
  // one held before goes when no other cursor shares it.
  qzCursor& operator=(const qzCursor& other) {
    if (this != &other) {
      data_.SetData(other.data_);
      base_ = other.base_;
      attached_ = other.attached_;
    }
    return *this;
  }
  virtual ~qzCursor() = default;

  virtual vyioStatus::Status FetchFirst(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchFirst(lock); }); }
  virtual vyioStatus::Status FetchLast(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchLast(lock); }); }
  virtual vyioStatus::Status FetchNext(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchNext(lock); }); }
  virtual vyioStatus::Status FetchCurrent(bool lock) {
    return Call([&](qzCursorBase& b) { return b.FetchCurrent(lock); });
  }
  virtual vyioStatus::Status FetchPrev(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchPrev(lock); }); }
  virtual vyioStatus::Status FetchEQ(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchEQ(lock); }); }
  virtual vyioStatus::Status FetchGE(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchGE(lock); }); }
  virtual vyioStatus::Status FetchGT(bool lock) { return Call([&](qzCursorBase& b) { return b.FetchGT(lock); }); }
  virtual vyioStatus::Status SeekEQ() { return Call([](qzCursorBase& b) { return b.SeekEQ(); }); }
  virtual vyioStatus::Status Insert(short* index) { return Call([&](qzCursorBase& b) { return b.Insert(index); }); }
  // Update method 0: the current record.
  virtual vyioStatus::Status Update(short* index) {
    return Call([&](qzCursorBase& b) { return b.Update(index, vyioCursor::UpdateCurrent); });
  }
  virtual vyioStatus::Status Delete() { return Call([](qzCursorBase& b) { return b.Delete(); }); }
  virtual vyioStatus::Status Lock() { return Call([](qzCursorBase& b) { return b.Lock(); }); }
  // Gives up the current record's lock (Unlock(1)).
  virtual vyioStatus::Status Unlock() { return Call([](qzCursorBase& b) { return b.Unlock(1); }); }
  virtual vyioStatus::Status Locked() { return Call([](qzCursorBase& b) { return b.Locked(); }); }
  virtual void Initialize() {
    if (auto* b = Base()) b->Initialize();
  }
  virtual vyioStatus::Status Clear() { return Call([](qzCursorBase& b) { return b.Clear(); }); }
  virtual vyioStatus::Status Refresh() { return Call([](qzCursorBase& b) { return b.Refresh(); }); }
  virtual vyioStatus::Status SetBuffer() { return Call([](qzCursorBase& b) { return b.SetBuffer(); }); }
  virtual vyioStatus::Status FetchFirstOf(const ccCursor& other, const ccRelSpec& relation, bool lock) {
    return Call([&](qzCursorBase& b) { return b.FetchFirstOf(other, relation, lock); });
  }
  virtual vyioStatus::Status FetchFirstOf(const ccRecData& record, bool lock) {
    return Call([&](qzCursorBase& b) { return b.FetchFirstOf(record, lock); });
  }
  virtual vyioStatus::Status FetchNextOf(const ccCursor& other, const ccRelSpec& relation, bool lock) {
    return Call([&](qzCursorBase& b) { return b.FetchNextOf(other, relation, lock); });
  }
  // The lock flag is passed on, as with every other fetch.
  virtual vyioStatus::Status FetchNextOf(const ccRecData& record, bool lock) {
    return Call([&](qzCursorBase& b) { return b.FetchNextOf(record, lock); });
  }
  virtual vyioStatus::Status CopyNotes(const vyioDataFile& target) const {
    return Call([&](qzCursorBase& b) { return b.CopyNotes(target); });
  }
  virtual vyioStatus::Status AppendNotes(const vyioDataFile& target) const {
    return Call([&](qzCursorBase& b) { return b.AppendNotes(target); });
  }

  vyioStatus::Status CopyRecord(const vyioDataFile& target) const {
    return Call([&](qzCursorBase& b) { return b.CopyRecord(target); });
  }
  vyioStatus::Status MoveRecord(const vyioDataFile& target) {
    return Call([&](qzCursorBase& b) { return b.MoveRecord(target); });
  }
  vyioStatus::Status GetColumnData(const QString& columnId, vyData& value) const {
    return Call([&](qzCursorBase& b) { return b.GetColumnData(columnId, value); });
  }
  vyioStatus::Status SetColumnData(const QString& columnId, const vyData& value) {
    return Call([&](qzCursorBase& b) { return b.SetColumnData(columnId, value); });
  }
  vyioStatus::Status AttachColumn(const QString& columnId, vyData& value) {
    const auto status = Call([&](qzCursorBase& b) { return b.AttachColumn(columnId, value); });
    if (status == vyioStatus::Success) Keep(columnId, value);
    return status;
  }
  // Joins the condition set with connector 1.
  vyioStatus::Status AttachCondition(short handle, bool apply, bool invert) {
    return Call([&](qzCursorBase& b) { return b.AttachCondition(handle, apply, invert, vyioCursor::ConditionAnd); });
  }
  // Detaches condition 0: every condition set.
  vyioStatus::Status DetachCondition() { return Call([](qzCursorBase& b) { return b.DetachCondition(0); }); }
  vyioStatus::Status AttachRange(short handle) { return Call([&](qzCursorBase& b) { return b.AttachRange(handle); }); }
  vyioStatus::Status DetachRange() { return Call([](qzCursorBase& b) { return b.DetachRange(); }); }
  void AttachRollbackStack(hqmRollbackStack* stack) {
    if (auto* b = Base()) b->AttachRollbackStack(stack);
  }
  void DetachRollbackStack() {
    if (auto* b = Base()) b->DetachRollbackStack();
  }
  bool AttachmentsExist() const {
    auto* b = Base();
    return b && b->AttachmentsExist();
  }
  void ClearFileBuffers() const {
    if (auto* b = Base()) b->ClearFileBuffers();
  }
  // The data file; a closed file when the cursor has no I/O cursor.
  const vyioDataFile& File() const {
    static const vyioDataFile none;
    auto* b = Base();
    return b ? b->File() : none;
  }
  short IndexID() const {
    auto* b = Base();
    return b ? b->IndexID() : short(-1);
  }
  short TableID() const { return data_.TableID(); }
  bool IsDataValid(const ccRecData& record) const {
    auto* b = Base();
    return b && b->IsDataValid(record);
  }
  bool IsRelFromValid(const ccCursor& other, const ccRelSpec& relation) const {
    auto* b = Base();
    return b && b->IsRelFromValid(other, relation);
  }
  bool IsRelToValid(const ccCursor& other, const ccRelSpec& relation) const {
    auto* b = Base();
    return b && b->IsRelToValid(other, relation);
  }

  // The I/O cursor (bound to this cursor's buffer); null when there is none.
  qzCursorBase* CursorPtr() const { return Base(); }
  // Gives up this cursor's share of its I/O cursor (deleted when no other
  // cursor shares it) and takes the given one, which must not be owned by
  // anything else.
  void SetIOCursor(qzCursorBase* base) {
    if (base != base_.get()) base_.reset(base);
  }

  XData& Data() { return data_; }
  const XData& Data() const { return data_; }

 private:
  // The I/O cursor, bound to this cursor's buffer and attached values.
  qzCursorBase* Base() const {
    if (!base_) return nullptr;
    auto* buffer = const_cast<XData*>(&data_);
    if (base_->Record() != buffer) {
      base_->SetRecord(buffer);
      for (const auto& [id, value] : attached_) base_->AttachColumn(id, *value);
    }
    return base_.get();
  }
  void Keep(const QString& columnId, vyData& value) {
    for (auto& [id, kept] : attached_) {
      if (id.compare(columnId, Qt::CaseInsensitive) == 0) {
        kept = &value;
        return;
      }
    }
    attached_.emplace_back(columnId, &value);
  }
  template <class Operation>
  vyioStatus::Status Call(Operation operation) const {
    qzCursorBase* b = Base();
    return b ? operation(*b) : vyioStatus::FileNotOpen;
  }

  XData data_;
  std::shared_ptr<qzCursorBase> base_;
  std::vector<std::pair<QString, vyData*>> attached_;  // by AttachColumn, in order
};
