// Rows of the job-cost file and of the address book, read and written by the
// column descriptions of their tables (tables.h).  Outside a LookupScope
// each call opens the table's file in the given data folder and closes it
// again, so that every read sees what other processes committed.
#pragma once

#include "com/types.h"
#include "suite/jobcostdata/tables.h"
#include "vycommon/status.h"
#include "vycommon/values.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class vyioDataFile;

namespace vysuite::jc {

// One row: its columns' stored values by column id.  A column that the row
// does not hold reads as empty text, 0 or false.
class Row {
 public:
  QString Text(const QString& column) const;
  long Integer(const QString& column) const;
  double Real(const QString& column) const;
  bool Flag(const QString& column) const { return Integer(column) != 0; }
  const vyioValue* Value(const QString& column) const;

  void Set(const QString& column, const vyioValue& value) { values_[column] = value; }
  void SetText(const QString& column, const QString& value) { Set(column, vyioValue::FromText(value)); }
  void SetInteger(const QString& column, qint64 value) { Set(column, vyioValue::FromInteger(value)); }
  void SetReal(const QString& column, double value) { Set(column, vyioValue::FromReal(value)); }
  const std::map<QString, vyioValue>& Values() const { return values_; }

 private:
  std::map<QString, vyioValue> values_;
};

// Column values that rows must hold, in the order given.
using Criteria = std::vector<std::pair<QString, vyioValue>>;

// A value in the stored form of the column's kind: a number for a numeric
// column (nothing when the text is not a number), text for a text column.
std::optional<vyioValue> StoredValue(const Column& column, const vyioValue& value);

// One operation's look-ups (a recalculation, a property put, a save): while
// a scope lives on this thread, TableStore reads that open their own file
// keep one open file of each kind and folder, and a look-up asked again with
// the same criteria answers the rows it found the first time.  A write or
// removal through TableStore forgets the rows found so far in its table
// (the other tables' rows stay, as it cannot change them).  Scopes nest: an
// inner one shares the outermost's files and rows, which go when that ends.
// A check's own answer may be kept in the scope too (scopedanswer.h).
class LookupScope {
 public:
  LookupScope();
  ~LookupScope();
  LookupScope(const LookupScope&) = delete;
  LookupScope& operator=(const LookupScope&) = delete;

  struct Cache;

 private:
  std::unique_ptr<Cache> owned_;  // only the outermost scope has one
};

class TableStore {
 public:
  TableStore(QString folder, const Table& table) : folder_(std::move(folder)), table_(table) {}

  // The rows whose columns hold the criteria, in key order; a criterion on a
  // column the table lacks matches nothing.  The file's status as an HRESULT
  // in *result (S_OK also when nothing matched).
  std::vector<Row> Select(const Criteria& criteria, HRESULT* result = nullptr) const;
  // The same through a file of the table's kind that is open already (in a
  // transaction of its group, it sees the transaction's own writes).
  std::vector<Row> Select(const vyioDataFile& file, const Criteria& criteria, HRESULT* result = nullptr) const;
  // The first such row; nothing (with VYIO_E_NO_SUCH_ROW in *result) when
  // none matches.
  std::optional<Row> Find(const Criteria& criteria, HRESULT* result = nullptr) const;
  // The row last in key order in an open file of the table's kind; nothing
  // (with S_OK in *result) when the table is empty.
  std::optional<Row> Last(const vyioDataFile& file, HRESULT* result = nullptr) const;
  bool Contains(const Criteria& criteria) const { return Find(criteria).has_value(); }

  // Writes a row into an open file of the table's kind: inserted, or
  // replacing the row of the same key.
  [[nodiscard]] HRESULT Write(const vyioDataFile& file, const Row& row) const;
  // The same, opening the table's file in the folder (made when missing).
  [[nodiscard]] HRESULT Write(const Row& row) const;
  // Adds a row whose key is new to the table, without looking for it first
  // (a key on file fails: the key is unique).
  [[nodiscard]] HRESULT Insert(const vyioDataFile& file, const Row& row) const;
  // Removes the row of the row's key; S_OK also when there is none.
  [[nodiscard]] HRESULT Remove(const Row& row) const;

  const Table& Description() const { return table_; }
  const QString& Folder() const { return folder_; }

 private:
  std::vector<Row> SelectInScope(LookupScope::Cache& scope, const Criteria& criteria, HRESULT* result) const;

  QString folder_;
  const Table& table_;
};

// A lock on one row, held until it is dropped or its process ends; another
// holder (another process, or another lock of this one) is refused.
class RowLock {
 public:
  ~RowLock();
  RowLock(const RowLock&) = delete;
  RowLock& operator=(const RowLock&) = delete;

  // Locks the row of the key: S_OK, the data file's "record locked" status
  // as an HRESULT when another holder has it, 0x8044033C for no such row.
  [[nodiscard]] static HRESULT Take(const QString& folder, const Table& table, const Row& key,
                                    std::unique_ptr<RowLock>* lock);

 private:
  struct Held;
  explicit RowLock(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

// The largest value that the rows of the criteria hold in a numeric column
// (0 for no rows).
[[nodiscard]] long LargestValue(const QString& folder, const Table& table, const QString& column,
                                const Criteria& criteria = {});

}  // namespace vysuite::jc
