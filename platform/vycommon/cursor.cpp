/*
 * Walks one table's records in the order of an index, holds the current one in a buffer and passes
 * its values to and from the caller's bound variables. A fetch goes from Fetch through Seek to
 * ReadArm, which fills the queue ahead_ from SQLite; Seek passes over records that are hidden or
 * fail the conditions, and Accept makes the one it returns current. Position notes its key and row
 * id, from which the next scan goes on. Changed conditions, attached ranges and writes empty the
 * queue. Insert and Update take the bound variables into the buffer before they write.
 */
#include "vycommon/cursor.h"

#include "vycommon/attachmenthints.h"
#include "vycommon/bookmark.h"
#include "vycommon/conditions.h"
#include "vycommon/damage.h"
#include "vycommon/dictionary.h"
#include "vycommon/keyorder.h"
#include "vycommon/misfits.h"
#include "vycommon/openfile.h"
#include "vycommon/ranges.h"
#include "vycommon/recordsecurity.h"
#include "vycommon/sqlitecall.h"

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace {

// The kinds of statement shared by the cursors of one open (see
// vyioOpenFile::PrepareShaped).
enum StatementShape { kShapeQuery, kShapeById, kShapeInsert, kShapeUpdate, kShapeDelete, kShapeOnFile };

// What a new or cleared record holds, and what BindStored writes in place of a null: empty text
// for the text types and zero for the rest, a real zero where the number column is real.
vyioValue DefaultValue(const vyioFieldInfo& field) {
  switch (field.type) {
    case vyioFieldType::Alpha:
    case vyioFieldType::Text:
    case vyioFieldType::Phone:
    case vyioFieldType::ItemList: return vyioValue::FromText(QString());
    case vyioFieldType::Number: return field.real ? vyioValue::FromReal(0) : vyioValue::FromInteger(0);
    default: return vyioValue::FromInteger(0);
  }
}

// Whether the record of that id is on file; its values are not read.
bool RowOnFile(vyioOpenFile& open, const vyioTableInfo& table, qint64 id) {
  sqlite3_stmt* stmt = open.PrepareShaped({&table, {kShapeOnFile}, {}}, [&] {
    return "SELECT 1 FROM " + open.Qualified(table.sqlName) + " WHERE \"_vyrow\" = ?";
  });
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int64(stmt, 1, id);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) vyiosql::Abort(open.Db(), rc, "looking for a record", open.Path());
  return rc == SQLITE_ROW;
}

// A null is bound as the column's default, both in a record written and in the key of a seek. In
// SQL a comparison with NULL is true for no record, so a seek from a null key would find nothing.
void BindStored(sqlite3_stmt* stmt, int parameter, const vyioValue& value, const vyioFieldInfo& field) {
  if (value.kind == vyioValue::Kind::Null)
    vyiosql::Bind(stmt, parameter, DefaultValue(field));
  else
    vyiosql::Bind(stmt, parameter, value);
}

}  // namespace

// ---- vyioDataTable

vyioDataTable::vyioDataTable(const vyioDataFile& file, short number) : file_(file), number_(number) {}

vyioDataTable::~vyioDataTable() = default;

vyioStatus::Status vyioDataTable::AttachColumn(const QString& columnId, vyData& value) {
  // A table binds each of its columns once, each id new: names of another
  // length are passed over without comparing them.
  for (auto& column : columns_) {
    if (column.first.size() == columnId.size() && column.first.compare(columnId, Qt::CaseInsensitive) == 0) {
      column.second = &value;
      return vyioStatus::Success;
    }
  }
  // Only the address is kept, and the id is not looked up here. The cursor's constructor hands
  // each pair to its own AttachColumn, where an id unknown to the table is refused and so left
  // out.
  columns_.emplace_back(columnId, &value);
  return vyioStatus::Success;
}

// ---- a record as the condition sets see it

class vyioCursorRow : public vyioConditionList::Row {
 public:
  explicit vyioCursorRow(vyioCursor& cursor) : cursor_(cursor) {}
  bool Value(const QString& column, vyioValue& value) const override {
    const int position = cursor_.PositionOf(column);
    if (position < 0) return false;
    // Taken from the buffer and not through BufferValue: while a candidate is tested, the bound
    // variables do not hold its values.
    value = cursor_.buffer_[static_cast<size_t>(position)];
    return true;
  }
  vyioCursor* Cursor() const override { return &cursor_; }

 private:
  vyioCursor& cursor_;
};

// ---- construction

vyioCursor::vyioCursor(const vyioDataFile& file, short table, short index)
    : file_(file), open_(file.OpenFile()), tableId_(table), indexId_(index) {
  // On a closed file, or with a table or index number that the dictionary does not have, the
  // pointers stay null and construction goes on; Usable() then tells the caller. A known table
  // with an unknown index still gets its buffer.
  if (open_ && open_->IsOpen()) {
    table_ = open_->Dictionary().Table(table);
    index_ = table_ ? table_->Index(index) : nullptr;
    if (index_) order_ = vyioKeyOrder::Of(open_->Code(), *table_, *index_);
  }
  if (table_) {
    std::vector<vyioValue> empty;
    empty.reserve(table_->fields.size());
    for (const auto& field : table_->fields) empty.push_back(DefaultValue(field));
    buffer_ = vyioStoredRecord(std::move(empty));
    bound_.assign(table_->fields.size(), nullptr);
    for (size_t i = 0; i < table_->fields.size(); ++i)
      if (table_->fields[i].type == vyioFieldType::Number) numberColumns_.push_back(i);
  }
}

vyioCursor::vyioCursor(vyioDataTable& table, short index) : vyioCursor(table.File(), table.Number(), index) {
  for (const auto& [id, value] : table.Columns()) AttachColumn(id, *value);
}

// Locks outlast the fetch that took them but not the cursor. Once the file is closed they are not
// released from here.
vyioCursor::~vyioCursor() {
  if (open_ && open_->IsOpen())
    for (qint64 id : locks_) open_->Locks().Release(vyioLockFile::RecordOffset(tableId_, id));
}

// Success is zero, so the callers' "if (const auto status = ...)" returns on a failure and goes on
// otherwise.
vyioStatus::Status vyioCursor::Usable() const {
  if (!open_ || !open_->IsOpen()) return vyioStatus::FileNotOpen;
  return table_ && index_ ? vyioStatus::Success : vyioStatus::Failed;
}

// For calls that go to the file with a statement of their own: beyond Usable() it makes the open
// follow the file's name. Fetch asks only Usable(), since Seek follows the name itself, and only
// when the queue has run out.
vyioStatus::Status vyioCursor::Reachable() const {
  if (const auto status = Usable()) return status;
  return open_->FollowName();
}

int vyioCursor::PositionOf(const QString& columnId) const { return table_ ? table_->Position(columnId) : -1; }

// The number that the dictionary now gives the cursor's field at
// `position`: the field at the same place of the table when it still bears
// that name (a table's names differ even ignoring case), else the field
// found by name, so that the columns are not each searched among all.
short vyioCursor::FieldNumberNow(const vyioDictionary& now, const vyioTableInfo* current, size_t position) const {
  const QString& name = table_->fields[position].name;
  const bool trimmed = !name.isEmpty() && !name.front().isSpace() && !name.back().isSpace();
  if (trimmed && current && position < current->fields.size() && current->fields[position].name == name)
    return current->fields[position].number;
  return now.FieldNumber(2, tableId_, name);
}

short vyioCursor::ColumnDecimals(int position) const {
  if (!table_ || position < 0 || static_cast<size_t>(position) >= table_->fields.size()) return 0;
  if (!open_ || !open_->IsOpen()) return 0;
  // Read once for every column, and again only after the dictionary changed
  // (a run-time definition); a field is found by its name as the dictionary
  // has it now.
  const vyioDictionary* now = &open_->Dictionary();
  // The address of the dictionary stands for its version, so a changed dictionary must be a new
  // object for the decimals to be read again.
  if (now != decimalsFrom_) {
    // A column that the dictionary no longer has keeps this 0.
    decimals_.assign(table_->fields.size(), 0);
    const vyioTableInfo* current = now->Table(tableId_);
    for (size_t i = 0; i < decimals_.size(); ++i) {
      const short number = FieldNumberNow(*now, current, i);
      if (const vyioFieldInfo* field = number != 0 ? now->Field(number) : nullptr) decimals_[i] = field->decimals;
    }
    decimalsFrom_ = now;
  }
  return decimals_[static_cast<size_t>(position)];
}

// ---- the buffer and the bound values

void vyioCursor::TakeBoundValues(bool keysOnly) {
  // A seek takes only the index's columns, so other values that the caller has set do not reach
  // the buffer yet. A key column without a bound variable seeks with what the buffer holds, as
  // SetColumnData or the last fetch left it.
  if (keysOnly) {
    if (!index_) return;
    for (int position : index_->positions)
      if (vyData* value = bound_[static_cast<size_t>(position)]) value->Store(buffer_[static_cast<size_t>(position)]);
    return;
  }
  for (size_t i = 0; i < bound_.size(); ++i)
    if (bound_[i]) bound_[i]->Store(buffer_[i]);
}

void vyioCursor::GiveBoundValues() {
  for (size_t i = 0; i < bound_.size(); ++i)
    if (bound_[i]) bound_[i]->Load(buffer_[i]);
}

vyioValue vyioCursor::BufferValue(int position) const {
  vyioValue value;
  if (position < 0 || static_cast<size_t>(position) >= buffer_.size()) return value;
  // The bound variable goes before the buffer, because the caller may have changed it since the
  // fetch and the buffer learns of that only at the next TakeBoundValues.
  if (vyData* bound = bound_[static_cast<size_t>(position)])
    bound->Store(value);
  else
    value = buffer_[static_cast<size_t>(position)];
  return value;
}

void vyioCursor::SetBufferValue(int position, const vyioValue& value) {
  if (position < 0 || static_cast<size_t>(position) >= buffer_.size()) return;
  // Both copies change: if the variable kept its old value, the next TakeBoundValues would put
  // that back over the new one.
  buffer_[static_cast<size_t>(position)] = value;
  if (vyData* bound = bound_[static_cast<size_t>(position)]) bound->Load(value);
}

void vyioCursor::KeyOf(const vyioStoredRecord& values, std::vector<vyioValue>& key) const {
  // index_ must be there, so callers come here only after Usable() or Reachable() has succeeded.
  const size_t count = index_->positions.size();
  if (key.size() != count) key.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Only the member that the kind names is copied; a key of numbers, the
    // usual one, then copies no text.
    const vyioValue& from = values[static_cast<size_t>(index_->positions[i])];
    vyioValue& to = key[i];
    to.kind = from.kind;
    to.integer = from.integer;
    to.real = from.real;
    if (from.kind == vyioValue::Kind::Text)
      to.text = from.text;
    else if (!to.text.isNull())
      to.text = QString();
  }
}

vyioCursor::Row& vyioCursor::RowQueue::Append(size_t columns) {
  // Slots beyond count_ are left from earlier batches and filled again, which saves making new
  // ones. The row returned may still hold an old record, so ReadArm sets its id, values and
  // surelyPasses.
  if (count_ == rows_.size()) rows_.emplace_back();
  Row& row = rows_[count_++];
  row.values.resize(columns);
  return row;
}

vyioStatus::Status vyioCursor::AttachColumn(const QString& columnId, vyData& value) {
  const int position = PositionOf(columnId);
  if (position < 0) return vyioStatus::Failed;
  // The variable is not loaded now; it gets a value at the next fetch or Clear. The pointer must
  // stay valid until DetachColumns or the end of the cursor.
  bound_[static_cast<size_t>(position)] = &value;
  return vyioStatus::Success;
}

void vyioCursor::DetachColumns() { std::fill(bound_.begin(), bound_.end(), nullptr); }

vyioStatus::Status vyioCursor::GetColumnData(const QString& columnId, vyData& value) const {
  return GetColumnDataAt(PositionOf(columnId), value);
}

vyioStatus::Status vyioCursor::GetColumnDataAt(int position, vyData& value) const {
  if (position < 0 || static_cast<size_t>(position) >= buffer_.size()) return vyioStatus::Failed;
  // During a condition's call-back the buffer holds the candidate and the bound variables do not,
  // so only the buffer gives the call-back the right value.
  if (evaluating_) {
    value.Load(buffer_[static_cast<size_t>(position)]);
  } else {
    const vyioValue stored = BufferValue(position);
    value.Load(stored);
  }
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::SetColumnData(const QString& columnId, const vyData& value) {
  const int position = PositionOf(columnId);
  if (position < 0 || !value.Storable()) return vyioStatus::Failed;
  auto& slot = buffer_[static_cast<size_t>(position)];
  value.Store(slot);
  // The variable is brought into line with the buffer, except when the caller passed that very
  // variable, which has the value already.
  if (vyData* bound = bound_[static_cast<size_t>(position)]; bound && bound != &value) bound->Load(slot);
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::Clear() {
  if (!table_) return vyioStatus::Failed;
  // Only the values are emptied. The current record's id and key and the rows read ahead stay, so
  // a FetchNext afterwards goes on from the same place.
  for (size_t i = 0; i < buffer_.size(); ++i) buffer_[i] = DefaultValue(table_->fields[i]);
  GiveBoundValues();
  return vyioStatus::Success;
}

void vyioCursor::Initialize() {
  Clear();
  ForgetReadAhead();
}

vyioStatus::Status vyioCursor::SetBuffer() {
  TakeBoundValues(false);
  return vyioStatus::Success;
}

// ---- queries

sqlite3_stmt* vyioCursor::Query(Kind kind, size_t arm, const std::vector<Equal>* equal) {
  if (rangeHandle_ != 0) {
    vyioRangeBounds bounds;
    if (!vyioRangeBoundsOf(rangeHandle_, bounds)) bounds.version = 1;  // an ended range limits nothing
    // RangeChanged sets rangeVersion_ to 0 to force this rebuild, and a range given other bounds
    // since it was attached is noticed here too. Values join rangeValues_ in the order of their
    // marks: low 10 and high 20 on a column add ">= ?" and "<= ?" to the text and 10, 20 to the
    // values.
    if (bounds.version != rangeVersion_) {
      rangeVersion_ = bounds.version;
      rangeSql_.clear();
      rangeValues_.clear();
      for (const auto& bound : bounds.bounds) {
        const int position = PositionOf(bound.column);
        // A bound on a column that this table lacks limits nothing.
        if (position < 0) continue;
        const QByteArray column = vyiosql::Quote(table_->fields[static_cast<size_t>(position)].name);
        if (bound.hasLow) {
          rangeSql_ += " AND " + column + " >= ?";
          rangeValues_.push_back(bound.low);
        }
        if (bound.hasHigh) {
          rangeSql_ += " AND " + column + " <= ?";
          rangeValues_.push_back(bound.high);
        }
      }
      ForgetQueries();
    }
  }
  const bool hints = vyioAttachmentHints::Wanted(open_->Code(), tableId_);
  // The hint columns are part of the query text, so statements made with the other choice no
  // longer serve.
  if (hints != hintsInQueries_) {
    ForgetQueries();
    hintsInQueries_ = hints;
  }
  const int slot = static_cast<int>(kind);
  std::vector<sqlite3_stmt*>& cached = queries_[slot];
  // Only plain queries are kept by kind and arm. One with equal columns depends on the columns
  // that the caller names, so it is asked of PrepareShaped each time.
  if (!equal && arm < cached.size() && cached[arm]) return cached[arm];
  // The shape must name whatever changes the text that QuerySql builds: kind, index, hints, arm
  // and the equal columns, with the filters beside it as the text of FilterSql. Anything left out
  // would let two different queries share one statement. Values are not part of it, since they are
  // bound at each read.
  std::vector<int> shape{kShapeQuery, slot, index_->number, hints ? 1 : 0, static_cast<int>(arm)};
  if (equal)
    for (const auto& e : *equal) shape.push_back(e.position);
  sqlite3_stmt* stmt = open_->PrepareShaped({table_, std::move(shape), FilterSql()},
                                            [&] { return QuerySql(order_->Arms(kind)[arm], hints, equal); });
  if (!equal) {
    if (cached.size() <= arm) cached.resize(arm + 1, nullptr);
    cached[arm] = stmt;
  }
  return stmt;
}

QByteArray vyioCursor::FilterSql() const {
  if (!conditionSql_.Active()) return rangeSql_;
  // The zero bytes keep the parts apart: without them "ab" with "c" and "a" with "bc" would give
  // one key for two different queries.
  return rangeSql_ + '\0' + conditionSql_.MayFail().sql + '\0' + conditionSql_.MayPass().sql;
}

// Records are ordered as the index orders them (keyorder.h): by the key
// columns and, unless the index is unique, by row id among records with
// the same key.
QByteArray vyioCursor::QuerySql(const vyioKeyOrder::Arm& arm, bool hints, const std::vector<Equal>* equal) const {
  // The question marks of the finished text stand in this order: MayFail, the arm, the range,
  // MayPass, the equal columns, the limit. ReadArm binds by counting, so a part moved here must be
  // moved there as well.
  QByteArray sql = "SELECT \"_vyrow\"";
  for (const auto& field : table_->fields) sql += ',' + vyiosql::Quote(field.name);
  // The conditions go into the query; a last column tells the records that
  // surely pass them from those that the C++ check must still look at.
  if (conditionSql_.Active()) sql += ",(" + conditionSql_.MayFail().sql + ") IS 0";
  // Whether each record has notes and file links, so that asking for them
  // afterwards need not go back to the file when it has none.
  const QByteArray table = open_->Qualified(table_->sqlName);
  // These tests count a notes row whatever its text, while AttachmentsExist passes over one with
  // empty text. A yes here means only that it is worth asking.
  if (hints) {
    const QByteArray ofRecord = " WHERE tnum = " + QByteArray::number(tableId_) + " AND rowref = " + table + ".\"_vyrow\")";
    sql += ",EXISTS(SELECT 1 FROM " + open_->Qualified("vyio_notes") + ofRecord;
    sql += ",EXISTS(SELECT 1 FROM " + open_->Qualified("vyio_links") + ofRecord;
  }
  sql += " FROM " + table + " WHERE 1" + arm.where;
  sql += rangeSql_;
  // IS NOT 0 also lets a NULL through, so a test that SQLite cannot decide hands the record to the
  // C++ check. The column added above uses IS 0 for the same reason: NULL does not satisfy it, and
  // only a definite "does not fail" marks a record as sure.
  if (conditionSql_.Active()) sql += " AND (" + conditionSql_.MayPass().sql + ") IS NOT 0";
  if (equal)
    for (const auto& e : *equal)
      sql += " AND " + vyiosql::Quote(table_->fields[static_cast<size_t>(e.position)].name) + " = ?";
  sql += " ORDER BY " + arm.order + " LIMIT ?";
  return sql;
}

// Reads up to `limit` records, the arms of the seek one after another
// (each finds records that follow those of the arm before).
bool vyioCursor::ReadRows(Kind kind, const std::vector<vyioValue>& fromKey, qint64 fromRow,
                          const std::vector<Equal>* equal, int limit, RowQueue& rows) {
  int read = 0;
  const size_t arms = order_->Arms(kind).size();
  // Each arm is asked only for what is still wanted: with a limit of 8 and three rows from the
  // first arm, the second is asked for five.
  for (size_t arm = 0; arm < arms && read < limit; ++arm)
    read += ReadArm(kind, arm, fromKey, fromRow, equal, limit - read, rows);
  return read > 0;
}

int vyioCursor::ReadArm(Kind kind, size_t arm, const std::vector<vyioValue>& fromKey, qint64 fromRow,
                        const std::vector<Equal>* equal, int limit, RowQueue& rows) {
  sqlite3_stmt* stmt = Query(kind, arm, equal);
  vyiosql::ResetOnExit reset(stmt);
  int parameter = 1;
  const bool conditions = conditionSql_.Active();
  if (conditions)
    for (const auto& value : conditionSql_.MayFail().values) vyiosql::Bind(stmt, parameter++, value);
  for (const int key : order_->Arms(kind)[arm].binds) {
    // An arm names its binds as places in the index's key; kRecord among them stands for the row
    // id, which tells apart records of the same key.
    if (key == vyioKeyOrder::kRecord) {
      sqlite3_bind_int64(stmt, parameter++, fromRow);
    } else {
      const size_t place = static_cast<size_t>(key);
      BindStored(stmt, parameter++, fromKey[place], table_->fields[static_cast<size_t>(index_->positions[place])]);
    }
  }
  for (const auto& value : rangeValues_) vyiosql::Bind(stmt, parameter++, value);
  if (conditions)
    for (const auto& value : conditionSql_.MayPass().values) vyiosql::Bind(stmt, parameter++, value);
  if (equal)
    for (const auto& e : *equal) vyiosql::Bind(stmt, parameter++, e.value);
  sqlite3_bind_int(stmt, parameter, limit);

  const int columns = static_cast<int>(table_->fields.size());
  // Column 0 is the row id and the fields follow from 1. With five fields the notes hint is column
  // 6 and the links hint 7; when conditions are active their flag takes column 6 and the hints
  // move to 7 and 8.
  const int notesColumn = columns + (conditions ? 2 : 1);
  // Serial and time are taken before the first step, so that the hints are dated no later than the
  // read they come from.
  const quint64 serial = open_->WriteSerial();
  const qint64 readMs = vyioCoarseNowMs();
  int read = 0;
  for (;; ++read) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) vyiosql::Abort(open_->Db(), rc, "reading records", open_->Path());
    Row& row = rows.Append(static_cast<size_t>(columns));
    row.id = sqlite3_column_int64(stmt, 0);
    row.values.Read(stmt, 1, row.blobs, &bound_);
    row.surelyPasses = !conditions || (sqlite3_column_type(stmt, columns + 1) == SQLITE_INTEGER &&
                                       sqlite3_column_int(stmt, columns + 1) != 0);
    if (hintsInQueries_)
      open_->AttachmentHints().Remember(tableId_, row.id, sqlite3_column_int(stmt, notesColumn) != 0,
                                        sqlite3_column_int(stmt, notesColumn + 1) != 0, serial, readMs);
  }
  return read;
}

// Finds a record by its id alone. Neither the range nor the conditions are in this query, so
// FetchCurrent, Refresh and GoTo can stand on a record that a scan would pass over.
bool vyioCursor::ReadRowById(qint64 id, Row& row) {
  sqlite3_stmt*& stmt = queryById_;
  if (!stmt) {
    stmt = open_->PrepareShaped({table_, {kShapeById}, {}}, [&] {
      QByteArray sql = "SELECT \"_vyrow\"";
      for (const auto& field : table_->fields) sql += ',' + vyiosql::Quote(field.name);
      return sql + " FROM " + open_->Qualified(table_->sqlName) + " WHERE \"_vyrow\" = ?";
    });
  }
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int64(stmt, 1, id);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) vyiosql::Abort(open_->Db(), rc, "reading a record", open_->Path());
  const int columns = static_cast<int>(table_->fields.size());
  row.id = id;
  row.values.resize(static_cast<size_t>(columns));
  row.values.Read(stmt, 1, row.blobs, &bound_);
  return true;
}

// ---- fetching

vyioStatus::Status vyioCursor::NotFoundStatus(Kind kind) const {
  switch (kind) {
    // EQ turns into EQNext once a candidate has been passed over, and the caller still asked for a
    // key, so both answer alike.
    case Kind::EQ:
    case Kind::EQNext: return vyioStatus::NotFound;
    case Kind::Last:
    case Kind::Prev: return vyioStatus::BeginOfFile;
    default: return vyioStatus::EndOfFile;
  }
}

bool vyioCursor::Passes(const Row& row) {
  if (conditions_.empty() || row.surelyPasses) return true;
  // The candidate stands in the buffer while it is tested, so that call-backs
  // reading the cursor see it.
  vyioStoredRecord saved = std::move(buffer_);
  // Copied rather than moved, because Seek still hands the row on when it passes.
  buffer_ = row.values;
  evaluating_ = true;
  vyioCursorRow view(*this);
  bool result = true;
  bool first = true;
  for (const auto& condition : conditions_) {
    if (!condition.apply) continue;
    bool passes = vyioConditionSetPasses(condition.handle, view);
    if (condition.invert) passes = !passes;
    // Sets join strictly from left to right, with no precedence of and over or, and the connector
    // of the first applied set does not count. True, OR false, AND false gives (true or false) and
    // false, which is false. An applied set is evaluated whatever the earlier ones gave, so its
    // call-back runs in any case.
    result = first ? passes : condition.connector == ConditionOr ? result || passes : result && passes;
    first = false;
  }
  evaluating_ = false;
  buffer_ = std::move(saved);
  return result;
}

vyioStatus::Status vyioCursor::Fetch(Kind kind, bool lock, const std::vector<Equal>* equal) {
  if (const auto status = Usable()) return status;
  // A scan with no current record starts at the first or last record instead. `scanning` below is
  // then false, and no starting key is taken.
  if ((kind == Kind::Next || kind == Kind::Prev) && !hasCurrent_) kind = kind == Kind::Next ? Kind::First : Kind::Last;
  const bool forward = !(kind == Kind::Last || kind == Kind::Prev);
  const bool scanning = kind == Kind::Next || kind == Kind::Prev;
  // Comes before the queue is judged: when the conditions have changed this empties it, so that
  // rows chosen by the old ones are not used.
  if (!conditions_.empty() || conditionSql_.Active()) RefreshConditionSql();
  // Counts the scanning fetches in a row; any other kind sets it back to 0. It steps the batch
  // size below: at 1 to 3 a batch is 4 rows, at 4 to 7 it is 8, and from 32 on it is 1,024, unless
  // the caller asked for more.
  scanRun_ = scanning ? scanRun_ + 1 : 0;
  // Queued rows do not serve a fetch that locks, which reads the file anew, nor one with equal
  // columns, since the rows were not chosen by them.
  const bool aheadUsable = scanning && !lock && !equal && AheadFresh(forward);
  if (!aheadUsable) ahead_.Clear();

  // The key (and record) the query starts from.
  qint64 fromRow = 0;
  if (kind == Kind::EQ || kind == Kind::GE || kind == Kind::GT) {
    TakeBoundValues(true);
    KeyOf(buffer_, lookupKey_);
  } else if (scanning && !aheadUsable) {
    // The scan goes on from the key that Position noted and not from the buffer, where the caller
    // may have changed or cleared the key since.
    lookupKey_ = key_;
    fromRow = row_;
  }

  // A scan reads ahead more rows the longer it goes on: 4, 8, ... up to
  // 1,024.  Each batch is a read transaction of its own, whose lock and
  // freshness checks cost some system calls.  Any batch takes at least what
  // the caller said it will read (SetReadAhead).
  int limit = lock || kind == Kind::EQ ? 1 : std::max(scanning ? 4 << std::min(scanRun_ / 4, 8) : 4, readAhead_);
  vyioRecordGate* gate = vyioRecordGate::Of(*open_);
  bool metHidden = false;
  vyioStatus::Status refused = vyioStatus::Success;
  Row* row = Seek(kind, lock, equal, fromRow, limit, metHidden, refused);
  if (refused) return refused;
  // Only an exact lookup tells the caller that its record is there but hidden. The other kinds
  // pass over hidden records and answer as if there were none.
  if (!row) return Settle(gate, metHidden && kind == Kind::EQ ? vyioStatus::HiddenBySecurity : NotFoundStatus(kind));
  const auto status = Accept(*row, lock);
  // Rows left from a query with equal columns would make a later plain FetchNext jump over the
  // records between them.
  if (status != vyioStatus::Success || equal) ahead_.Clear();
  return Settle(gate, status);
}

vyioCursor::Row* vyioCursor::Seek(Kind kind, bool lock, const std::vector<Equal>* equal, qint64 fromRow, int limit,
                                  bool& metHidden, vyioStatus::Status& refused) {
  const bool forward = !(kind == Kind::Last || kind == Kind::Prev);
  const vyioRecordGate* gate = vyioRecordGate::Of(*open_);
  Kind queryKind = kind;
  bool followed = false;
  for (;;) {
    if (ahead_.Empty()) {
      // The reads begin on the file now at the file's name, looked at once
      // for the call (rows read ahead before need no look).
      if (!followed && (refused = open_->FollowName()) != vyioStatus::Success) return nullptr;
      followed = true;
      ahead_.Clear();
      if (!ReadRows(queryKind, lookupKey_, fromRow, equal, limit, ahead_)) return nullptr;
      // Noted for AheadFresh, which decides whether a later fetch may still take rows from this
      // batch.
      aheadForward_ = forward;
      aheadSerial_ = open_->WriteSerial();
      aheadTime_ = vyioCoarseNowMs();
    }
    Row& row = ahead_.Pop();
    // Security is asked before the conditions, so that a call-back is not shown a hidden record.
    const bool hidden = gate && Hidden(gate, row);
    metHidden = metHidden || hidden;
    if (!hidden && (conditions_.empty() || row.surelyPasses || Passes(row))) return &row;
    // Go on after the record that is hidden or fails the conditions.
    queryKind = queryKind == Kind::EQ || queryKind == Kind::EQNext ? Kind::EQNext : forward ? Kind::Next : Kind::Prev;
    // Key and id are copied out of the row here, because the next batch may fill its slot again.
    KeyOf(row.values, lookupKey_);
    fromRow = row.id;
    // Once a record has been passed over, further batches take 32 rows whatever the size of the
    // first. A locking fetch goes on one record at a time.
    limit = lock ? 1 : 32;
  }
}

bool vyioCursor::CallsBack() const {
  return std::any_of(conditions_.begin(), conditions_.end(), [](const AttachedCondition& condition) {
    vyioConditionList list;
    bool hasCallback = false;
    // A handle for which no set is found counts as having no call-back.
    return vyioConditionSetOf(condition.handle, list, hasCallback) && hasCallback;
  });
}

// Seeks backwards from the mark under the cursor's range, conditions and record security, but
// without Accept, so the buffer, the bound variables and the current position stay as they were. A
// mark set by another cursor answers false.
bool vyioCursor::AnyBefore(const vyioBookmark& mark) {
  if (Usable() != vyioStatus::Success || !mark.IsSet() || mark.cursor_ != this) return false;
  RefreshConditionSql();
  // Seek takes queued rows before it reads any, and those now in the queue have nothing to do with
  // the mark.
  ForgetReadAhead();
  lookupKey_ = mark.key_;
  bool metHidden = false;
  vyioStatus::Status refused = vyioStatus::Success;
  const bool any = Seek(Kind::Prev, false, nullptr, mark.row_, 1, metHidden, refused) != nullptr;
  // The rows read lie before the mark, not after the current record.
  ForgetReadAhead();
  return any;
}

bool vyioCursor::Hidden(const vyioRecordGate* gate, const Row& row) {
  if (!gate) return false;
  // Looked up once for the cursor. A negative position means that the table has no such column,
  // and its records are then not hidden.
  if (securityPosition_ == kSecurityUnknown)
    securityPosition_ = PositionOf(vyioFileKinds::SecurityColumn(open_->Code(), tableId_));
  return securityPosition_ >= 0 && !gate->MayRead(row.values[static_cast<size_t>(securityPosition_)].text);
}

vyioStatus::Status vyioCursor::Settle(vyioRecordGate* gate, vyioStatus::Status status) {
  // The gate hears only of hidden records; any other outcome, a failure included, is given to it
  // as Success.
  if (gate) gate->SetStatus(status == vyioStatus::HiddenBySecurity ? short(status) : short(vyioStatus::Success));
  return status;
}

vyioStatus::Status vyioCursor::Accept(Row& row, bool lock) {
  Row* accepted = &row;
  if (lock) {
    // A refused lock ends the call here, before the buffer, the bound variables or the position
    // have changed.
    if (const auto status = TakeLock(row.id)) return status;
    // Read the record again now that it is locked: another user may have
    // changed it just before.
    if (!ReadRowById(row.id, lockedRow_)) {
      DropLock(row.id);
      return vyioStatus::NotFound;
    }
    accepted = &lockedRow_;
  }
  // Swapped rather than copied, which leaves the old record's storage in the row for a later read.
  // It must come before Position, which takes key_ from the buffer.
  swap(buffer_, accepted->values);
  vyioMisfits::Load(table_->fields, numberColumns_, buffer_, accepted->blobs, bound_, misfitColumns_);
  Position(accepted->id);
  misfits_.Keep(accepted->id, misfitColumns_, buffer_, bound_);
  if (!misfitColumns_.empty()) ReportMisfits(accepted->id, misfitColumns_);
  return vyioStatus::Success;
}

// Once a record for each cursor: a scan does not fill the log.
void vyioCursor::ReportMisfits(qint64 row, const std::vector<size_t>& columns) {
  if (!misfitsReported_.insert(row).second) return;
  QStringList names;
  for (size_t column : columns) names << table_->fields[column].name;
  vyioDamage::Report(open_->Path(),
                     QStringLiteral("record %1 of table %2 holds in %3 a value that does not fit its column; it is read "
                                    "as the column's type and left as stored unless it is changed")
                         .arg(row)
                         .arg(table_->name, names.join(QStringLiteral(", "))));
}

// Makes the buffer's record the current one, so the buffer must be filled first. Insert and Update
// call NoteWrite before this, so that the serial noted here is the one after their own write and
// CurrentSurelyThere does not take that write for a later one. The stamp lets FetchCurrent tell
// whether a position was requested after this.
void vyioCursor::Position(qint64 id, bool written) {
  hasCurrent_ = true;
  row_ = id;
  positionRow_ = id;
  positionSerial_ = open_->WriteSerial();
  positionWritten_ = written;
  KeyOf(buffer_, key_);
  stamp_ = open_->SetCurrent(tableId_, id);
}

vyioStatus::Status vyioCursor::FetchFirst(bool lock) { return Fetch(Kind::First, lock); }
vyioStatus::Status vyioCursor::FetchLast(bool lock) { return Fetch(Kind::Last, lock); }
vyioStatus::Status vyioCursor::FetchNext(bool lock) {
  if (!lock && NextReadAhead(true)) return vyioStatus::Success;
  return Fetch(Kind::Next, lock);
}

vyioStatus::Status vyioCursor::FetchPrev(bool lock) {
  if (!lock && NextReadAhead(false)) return vyioStatus::Success;
  return Fetch(Kind::Prev, lock);
}

// A batch serves only in the direction it was read, while the open's write serial is unchanged and
// for less than kVyioReadAheadLifeMs. The time limit is what lets changes by other users show in a
// long scan.
bool vyioCursor::AheadFresh(bool forward) const {
  return !ahead_.Empty() && aheadForward_ == forward && aheadSerial_ == open_->WriteSerial() &&
         vyioCoarseNowMs() - aheadTime_ < kVyioReadAheadLifeMs;
}

bool vyioCursor::NextReadAhead(bool forward) {
  // Fetch's own path for a row read ahead, less what does not apply: no
  // conditions to refresh or test, no record-level security to ask.
  if (!hasCurrent_ || !conditions_.empty() || conditionSql_.Active() || Usable() != vyioStatus::Success ||
      !AheadFresh(forward) || vyioRecordGate::Of(*open_))
    return false;
  // Keeps the run growing, so that the next batch read by Fetch is larger even though these rows
  // did not pass through it.
  ++scanRun_;
  // Without a lock Accept answers nothing but Success, so its status is not looked at.
  Accept(ahead_.Pop(), false);
  return true;
}

vyioStatus::Status vyioCursor::FetchEQ(bool lock) { return Fetch(Kind::EQ, lock); }
vyioStatus::Status vyioCursor::FetchGE(bool lock) { return Fetch(Kind::GE, lock); }
vyioStatus::Status vyioCursor::FetchGT(bool lock) { return Fetch(Kind::GT, lock); }

// The equal columns need not belong to the index: they only filter, and the order stays that of
// the index. FetchNextWhere goes on from the current record, so it must be given the same values
// to continue the same selection.
vyioStatus::Status vyioCursor::FetchFirstWhere(const std::vector<Equal>& equal, bool lock) {
  return Fetch(Kind::First, lock, &equal);
}

vyioStatus::Status vyioCursor::FetchNextWhere(const std::vector<Equal>& equal, bool lock) {
  return Fetch(Kind::Next, lock, &equal);
}

vyioStatus::Status vyioCursor::FetchCurrent(bool lock) {
  if (const auto status = Reachable()) return status;
  const vyioOpenFile::Position requested = open_->Requested(tableId_);
  // A position requested for this table since the cursor last took its own wins over it; an older
  // request has been overtaken.
  if (requested.stamp > stamp_ && requested.row != 0) {
    hasCurrent_ = true;
    row_ = requested.row;
    stamp_ = requested.stamp;
  }
  if (!hasCurrent_) return vyioStatus::NoCurrentRecord;
  // The queued rows follow the position that the cursor had, which may not be the record about to
  // be read.
  ForgetReadAhead();
  Row row;
  if (!ReadRowById(row_, row)) return vyioStatus::NotFound;
  vyioRecordGate* gate = vyioRecordGate::Of(*open_);
  if (Hidden(gate, row)) return Settle(gate, vyioStatus::HiddenBySecurity);
  return Settle(gate, Accept(row, lock));
}

vyioStatus::Status vyioCursor::Refresh() {
  if (const auto status = Reachable()) return status;
  if (!hasCurrent_) return vyioStatus::NoCurrentRecord;
  Row row;
  if (!ReadRowById(row_, row)) return vyioStatus::NotFound;
  // Values changed but not yet written are replaced, in the buffer and in the bound variables
  // alike.
  buffer_ = std::move(row.values);
  GiveBoundValues();
  Position(row_);
  return vyioStatus::Success;
}

// Moves the cursor to the record whose key is in the bound variables, but leaves the caller's
// values alone. The key is first taken into the buffer; with the variables detached, Fetch then
// seeks by the buffer and Accept has none to load. Afterwards the buffer is put back, so on
// success row_ and key_ are those of the record found while the buffer still holds what it held
// before.
vyioStatus::Status vyioCursor::SeekEQ() {
  vyioStoredRecord saved = buffer_;
  TakeBoundValues(true);
  const std::vector<vyData*> bound = std::move(bound_);
  bound_.assign(bound.size(), nullptr);  // the bound values are left as they are
  const auto status = Fetch(Kind::EQ, false);
  bound_ = bound;
  buffer_ = std::move(saved);
  return status;
}

vyioStatus::Status vyioCursor::GoTo(qint64 id, const std::vector<vyioValue>& key) {
  if (const auto status = Reachable()) return status;
  ForgetReadAhead();
  Row row;
  if (ReadRowById(id, row)) return Accept(row, false);
  // The record is gone: stand on the one that follows its key, if any.
  hasCurrent_ = true;
  row_ = id;
  // The key given stands in for that of the lost record, and with its id the scan starts just
  // after the place it had.
  key_ = key;
  const auto status = Fetch(Kind::Next, false);
  // NotFound although a record was fetched: the caller learns that the one it asked for is gone,
  // while the cursor stands on the next. With none after it the answer is the scan's own, such as
  // EndOfFile.
  return status == vyioStatus::Success ? vyioStatus::NotFound : status;
}

void vyioCursor::ForgetReadAhead() const { ahead_.Clear(); }

void vyioCursor::ClearFileBuffers() const { ForgetReadAhead(); }

// The head must end inside a WHERE clause, if only "WHERE 1", because each column adds an " AND".
// firstParameter is the number of the first mark after the head's own: 1 for a head without marks,
// 2 in DuplicateIndex, which binds the row id itself. Resetting the statement is left to the
// caller.
sqlite3_stmt* vyioCursor::PrepareEqual(const QByteArray& head, const std::vector<Equal>& equal, const QByteArray& tail,
                                       int firstParameter) const {
  QByteArray sql = head;
  for (const auto& e : equal)
    sql += " AND " + vyiosql::Quote(table_->fields[static_cast<size_t>(e.position)].name) + " = ?";
  sqlite3_stmt* stmt = open_->Prepare(sql + tail);
  int parameter = firstParameter;
  for (const auto& e : equal) vyiosql::Bind(stmt, parameter++, e.value);
  return stmt;
}

std::vector<vyioCursor::Equal> vyioCursor::EqualKey(const vyioIndexInfo& index) const {
  std::vector<Equal> equal;
  // Reads the buffer alone, so Insert and Update must have taken the bound values before they come
  // here.
  for (int position : index.positions) equal.push_back(Equal{position, buffer_[static_cast<size_t>(position)]});
  return equal;
}

// Asks about the whole table: the cursor's range and conditions do not apply, and its position
// does not move. A file that cannot be reached answers false, just as an absent record does.
bool vyioCursor::ExistsWhere(const std::vector<Equal>& equal) const {
  if (Reachable() != vyioStatus::Success) return false;
  sqlite3_stmt* stmt = PrepareEqual("SELECT 1 FROM " + open_->Qualified(table_->sqlName) + " WHERE 1", equal, " LIMIT 1", 1);
  vyiosql::ResetOnExit reset(stmt);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) vyiosql::Abort(open_->Db(), rc, "looking for a record", open_->Path());
  return rc == SQLITE_ROW;
}

// ---- conditions and ranges

vyioStatus::Status vyioCursor::AttachCondition(short handle, bool apply, bool invert, ConditionConnector connector) {
  for (auto& condition : conditions_) {
    if (condition.handle == handle) {
      // A set attached again keeps its place in the list, and with it its place in the
      // left-to-right joining.
      condition = AttachedCondition{handle, apply, invert, connector};
      ConditionsChanged();
      return vyioStatus::Success;
    }
  }
  // Zero is kept free because DetachCondition takes it to mean all sets.
  if (handle == 0) return vyioStatus::Failed;
  conditions_.push_back(AttachedCondition{handle, apply, invert, connector});
  ConditionsChanged();
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::DetachCondition(short handle) {
  if (handle == 0) {
    conditions_.clear();
    ConditionsChanged();
    return vyioStatus::Success;
  }
  const auto before = conditions_.size();
  std::erase_if(conditions_, [handle](const AttachedCondition& c) { return c.handle == handle; });
  if (conditions_.size() == before) return vyioStatus::Failed;
  ConditionsChanged();
  return vyioStatus::Success;
}

// The SQL is rebuilt only at the next fetch, so several changes in a row cost one rebuild.
void vyioCursor::ConditionsChanged() { conditionVersion_ = 0; }

void vyioCursor::RefreshConditionSql() {
  // After the last set is detached the list is empty but the SQL still filters, so it must be
  // rebuilt once more to become inactive.
  if (conditions_.empty() && !conditionSql_.Active()) return;
  const quint64 version = vyioConditionSetsVersion();
  if (version == conditionVersion_) return;
  conditionVersion_ = version;
  conditionSql_ = vyioConditionSql::Of(conditions_, [this](const QString& column) {
    const int position = PositionOf(column);
    return position < 0 ? QByteArray() : vyiosql::Quote(table_->fields[static_cast<size_t>(position)].name);
  });
  // Rows read ahead were filtered by the conditions as they were.
  ForgetQueries();
  ForgetReadAhead();
}

void vyioCursor::ForgetQueries() {
  // Only the cursor's pointers go. The statements are not finalized here, since other cursors of
  // the same open may share them.
  for (auto& arms : queries_) arms.clear();
}

void vyioCursor::RangeChanged() {
  rangeVersion_ = 0;
  // Query rebuilds the range text only while a handle is attached, so after DetachRange the old
  // text would stay in force if it were not emptied here.
  rangeSql_.clear();
  rangeValues_.clear();
  ForgetQueries();
  ForgetReadAhead();
}

vyioStatus::Status vyioCursor::AttachRange(short handle) {
  vyioRangeBounds bounds;
  // An unknown handle is refused before anything changes, so a range attached earlier stays.
  if (!vyioRangeBoundsOf(handle, bounds)) return vyioStatus::Failed;
  rangeHandle_ = handle;
  RangeChanged();
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::DetachRange() {
  rangeHandle_ = 0;
  RangeChanged();
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::rlsSetFilePolicy(RLS_AUTH_POLICY policy) { return file_.rlsSetFilePolicy(policy); }

// ---- locks

vyioStatus::Status vyioCursor::TakeLock(qint64 id) {
  // A record already in locks_ is not acquired again, so each id stands there once and one
  // DropLock frees it.
  if (std::find(locks_.begin(), locks_.end(), id) == locks_.end()) {
    switch (open_->Locks().Acquire(vyioLockFile::RecordOffset(tableId_, id))) {
      case vyioLockFile::Result::Taken: break;
      case vyioLockFile::Result::HeldByOther: return vyioStatus::RecordLocked;
      case vyioLockFile::Result::Failed: return vyioStatus::Failed;
    }
    locks_.push_back(id);
  }
  // Mode 0 keeps one lock at a time. The others go only after the new one is held, so a refused
  // lock leaves them in place. The list is copied for the loop because DropLock erases from it.
  if (lockMode_ == 0) {
    for (qint64 other : std::vector<qint64>(locks_))
      if (other != id) DropLock(other);
  }
  return vyioStatus::Success;
}

void vyioCursor::DropLock(qint64 id) {
  auto it = std::find(locks_.begin(), locks_.end(), id);
  if (it == locks_.end()) return;
  locks_.erase(it);
  if (open_ && open_->IsOpen()) open_->Locks().Release(vyioLockFile::RecordOffset(tableId_, id));
}

vyioStatus::Status vyioCursor::Lock() {
  if (const auto status = Usable()) return status;
  if (!hasCurrent_) return vyioStatus::NoCurrentRecord;
  if (!CurrentSurelyThere()) {
    if (const auto status = open_->FollowName()) return status;
    if (!RowOnFile(*open_, *table_, row_)) return vyioStatus::NotFound;
  }
  return TakeLock(row_);
}

// Whether the current record is known to be on file without reading it:
// nothing was written through this open since the cursor stood on it, and
// either this user (a cursor of this open) holds its lock, so that no other
// user may remove it, or the cursor wrote it in the group's open
// transaction, so that no other user may write before the commit.
bool vyioCursor::CurrentSurelyThere() const {
  if (positionRow_ != row_ || positionSerial_ != open_->WriteSerial()) return false;
  if (open_->Locks().HeldHere(vyioLockFile::RecordOffset(tableId_, row_))) return true;
  return positionWritten_ && open_->InTransaction();
}

vyioStatus::Status vyioCursor::Unlock(long mode) {
  if (mode == UnlockAll) {
    for (qint64 id : std::vector<qint64>(locks_)) DropLock(id);
  } else if (hasCurrent_) {
    DropLock(row_);
  }
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::Locked() {
  if (const auto status = Usable()) return status;
  if (!hasCurrent_) return vyioStatus::Success;
  const qint64 offset = vyioLockFile::RecordOffset(tableId_, row_);
  // A lock of this user's own counts as well as another's, so RecordLocked here does not mean that
  // the record is out of reach.
  return open_->Locks().HeldHere(offset) || open_->Locks().HeldElsewhere(offset) ? vyioStatus::RecordLocked
                                                                                  : vyioStatus::Success;
}

vyioStatus::Status vyioCursor::TableLockMode(long mode) {
  lockMode_ = mode;
  return vyioStatus::Success;
}

// ---- writing

namespace {

// Holds a record's lock for one write when the cursor does not hold it.
class WriteLock {
 public:
  WriteLock(vyioLockFile& locks, qint64 offset, bool heldAlready) : locks_(locks), offset_(offset) {
    // When the cursor holds the lock already, result_ stays Taken and Status() is Success, but
    // taken_ stays false, so the destructor leaves the cursor's lock alone.
    if (heldAlready) return;
    result_ = locks.Acquire(offset);
    taken_ = result_ == vyioLockFile::Result::Taken;
  }
  ~WriteLock() {
    if (taken_) locks_.Release(offset_);
  }
  // A copy would release the same lock a second time.
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  vyioStatus::Status Status() const {
    switch (result_) {
      case vyioLockFile::Result::Taken: return vyioStatus::Success;
      case vyioLockFile::Result::HeldByOther: return vyioStatus::RecordLocked;
      case vyioLockFile::Result::Failed: return vyioStatus::Failed;
    }
    return vyioStatus::Failed;
  }

 private:
  vyioLockFile& locks_;
  qint64 offset_;
  vyioLockFile::Result result_ = vyioLockFile::Result::Taken;
  bool taken_ = false;
};

}  // namespace

// Finds which unique index refused a write by looking, index after index, for another record with
// the buffer's key. The first hit is answered, and 0 when there is none. It runs only after a
// failure, so ordinary writes pay nothing for it.
short vyioCursor::DuplicateIndex() {
  for (const auto& index : table_->indexes) {
    if (!index.unique) continue;
    sqlite3_stmt* stmt = PrepareEqual("SELECT 1 FROM " + open_->Qualified(table_->sqlName) + " WHERE \"_vyrow\" <> ?", EqualKey(index),
                                      " LIMIT 1", 2);
    vyiosql::ResetOnExit reset(stmt);
    // Parameter 1 is the record to leave out, which would otherwise be found by its own key;
    // PrepareEqual has bound the rest from 2 on.
    sqlite3_bind_int64(stmt, 1, hasCurrent_ ? row_ : 0);
    if (sqlite3_step(stmt) == SQLITE_ROW) return index.number;
  }
  return 0;
}

vyioStatus::Status vyioCursor::WriteStatus(int rc, short* index) {
  // SQLite's extended codes carry the primary code in their low byte: SQLITE_CONSTRAINT_UNIQUE is
  // 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT. The test therefore holds whether or not
  // extended codes are switched on.
  if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
    if (index) *index = DuplicateIndex();
    return vyioStatus::DuplicateKey;
  }
  if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(open_->Db(), rc, "writing a record", open_->Path());
  return vyiosql::StatusOf(rc);
}

vyioStatus::Status vyioCursor::Insert(short* index) {
  if (const auto status = Reachable()) return status;
  if (open_->ReadOnly()) return vyioStatus::ReadOnly;
  TakeBoundValues(false);
  // Checked before anything is bound, so a value that cannot be stored leaves the file as it was.
  if (!BufferStorable()) return vyioStatus::Failed;
  sqlite3_stmt*& stmt = writes_[0];
  if (!stmt) {
    stmt = open_->PrepareShaped({table_, {kShapeInsert}, {}}, [&] {
      QByteArray columns;
      QByteArray params;
      for (const auto& field : table_->fields) {
        if (!columns.isEmpty()) {
          columns += ',';
          params += ',';
        }
        columns += vyiosql::Quote(field.name);
        params += '?';
      }
      return "INSERT INTO " + open_->Qualified(table_->sqlName) + '(' + columns + ") VALUES(" + params + ')';
    });
  }
  vyiosql::ResetOnExit reset(stmt);
  for (size_t i = 0; i < buffer_.size(); ++i) BindStored(stmt, static_cast<int>(i) + 1, buffer_[i], table_->fields[i]);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) return WriteStatus(rc, index);
  // Read right after the insert, because another insert on the same connection could replace it.
  const qint64 row = sqlite3_last_insert_rowid(open_->Db());
  open_->IndexNumberOrders(table_->number);
  open_->NoteWrite();
  ForgetReadAhead();
  Position(row, true);
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::InsertMovedRecord(short* index) { return Insert(index); }

bool vyioCursor::BufferStorable() const {
  for (size_t i = 0; i < buffer_.size(); ++i)
    if (!vyiosql::Storable(buffer_[i])) return false;
  return true;
}

vyioStatus::Status vyioCursor::Update(short* index, UpdateMethod method) {
  if (const auto status = Reachable()) return status;
  if (open_->ReadOnly()) return vyioStatus::ReadOnly;
  TakeBoundValues(false);
  if (!BufferStorable()) return vyioStatus::Failed;
  qint64 id = row_;
  if (method == UpdateByKey) {
    // The key is looked for by index 0, or by the cursor's own index when the table has none
    // numbered 0. When several records share the key, the one with the lowest row id is updated,
    // and it becomes the current record.
    const vyioIndexInfo* primary = table_->Index(0) ? table_->Index(0) : index_;
    sqlite3_stmt* find = PrepareEqual("SELECT \"_vyrow\" FROM " + open_->Qualified(table_->sqlName) + " WHERE 1", EqualKey(*primary),
                                      " ORDER BY \"_vyrow\" LIMIT 1", 1);
    vyiosql::ResetOnExit reset(find);
    if (sqlite3_step(find) != SQLITE_ROW) return vyioStatus::NotFound;
    id = sqlite3_column_int64(find, 0);
  } else if (!hasCurrent_) {
    return vyioStatus::NoCurrentRecord;
  }
  const bool held = std::find(locks_.begin(), locks_.end(), id) != locks_.end();
  WriteLock lock(open_->Locks(), vyioLockFile::RecordOffset(tableId_, id), held);
  if (const auto status = lock.Status()) return status;

  // Values read from misfits and not changed stay as they are stored.
  const std::vector<bool> unchanged = misfits_.Unchanged(id, buffer_);
  // The statement kept in writes_[1] sets every column, so it serves only when none is left out.
  // Otherwise one is prepared for just the columns to be written, and the cursor does not keep it.
  sqlite3_stmt* stmt = unchanged.empty() ? writes_[1] : nullptr;
  if (!stmt) {
    const auto makeSql = [&] {
      QByteArray sets;
      for (size_t i = 0; i < table_->fields.size(); ++i) {
        if (!unchanged.empty() && unchanged[i]) continue;
        if (!sets.isEmpty()) sets += ',';
        sets += vyiosql::Quote(table_->fields[i].name) + " = ?";
      }
      return "UPDATE " + open_->Qualified(table_->sqlName) + " SET " + sets + " WHERE \"_vyrow\" = ?";
    };
    if (unchanged.empty()) {
      stmt = writes_[1] = open_->PrepareShaped({table_, {kShapeUpdate}, {}}, makeSql);
    } else {
      stmt = open_->Prepare(makeSql());
    }
  }
  vyiosql::ResetOnExit reset(stmt);
  int parameter = 1;
  for (size_t i = 0; i < buffer_.size(); ++i)
    if (unchanged.empty() || !unchanged[i]) BindStored(stmt, parameter++, buffer_[i], table_->fields[i]);
  // parameter has counted only the columns that were bound, so it now names the id's mark even
  // when some columns were skipped.
  sqlite3_bind_int64(stmt, parameter, id);
  const qint64 previousRow = row_;
  row_ = id;  // a duplicate is looked for among the other records
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    const auto status = WriteStatus(rc, index);
    row_ = previousRow;
    return status;
  }
  row_ = previousRow;
  // The statement ran but matched no row: the record is no longer on file.
  if (sqlite3_changes(open_->Db()) == 0) return vyioStatus::NotFound;
  open_->NoteWrite();
  ForgetReadAhead();
  // key_ now holds the key as written. When key 5 becomes 9 in an ascending index, the next
  // FetchNext goes on after 9 and not after 5.
  Position(id, true);
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::Delete() {
  if (const auto status = Usable()) return status;
  if (open_->ReadOnly()) return vyioStatus::ReadOnly;
  if (!hasCurrent_) return vyioStatus::NoCurrentRecord;
  const qint64 id = row_;
  const bool held = std::find(locks_.begin(), locks_.end(), id) != locks_.end();
  {
    WriteLock lock(open_->Locks(), vyioLockFile::RecordOffset(tableId_, id), held);
    if (const auto status = lock.Status()) return status;
    // The record, its notes and its file links are deleted in one unit, committed only when all
    // the deletions have run. An early return below leaves without the commit.
    vyioWriteUnit unit(*open_);
    if (const auto status = unit.StartStatus()) return status;
    sqlite3_stmt*& remove = writes_[2];
    if (!remove) {
      remove = open_->PrepareShaped({table_, {kShapeDelete}, {}}, [&] {
        return "DELETE FROM " + open_->Qualified(table_->sqlName) + " WHERE \"_vyrow\" = ?";
      });
    }
    {
      // The block around this resets the statement before the attachments are deleted and the unit
      // is committed.
      vyiosql::ResetOnExit reset(remove);
      sqlite3_bind_int64(remove, 1, id);
      const int rc = sqlite3_step(remove);
      if (rc != SQLITE_DONE) return WriteStatus(rc, nullptr);
    }
    if (sqlite3_changes(open_->Db()) == 0) return vyioStatus::NotFound;
    for (const char* attachments : {"vyio_notes", "vyio_links"}) {
      sqlite3_stmt* stmt =
          open_->Prepare("DELETE FROM " + open_->Qualified(attachments) + " WHERE tnum = ? AND rowref = ?");
      vyiosql::ResetOnExit reset(stmt);
      sqlite3_bind_int(stmt, 1, tableId_);
      sqlite3_bind_int64(stmt, 2, id);
      const int rc = sqlite3_step(stmt);
      if (rc != SQLITE_DONE) return WriteStatus(rc, nullptr);
    }
    if (const auto status = unit.Commit()) return status;
  }
  // Drops a lock that the cursor took itself; one taken by WriteLock went with its block. The
  // position is not cleared, so a FetchNext goes on after the key and row id that the deleted
  // record had.
  DropLock(id);
  open_->NoteWrite();
  ForgetReadAhead();
  return vyioStatus::Success;
}

vyioStatus::Status vyioCursor::InsertInto(const vyioDataFile& target) const {
  // The target is reached through its index 0, and columns are matched by name: one that the
  // target lacks is left out, and one that only the target has keeps its default. Reading through
  // BufferValue makes changes in the bound variables count although this cursor has not taken them
  // into its buffer.
  vyioCursor copy(target, tableId_, 0);
  if (const auto status = copy.Usable()) return status;
  for (size_t i = 0; i < table_->fields.size(); ++i) {
    const int position = copy.PositionOf(table_->fields[i].name);
    if (position >= 0) copy.buffer_[static_cast<size_t>(position)] = BufferValue(static_cast<int>(i));
  }
  return copy.Insert(nullptr);
}

bool vyioCursor::AttachmentsExist() const {
  if (!hasCurrent_ || Reachable() != vyioStatus::Success) return false;
  // ?1 and ?2 stand in both halves and are bound once each. A notes row with empty text does not
  // count, while a link counts whatever it holds.
  sqlite3_stmt* stmt = open_->Prepare("SELECT EXISTS(SELECT 1 FROM " + open_->Qualified("vyio_notes") +
                                      " WHERE tnum = ?1 AND rowref = ?2 AND text <> '')"
                                      " OR EXISTS(SELECT 1 FROM " + open_->Qualified("vyio_links") +
                                      " WHERE tnum = ?1 AND rowref = ?2)");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int(stmt, 1, tableId_);
  sqlite3_bind_int64(stmt, 2, row_);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) vyiosql::Abort(open_->Db(), rc, "looking for attachments", open_->Path());
  return sqlite3_column_int(stmt, 0) != 0;
}
