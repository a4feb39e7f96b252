// A cursor whose buffer is a record (ccRecData): fetches fill the record's
// bound values, writes take them.  Beside the data-file cursor's operations
// it follows relations between tables, copies and moves records and their
// notes to another open file, and tests whether related records exist.
#pragma once

#include "ccledger/recdata.h"
#include "ccledger/relspec.h"
#include "vycommon/cursor.h"

class hqmRollbackStack;

class ccCursor : public vyioCursor {
 public:
  ccCursor(ccRecData* record, const vyioDataFile& file, short tableId, short indexId);
  ~ccCursor() override;

  // The first (next) record of this cursor's table, in index order, whose
  // column on this side of the relation holds the value of the other
  // cursor's current record on its side.  1 when the relation does not join
  // the two cursors' tables.
  virtual vyioStatus::Status FetchFirstOf(const ccCursor& other, const ccRelSpec& relation, bool lock);
  // The first (next) record whose leading key columns of this cursor's index
  // hold the values that the given record binds to the same column ids.
  // 1 when the record binds none of them.
  virtual vyioStatus::Status FetchFirstOf(const ccRecData& record, bool lock);
  virtual vyioStatus::Status FetchNextOf(const ccCursor& other, const ccRelSpec& relation, bool lock);
  virtual vyioStatus::Status FetchNextOf(const ccRecData& record, bool lock);
  // Writes the current record's notes and file links over those of the
  // record with the same primary key in another open file (the same table).
  virtual vyioStatus::Status CopyNotes(const vyioDataFile& target) const;
  // Adds the current record's notes (after a line break) and file links to
  // those of the record with the same primary key in another open file.
  virtual vyioStatus::Status AppendNotes(const vyioDataFile& target) const;

  // Inserts the buffer as a new record of the same table in another file.
  vyioStatus::Status CopyRecord(const vyioDataFile& target) const;
  // Copies the current record with its notes and links to another file,
  // then deletes it here.  When the delete fails the copy stays (nothing is
  // lost) and the delete's status comes back.
  vyioStatus::Status MoveRecord(const vyioDataFile& target);
  // Whether this table holds a record with the given record's id columns
  // (or, without id columns, its primary key columns) and their values.
  bool IsDataValid(const ccRecData& record) const;
  // Whether this table holds a record related to the other cursor's current
  // record (this cursor on the "to" side of the relation).
  bool IsRelFromValid(const ccCursor& other, const ccRelSpec& relation) const;
  // Whether the other cursor's table holds a record related to this
  // cursor's current record (the other cursor on the "to" side).
  bool IsRelToValid(const ccCursor& other, const ccRelSpec& relation) const;

  void AttachRollbackStack(hqmRollbackStack* stack) { rollbackStack_ = stack; }
  void DetachRollbackStack() { rollbackStack_ = nullptr; }
  hqmRollbackStack* RollbackStack() const { return rollbackStack_; }
  ccRecData* Record() const { return record_; }
  // Binds the cursor to another record (its columns replace the old ones).
  void SetRecord(ccRecData* record);

 private:
  // This cursor's side of a relation with another cursor: its column's
  // place here and the value it must hold.  False when the relation does
  // not join the two tables.
  bool RelationEqual(const ccCursor& other, const ccRelSpec& relation, std::vector<Equal>& equal) const;
  bool RecordEqual(const ccRecData& record, std::vector<Equal>& equal) const;
  vyioStatus::Status TransferNotes(const vyioDataFile& target, bool append) const;

  ccRecData* record_;
  hqmRollbackStack* rollbackStack_ = nullptr;
};
