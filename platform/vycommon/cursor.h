// A cursor on one table of an open data file, in the order of one index.
//
// The cursor's record buffer holds one value per column of the table;
// values bound with AttachColumn (or through a vyioDataTable) follow it:
// fetches fill them, Insert and Update write them, and the key fetches
// (FetchEQ, FetchGE, FetchGT, SeekEQ) read the index's key columns from them.
//
// Fetches go in index order from the cursor's current record (FetchNext and
// FetchPrev without one start at the first or the last record).  Statuses:
// 0 found; 12 no further record (FetchFirst, FetchNext, FetchGE, FetchGT);
// 10 no record before (FetchPrev, and FetchLast on an empty table);
// 13 no record with the key (FetchEQ, SeekEQ) or the current record was
// deleted by another user (FetchCurrent, Refresh, Update, Delete, Lock);
// 14 no current record; 9 the record is locked by another user (a fetch
// with lock, Update, Delete, Lock); 8 a unique key exists already (Insert,
// Update); 1 a text that cannot be stored as it is (a lone surrogate;
// Insert, Update: nothing is written); 15 the file is closed; 21 the only
// records with the key are hidden by record-level security (FetchEQ,
// SeekEQ, FetchCurrent; other fetches pass over hidden records, see
// recordsecurity.h).  A stored
// value that does not fit its column is read as the column's type, and the
// event log is told (see misfits.h).  A fetch that finds nothing leaves the
// buffer and the position as they were.  Hard failures throw
// x_abort_exception.
//
// Record locks: a fetch with lock, or Lock, locks the record for this open
// of the file.  A cursor holds one record lock at a time (taking another
// gives up the first) unless TableLockMode(1) lets it gather several.
// Unlock(1) gives up the lock of the current record, Unlock(0) every lock of
// the cursor; locks also end with the cursor and with the file.  Update and
// Delete take the record's lock for their write when the cursor does not
// hold it; a record locked by another user gives 9.
#pragma once

#include "vycommon/conditionsql.h"
#include "vycommon/misfits.h"
#include "vycommon/datafile.h"
#include "vycommon/keyorder.h"
#include "vycommon/status.h"
#include "vycommon/storedrecord.h"
#include "vycommon/values.h"

#include <QString>
#include <memory>
#include <set>
#include <vector>

class vyioOpenFile;
struct vyioTableInfo;
class vyioDictionary;
struct vyioIndexInfo;
struct sqlite3_stmt;
class vyioBookmark;
class vyioRecordGate;

// The bound columns of one table (or of one header) of an open file.
class vyioDataTable {
 public:
  vyioDataTable(const vyioDataFile& file, short number);
  virtual ~vyioDataTable();
  vyioDataTable(const vyioDataTable&) = delete;
  vyioDataTable& operator=(const vyioDataTable&) = delete;

  // Binds a value to a column id; binding the id again replaces the value.
  vyioStatus::Status AttachColumn(const QString& columnId, vyData& value);
  const std::vector<std::pair<QString, vyData*>>& Columns() const { return columns_; }
  const vyioDataFile& File() const { return file_; }
  short Number() const { return number_; }

 private:
  vyioDataFileReference file_;
  short number_;
  std::vector<std::pair<QString, vyData*>> columns_;
};

class vyioTable : public vyioDataTable {
 public:
  using vyioDataTable::vyioDataTable;
};

class vyioCursor {
 public:
  enum ConditionConnector : short { ConditionAnd = 1, ConditionOr = 2 };
  enum UpdateMethod : short { UpdateCurrent = 0, UpdateByKey = 1 };
  enum UnlockMode : long { UnlockAll = 0, UnlockCurrent = 1 };

  vyioCursor(const vyioDataFile& file, short table, short index);
  // A cursor whose buffer is bound to a table object's columns.
  vyioCursor(vyioDataTable& table, short index);
  vyioCursor(const vyioCursor&) = delete;
  vyioCursor& operator=(const vyioCursor&) = delete;
  virtual ~vyioCursor();

  virtual vyioStatus::Status FetchFirst(bool lock = false);
  virtual vyioStatus::Status FetchLast(bool lock = false);
  virtual vyioStatus::Status FetchNext(bool lock = false);
  virtual vyioStatus::Status FetchCurrent(bool lock = false);
  virtual vyioStatus::Status FetchPrev(bool lock = false);
  virtual vyioStatus::Status FetchEQ(bool lock = false);
  virtual vyioStatus::Status FetchGE(bool lock = false);
  virtual vyioStatus::Status FetchGT(bool lock = false);
  // Whether a record with the buffer's key exists (0 or 13); the cursor
  // stands on it afterwards, the buffer is left as it is.
  virtual vyioStatus::Status SeekEQ();
  // Writes the buffer as a new record, which becomes the current one.  On
  // status 8 *index (when given) gets the number of the unique index that
  // holds the key already.
  virtual vyioStatus::Status Insert(short* index = nullptr);
  // Insert of a record moved from another file (its notes and file links
  // are written by the mover).
  virtual vyioStatus::Status InsertMovedRecord(short* index = nullptr);
  // Writes the buffer over the current record (UpdateCurrent) or over the
  // record with the buffer's primary key (UpdateByKey).
  virtual vyioStatus::Status Update(short* index = nullptr, UpdateMethod method = UpdateCurrent);
  // Deletes the current record with its notes and file links.
  virtual vyioStatus::Status Delete();
  virtual vyioStatus::Status Lock();
  virtual vyioStatus::Status Unlock(long mode = UnlockCurrent);
  // 9 when the current record is locked (by this or another user), else 0.
  virtual vyioStatus::Status Locked();
  // 0: one record lock per cursor; 1: the cursor keeps every lock it takes.
  virtual vyioStatus::Status TableLockMode(long mode);
  // Empties the buffer for a new record.
  virtual void Initialize();
  // Empties the buffer.
  virtual vyioStatus::Status Clear();
  // Reads the current record again.
  virtual vyioStatus::Status Refresh();
  // Takes the bound values into the buffer.
  virtual vyioStatus::Status SetBuffer();
  // A column of the buffer into a value (in its stored units), and back.
  virtual vyioStatus::Status GetColumnData(const QString& columnId, vyData& value) const;
  // The same for a column given by its place (see PositionOf).
  vyioStatus::Status GetColumnDataAt(int position, vyData& value) const;
  virtual vyioStatus::Status SetColumnData(const QString& columnId, const vyData& value);

  vyioStatus::Status AttachColumn(const QString& columnId, vyData& value);
  // Unbinds every value bound to the buffer (the buffer keeps its values).
  void DetachColumns();
  // Applies a condition set (xc_init_conditions) to every fetch.  apply
  // false attaches it switched off; invert lets through the records that
  // fail it; the connector joins it with sets attached before.
  vyioStatus::Status AttachCondition(short handle, bool apply = true, bool invert = false,
                                     ConditionConnector connector = ConditionAnd);
  // Detaches one condition set; 0 detaches all.
  vyioStatus::Status DetachCondition(short handle = 0);
  vyioStatus::Status AttachRange(short handle);
  vyioStatus::Status DetachRange();
  vyioStatus::Status rlsSetFilePolicy(RLS_AUTH_POLICY policy);

  const vyioDataFile& File() const { return file_; }
  short TableID() const { return tableId_; }
  short IndexID() const { return indexId_; }
  // Whether the current record has notes or file links.
  bool AttachmentsExist() const;
  // Fetches that start a run of reads (first, last, GE, GT) read at least
  // this many records in one go, so that a caller filling a window of rows
  // meets the file once.
  void SetReadAhead(int records) { readAhead_ = records; }
  // Whether a record the user may read, passing the conditions and range,
  // comes before the marked one in index order.  The cursor does not move
  // and the marked record is not read again (it need not still exist).
  bool AnyBefore(const vyioBookmark& mark);
  // Whether a fetch may run code of the caller's: an attached condition set
  // with a call-back.
  bool CallsBack() const;
  // Drops the rows this cursor has read ahead.
  void ClearFileBuffers() const;

  // The place of a column in the table, -1 when there is none.
  int PositionOf(const QString& columnId) const;
  // The decimal places of the field of the column at a place, as the file's
  // dictionary has them now (0 for a place or field it does not know).
  short ColumnDecimals(int position) const;

  bool HasCurrent() const { return hasCurrent_; }
  qint64 CurrentRow() const { return hasCurrent_ ? row_ : 0; }

 protected:
  // Fetches in index order among the records whose columns hold the given
  // values: the first one, or the next one after the current record.
  struct Equal {
    int position;
    vyioValue value;
  };
  vyioStatus::Status FetchFirstWhere(const std::vector<Equal>& equal, bool lock);
  vyioStatus::Status FetchNextWhere(const std::vector<Equal>& equal, bool lock);
  // Whether any record of the table has the given values (the cursor does not move).
  bool ExistsWhere(const std::vector<Equal>& equal) const;
  // The buffer's stored value of a column (bound values taken in first).
  vyioValue BufferValue(int position) const;
  // Puts a stored value into the buffer (and its bound value); an unknown place is ignored.
  void SetBufferValue(int position, const vyioValue& value);
  // Writes the buffer as a new record of the same table in another file.
  vyioStatus::Status InsertInto(const vyioDataFile& target) const;
  const std::shared_ptr<vyioOpenFile>& OpenFile() const { return open_; }

 private:
  friend class vyioBookmark;
  friend class vyioCursorRow;
  using Kind = vyioKeyOrder::Seek;
  short FieldNumberNow(const vyioDictionary& now, const vyioTableInfo* current, size_t position) const;
  struct Row {
    qint64 id = 0;
    vyioStoredRecord values;
    bool surelyPasses = false;  // the SQL found that it passes the conditions
    std::vector<size_t> blobs;  // the columns that held a blob
  };
  // Rows read ahead, kept with their storage so that a scan reuses it.
  class RowQueue {
   public:
    bool Empty() const { return next_ >= count_; }
    void Clear() { next_ = count_ = 0; }
    Row& Pop() { return rows_[next_++]; }
    Row& Append(size_t columns);

   private:
    std::vector<Row> rows_;
    size_t next_ = 0;
    size_t count_ = 0;
  };

  // Whether the cursor stands on an open file and a table it has.
  vyioStatus::Status Usable() const;
  // The same, with the open on the file now at the file's name, for a call
  // whose reads or writes begin there (see vyioOpenFile::FollowName).
  vyioStatus::Status Reachable() const;
  vyioStatus::Status Fetch(Kind kind, bool lock, const std::vector<Equal>* equal = nullptr);
  // Whether the rows read ahead go the given way and are still as the file has them.
  bool AheadFresh(bool forward) const;
  // A scan's step to the next row read ahead, when nothing asks for more
  // than taking it; false (nothing done) when Fetch must run.
  bool NextReadAhead(bool forward);
  // The first row from lookupKey_ (and fromRow) on that the user may read
  // and that passes the conditions, left in ahead_; null when there is none,
  // or when the file at the name cannot be read (`refused` says why).
  Row* Seek(Kind kind, bool lock, const std::vector<Equal>* equal, qint64 fromRow, int limit, bool& metHidden,
            vyioStatus::Status& refused);
  vyioStatus::Status NotFoundStatus(Kind kind) const;
  bool ReadRows(Kind kind, const std::vector<vyioValue>& fromKey, qint64 fromRow, const std::vector<Equal>* equal,
                int limit, RowQueue& rows);
  // The records one arm of the seek (vyioKeyOrder::Arms) finds; how many.
  int ReadArm(Kind kind, size_t arm, const std::vector<vyioValue>& fromKey, qint64 fromRow,
              const std::vector<Equal>* equal, int limit, RowQueue& rows);
  sqlite3_stmt* Query(Kind kind, size_t arm, const std::vector<Equal>* equal);
  QByteArray QuerySql(const vyioKeyOrder::Arm& arm, bool hints, const std::vector<Equal>* equal) const;
  // What the ranges and conditions add to the queries, as one text that
  // tells apart the statements made for different filters.
  QByteArray FilterSql() const;
  bool Passes(const Row& row);
  // Whether record-level security hides the row from the user (see recordsecurity.h).
  bool Hidden(const vyioRecordGate* gate, const Row& row);
  // Records a fetch's answer as the open's security status.
  static vyioStatus::Status Settle(vyioRecordGate* gate, vyioStatus::Status status);
  vyioStatus::Status Accept(Row& row, bool lock);
  void ReportMisfits(qint64 row, const std::vector<size_t>& columns);
  bool ReadRowById(qint64 id, Row& row);
  vyioStatus::Status GoTo(qint64 id, const std::vector<vyioValue>& key);
  // `written`: the cursor stands on a record it has just written.
  void Position(qint64 id, bool written = false);
  bool CurrentSurelyThere() const;
  void TakeBoundValues(bool keysOnly);
  void GiveBoundValues();
  void KeyOf(const vyioStoredRecord& values, std::vector<vyioValue>& key) const;
  vyioStatus::Status TakeLock(qint64 id);
  void DropLock(qint64 id);
  vyioStatus::Status WriteStatus(int rc, short* index);
  // Whether every text of the buffer can be stored as it is.
  bool BufferStorable() const;
  short DuplicateIndex();
  // Prepares head + " AND <column> = ?" for each value + tail, with the
  // values bound from the given parameter on.
  sqlite3_stmt* PrepareEqual(const QByteArray& head, const std::vector<Equal>& equal, const QByteArray& tail,
                             int firstParameter) const;
  std::vector<Equal> EqualKey(const vyioIndexInfo& index) const;
  void RangeChanged();
  void ForgetQueries();
  void ForgetReadAhead() const;

  vyioDataFileReference file_;
  std::shared_ptr<vyioOpenFile> open_;
  short tableId_;
  short indexId_;
  const vyioTableInfo* table_ = nullptr;
  const vyioIndexInfo* index_ = nullptr;
  std::shared_ptr<const vyioKeyOrder> order_;  // of index_

  vyioStoredRecord buffer_;
  std::vector<vyData*> bound_;  // by place; null where no value is bound
  std::vector<size_t> numberColumns_;  // the places of the number fields

  bool hasCurrent_ = false;
  qint64 row_ = 0;
  std::vector<vyioValue> key_;  // the current record's key in this index
  std::vector<vyioValue> lookupKey_;  // the key a fetch starts from
  Row lockedRow_;                     // a record read again under its lock
  vyioMisfits misfits_;               // of the record in the buffer
  std::vector<size_t> misfitColumns_;  // the columns of the last record read that hold misfits
  std::set<qint64> misfitsReported_;
  quint64 stamp_ = 0;
  // The record the cursor last came on, and the open's write serial then.
  qint64 positionRow_ = 0;
  quint64 positionSerial_ = 0;
  bool positionWritten_ = false;
  // The columns' decimal places, by place, and the dictionary they were read from.
  mutable std::vector<short> decimals_;
  mutable const vyioDictionary* decimalsFrom_ = nullptr;

  mutable RowQueue ahead_;  // rows read ahead of the current one, in fetch direction
  mutable bool aheadForward_ = true;
  mutable quint64 aheadSerial_ = 0;
  mutable qint64 aheadTime_ = 0;  // when the rows were read, in milliseconds
  int scanRun_ = 0;
  int readAhead_ = 0;
  static constexpr int kSecurityUnknown = -2;
  int securityPosition_ = kSecurityUnknown;  // the place of the table's security column; -1 none

  std::vector<qint64> locks_;  // rows this cursor holds locked
  long lockMode_ = 0;

  using AttachedCondition = vyioAttachedCondition;
  std::vector<AttachedCondition> conditions_;
  // The attached sets as SQL, rebuilt when they or the sets change.
  void RefreshConditionSql();
  void ConditionsChanged();
  quint64 conditionVersion_ = 0;
  vyioConditionSql conditionSql_;
  bool evaluating_ = false;
  short rangeHandle_ = 0;
  quint64 rangeVersion_ = 0;
  QByteArray rangeSql_;
  std::vector<vyioValue> rangeValues_;
  std::vector<sqlite3_stmt*> queries_[static_cast<int>(Kind::EQNext) + 1];  // by Kind, one by arm
  sqlite3_stmt* queryById_ = nullptr;
  bool hintsInQueries_ = false;     // the queries tell each record's notes and links
  sqlite3_stmt* writes_[3] = {};   // insert, update, delete

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
