/*
 * Reads and writes table rows by column id through cursors on the data files, and remembers what
 * was read while a LookupScope is alive on the thread. Outside a scope, a Select given no file
 * opens one for itself; inside, it asks the scope's cache, which keeps files open and results
 * under folder, table and criteria. Writes and removals first drop what the cache holds for their
 * table. ScopedAnswer registers with the same cache, so each table read while a check runs is
 * noted as something its answer depends on. Aborts thrown by the file layer are caught here and
 * returned as HRESULTs.
 */
#include "suite/jobcostdata/store.h"

#include "suite/folderfile.h"
#include "suite/jobcostdata/scopedanswer.h"
#include "vycommon/cursor.h"

#include <algorithm>

namespace vysuite::jc {
namespace {

HRESULT toHResult(vyioStatus::Status status) { return vyioStatus::ConvertToHRESULT(status); }

// A file another program holds answers as a write that meets it does (19:
// try again); any other failure the layer could not go on from, as an
// abort.
HRESULT abortAnswer(const x_abort_exception& failure) {
  return failure.Code() == X_ABORT_BUSY ? toHResult(vyioStatus::TransactionActive) : VYIO_E_ABORT;
}

// A cursor on one table that reads and fills its buffer by column id.
class RowCursor : public vyioCursor {
 public:
  // Only a reference to the table is kept, so the table has to outlive the cursor.
  RowCursor(const vyioDataFile& file, const Table& table) : vyioCursor(file, table.number, 0), table_(table) {}

  jc::Row Read() const {
    jc::Row row;
    for (const Column& column : table_.columns) row.Set(column.id, BufferValue(PositionOf(column.id)));
    return row;
  }

  // Puts the row's values into the buffer (other columns keep theirs).
  void Fill(const jc::Row& row) {
    // A column the table lacks, or a value its column cannot hold, is passed over without an
    // error. The buffer then keeps what it had there: the stored value in an update, the initial
    // one in an insert.
    for (const auto& [id, value] : row.Values()) {
      const Column* column = table_.Find(id);
      if (!column) continue;
      if (auto stored = StoredValue(*column, value)) SetBufferValue(PositionOf(column->id), *stored);
    }
  }

  // The criteria as the cursor's equality conditions; nothing when one names
  // a column the table lacks or holds a value the column cannot.
  std::optional<std::vector<Equal>> Conditions(const Criteria& criteria) const {
    // No criteria give an empty list, which is a valid answer and different from nothing. Select
    // turns nothing into no rows, while FindKey turns it into a failure.
    std::vector<Equal> equal;
    for (const auto& [id, value] : criteria) {
      const Column* column = table_.Find(id);
      const auto stored = column ? StoredValue(*column, value) : std::nullopt;
      if (!stored) return std::nullopt;
      equal.push_back(Equal{PositionOf(column->id), *stored});
    }
    return equal;
  }

  vyioStatus::Status First(const std::vector<Equal>& equal) { return FetchFirstWhere(equal, false); }
  vyioStatus::Status Next(const std::vector<Equal>& equal) { return FetchNextWhere(equal, false); }

  // Positions on the row of the row's key.
  vyioStatus::Status FindKey(const jc::Row& row, bool lock) {
    // Only the key columns of the row are used. One that the row does not hold is searched with a
    // default value instead of being left out, which would let rows with other keys match.
    Criteria key;
    for (const QString& column : table_.key) {
      const vyioValue* value = row.Value(column);
      key.emplace_back(column, value ? *value : vyioValue{});
    }
    const auto equal = Conditions(key);
    if (!equal) return vyioStatus::Failed;
    return FetchFirstWhere(*equal, lock);
  }

 private:
  const Table& table_;
};

// These statuses mean that there is no such row or no further one, which callers treat as an
// ordinary outcome and not as an error.
bool isEnd(vyioStatus::Status status) {
  return status == vyioStatus::EndOfFile || status == vyioStatus::NotFound || status == vyioStatus::NoSuchRecord;
}

// The look-ups of the outermost scope alive on this thread (none outside one).
thread_local LookupScope::Cache* activeScope = nullptr;

}  // namespace

// What one outermost scope remembers. The results are in an ordered map because ForgetTable relies
// on the keys of one table lying next to each other.
struct LookupScope::Cache {
  struct Found {
    std::vector<Row> rows;
    HRESULT result = S_OK;
  };

  // The file of the kind in the folder, opened once for the scope; nullptr
  // (with the status in *opened) when it does not open.
  const vyioDataFile* FileFor(const QString& folder, const QString& code, vyioStatus::Status* opened) {
    // Makes an empty entry when there is none. It is filled only after a successful open, so a
    // file that failed to open is tried again at the next look-up.
    std::unique_ptr<FolderDataFile>& file = files[folder + QChar(u'\x1f') + code];
    if (file) return file.get();
    auto made = std::make_unique<FolderDataFile>(1);
    *opened = made->OpenIn(folder, code, false);
    if (*opened != vyioStatus::Success) return nullptr;
    file = std::move(made);
    return file.get();
  }

  // Every key of a table's look-ups, in whatever folder, starts with this.
  static QString TableKeyOf(const Table& table) { return table.name + QChar(u'\x1d'); }

  // Built in place: a look-up answered from the scope costs little more
  // than its key.
  static QString KeyOf(const QString& folder, const Table& table, const Criteria& criteria) {
    // Room for the longest number written below: a real with 17 digits, such as
    // -1.2345678901234567e-308, takes 24 characters. The 4 added for each criterion are its three
    // separators and the digit of the kind.
    constexpr qsizetype kValueRoom = 24;
    qsizetype size = table.name.size() + 1 + folder.size();
    for (const auto& [column, value] : criteria) size += column.size() + 4 + std::max(value.text.size(), kValueRoom);
    QString key;
    key.reserve(size);
    key += table.name;
    key += QChar(u'\x1d');
    key += folder;
    // The criteria go in as the caller ordered them. The same conditions in another order make
    // another key, which costs a second read but cannot give a wrong result.
    for (const auto& [column, value] : criteria) {
      key += QChar(u'\x1f');
      key += column;
      key += QChar(u'\x1e');
      // Keeps the integer 1 and the text "1" apart, which would otherwise share a key.
      key += QChar(u'0' + static_cast<int>(value.kind));  // one digit: four kinds
      key += QChar(u'\x1e');
      switch (value.kind) {
        case vyioValue::Kind::Text: key += value.text; break;
        case vyioValue::Kind::Integer: key += QString::number(value.integer); break;
        // With 17 digits two different doubles do not get the same text. With 6, both 1234567.1
        // and 1234567.2 would become 1.23457e+06 and share one result.
        case vyioValue::Kind::Real: key += QString::number(value.real, 'g', 17); break;
        case vyioValue::Kind::Null: break;
      }
    }
    return key;
  }

  // A write changes rows of one table only: the look-ups and answers of the
  // others stay.  (A folder may be named in more than one way: the table's
  // look-ups go in every folder.)
  void ForgetTable(const Table& table) {
    const QString prefix = TableKeyOf(table);
    // The first key not below the prefix begins the table's run in the sorted map, and the loop
    // walks to the run's end.
    auto end = found.lower_bound(prefix);
    while (end != found.end() && end->first.startsWith(prefix)) ++end;
    found.erase(found.lower_bound(prefix), end);
    // Kept answers that read the table go at once. Those still being worked out are only marked,
    // and Keep then declines to store them.
    std::erase_if(answers, [&](const auto& kept) { return kept.second.read.contains(table.name); });
    for (ScopedAnswer* answer : asking)
      if (answer->read_.contains(table.name)) answer->overwritten_ = true;
  }

  // Every answer being asked depends on the tables read now.
  void NoteRead(const std::set<QString>& tables) {
    for (ScopedAnswer* answer : asking) answer->read_.insert(tables.begin(), tables.end());
  }
  void NoteRead(const Table& table) {
    for (ScopedAnswer* answer : asking) answer->read_.insert(table.name);
  }

  struct Kept {
    long answer = 0;
    std::set<QString> read;
  };

  std::map<QString, std::unique_ptr<FolderDataFile>> files;
  std::map<QString, Found> found;
  std::map<QString, Kept> answers;
  // Plain pointers, not owned: each ScopedAnswer enters itself when made and takes itself out when
  // destroyed.
  std::vector<ScopedAnswer*> asking;  // answers alive, in the order made
};

// A nested scope finds one alive and owns nothing, so it shares the outer cache and its end
// forgets nothing. The active scope is per thread, so a scope has to end on the thread that made
// it.
LookupScope::LookupScope() {
  if (activeScope) return;
  owned_ = std::make_unique<Cache>();
  activeScope = owned_.get();
}

LookupScope::~LookupScope() {
  // The pointer is cleared before the cache goes, as members are destroyed after this body has
  // run.
  if (owned_) activeScope = nullptr;
}

// ---- ScopedAnswer

ScopedAnswer::ScopedAnswer(QString key) : scope_(activeScope), key_(std::move(key)) {
  // The scope is held by plain pointer and used again in the destructor, so this object must be
  // gone before the outermost scope ends.
  if (scope_) scope_->asking.push_back(this);
}

ScopedAnswer::~ScopedAnswer() {
  if (scope_) std::erase(scope_->asking, this);
}

std::optional<long> ScopedAnswer::Known() const {
  if (!scope_) return std::nullopt;
  const auto kept = scope_->answers.find(key_);
  if (kept == scope_->answers.end()) return std::nullopt;
  // Passes the tables of the kept answer on to the checks still running. If check A uses the kept
  // answer of check B, a write to a table that only B read must also forget A.
  scope_->NoteRead(kept->second.read);
  return kept->second.answer;
}

void ScopedAnswer::Keep(long answer) {
  // An answer whose table was written in the meantime may rest on rows from before the write, so
  // it is dropped. The caller can still use it; the next check simply runs again.
  if (scope_ && !overwritten_) scope_->answers.insert_or_assign(key_, LookupScope::Cache::Kept{answer, read_});
}

namespace {

// The table is read: answers being asked now depend on it.
void noteRead(const Table& table) {
  if (activeScope && !activeScope->asking.empty()) activeScope->NoteRead(table);
}

}  // namespace

// ---- Row

const vyioValue* Row::Value(const QString& column) const {
  // Callers name columns as the table does: the exact name is found first.
  if (const auto exact = values_.find(column); exact != values_.end()) return &exact->second;
  // Reached only when the exact name is not there. Comparing the sizes first spares most of the
  // slower comparisons that ignore case.
  for (const auto& [id, value] : values_)
    if (id.size() == column.size() && id.compare(column, Qt::CaseInsensitive) == 0) return &value;
  return nullptr;
}

QString Row::Text(const QString& column) const {
  const vyioValue* value = Value(column);
  if (!value) return {};
  switch (value->kind) {
    case vyioValue::Kind::Text: return value->text;
    case vyioValue::Kind::Integer: return QString::number(value->integer);
    case vyioValue::Kind::Real: return QString::number(value->real);
    case vyioValue::Kind::Null: break;
  }
  return {};
}

// A real is cut toward zero, so 2.9 gives 2. A missing column, a null and text that is not a whole
// number all give 0; a caller that must tell them from a stored 0 needs Value.
long Row::Integer(const QString& column) const {
  const vyioValue* value = Value(column);
  if (!value) return 0;
  switch (value->kind) {
    case vyioValue::Kind::Integer: return static_cast<long>(value->integer);
    case vyioValue::Kind::Real: return static_cast<long>(value->real);
    case vyioValue::Kind::Text: return value->text.toLong();
    case vyioValue::Kind::Null: break;
  }
  return 0;
}

double Row::Real(const QString& column) const {
  const vyioValue* value = Value(column);
  if (!value) return 0;
  switch (value->kind) {
    case vyioValue::Kind::Integer: return static_cast<double>(value->integer);
    case vyioValue::Kind::Real: return value->real;
    case vyioValue::Kind::Text: return value->text.toDouble();
    case vyioValue::Kind::Null: break;
  }
  return 0;
}

// ---- values

std::optional<vyioValue> StoredValue(const Column& column, const vyioValue& value) {
  const bool numeric = column.kind != ColumnKind::Text;
  switch (value.kind) {
    case vyioValue::Kind::Null: return numeric ? vyioValue::FromInteger(0) : vyioValue::FromText(QString());
    case vyioValue::Kind::Text:
      if (!numeric) return value;
      break;
    case vyioValue::Kind::Integer:
      if (!numeric) return vyioValue::FromText(QString::number(value.integer));
      if (column.kind == ColumnKind::Real) return vyioValue::FromReal(static_cast<double>(value.integer));
      return vyioValue::FromInteger(column.kind == ColumnKind::Flag ? (value.integer != 0 ? 1 : 0) : value.integer);
    case vyioValue::Kind::Real:
      if (!numeric) return vyioValue::FromText(QString::number(value.real));
      if (column.kind == ColumnKind::Real) return value;
      // Only a whole real fits an Integer or Flag column: 2.5 is refused, while 3.0 goes on as the
      // integer 3, which a Flag then stores as 1.
      if (value.real != static_cast<double>(static_cast<qint64>(value.real))) return std::nullopt;
      return StoredValue(column, vyioValue::FromInteger(static_cast<qint64>(value.real)));
  }
  // Text for a numeric column.
  bool ok = false;
  // Spaces around the number are allowed, but the rest has to be a number in full: " 12 " gives
  // 12, while "12.5" for an Integer column and empty text are refused.
  const QString text = value.text.trimmed();
  if (column.kind == ColumnKind::Real) {
    const double number = text.toDouble(&ok);
    return ok ? std::optional(vyioValue::FromReal(number)) : std::nullopt;
  }
  const qint64 number = text.toLongLong(&ok);
  return ok ? StoredValue(column, vyioValue::FromInteger(number)) : std::nullopt;
}

// ---- TableStore

std::vector<Row> TableStore::Select(const Criteria& criteria, HRESULT* result) const {
  // Noted before the cache is asked, because a result that comes from the scope is just as much a
  // dependency of a running check.
  noteRead(table_);
  if (LookupScope::Cache* scope = activeScope) return SelectInScope(*scope, criteria, result);
  FolderDataFile file(1);
  const vyioStatus::Status opened = file.OpenIn(folder_, table_.fileCode, false);
  if (opened != vyioStatus::Success) {
    if (result) *result = toHResult(opened);
    return {};
  }
  return Select(file, criteria, result);
}

std::vector<Row> TableStore::SelectInScope(LookupScope::Cache& scope, const Criteria& criteria, HRESULT* result) const {
  const QString key = LookupScope::Cache::KeyOf(folder_, table_, criteria);
  if (const auto known = scope.found.find(key); known != scope.found.end()) {
    if (result) *result = known->second.result;
    return known->second.rows;
  }
  vyioStatus::Status opened = vyioStatus::Success;
  const vyioDataFile* file = scope.FileFor(folder_, table_.fileCode, &opened);
  if (!file) {
    if (result) *result = toHResult(opened);
    return {};
  }
  HRESULT answer = S_OK;
  std::vector<Row> rows = Select(*file, criteria, &answer);
  // Successful results are kept even when empty, so a row that is not there is not searched for
  // again. Failures are not kept, and the next look-up tries the file anew.
  if (SUCCEEDED(answer)) scope.found.emplace(key, LookupScope::Cache::Found{rows, answer});
  if (result) *result = answer;
  return rows;
}

std::vector<Row> TableStore::Select(const vyioDataFile& file, const Criteria& criteria, HRESULT* result) const {
  noteRead(table_);
  HRESULT ignored = S_OK;
  HRESULT& answer = result ? *result : ignored;
  answer = S_OK;
  std::vector<Row> rows;
  try {
    RowCursor cursor(file, table_);
    const auto equal = cursor.Conditions(criteria);
    // A condition that no row can meet is answered with no rows and S_OK, not as an error.
    if (!equal) return rows;
    vyioStatus::Status status = cursor.First(*equal);
    for (; status == vyioStatus::Success; status = cursor.Next(*equal)) rows.push_back(cursor.Read());
    // Rows read before an error are still returned, so a caller that needs the full set has to
    // look at the result too.
    if (!isEnd(status)) answer = toHResult(status);
  } catch (const x_abort_exception& failure) {
    answer = abortAnswer(failure);
  }
  return rows;
}

std::optional<Row> TableStore::Find(const Criteria& criteria, HRESULT* result) const {
  HRESULT answer = S_OK;
  auto rows = Select(criteria, &answer);
  // Only a search that succeeded without a match becomes VYIO_E_NO_SUCH_ROW; a failed one keeps
  // its own code.
  if (SUCCEEDED(answer) && rows.empty()) answer = VYIO_E_NO_SUCH_ROW;
  if (result) *result = answer;
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<Row> TableStore::Last(const vyioDataFile& file, HRESULT* result) const {
  noteRead(table_);
  HRESULT ignored = S_OK;
  HRESULT& answer = result ? *result : ignored;
  answer = S_OK;
  try {
    RowCursor cursor(file, table_);
    const vyioStatus::Status status = cursor.FetchLast();
    if (status == vyioStatus::Success) return cursor.Read();
    // The status for a table without rows: the caller gets no row but S_OK, unlike Find, which
    // reports VYIO_E_NO_SUCH_ROW.
    if (status != vyioStatus::BeginOfFile) answer = toHResult(status);
  } catch (const x_abort_exception& failure) {
    answer = abortAnswer(failure);
  }
  return std::nullopt;
}

// Replaces the row with the same key, or inserts it when there is none. The existing row is
// fetched with a lock and filled over, so columns the given row does not name keep their stored
// values.
HRESULT TableStore::Write(const vyioDataFile& file, const Row& row) const {
  if (activeScope) activeScope->ForgetTable(table_);
  try {
    RowCursor cursor(file, table_);
    vyioStatus::Status status = cursor.FindKey(row, true);
    if (status == vyioStatus::Success) {
      cursor.Fill(row);
      return toHResult(cursor.Update());
    }
    if (!isEnd(status)) return toHResult(status);
  } catch (const x_abort_exception& failure) {
    return abortAnswer(failure);
  }
  return Insert(file, row);
}

// Does not look for the key first, so a row already there shows only in the status the cursor's
// insert returns. Columns the row lacks keep what Initialize gave them.
HRESULT TableStore::Insert(const vyioDataFile& file, const Row& row) const {
  if (activeScope) activeScope->ForgetTable(table_);
  try {
    RowCursor cursor(file, table_);
    cursor.Initialize();
    cursor.Fill(row);
    return toHResult(cursor.Insert());
  } catch (const x_abort_exception& failure) {
    return abortAnswer(failure);
  }
}

HRESULT TableStore::Write(const Row& row) const {
  FolderDataFile file;
  const vyioStatus::Status opened = file.OpenIn(folder_, table_.fileCode, true);
  if (opened != vyioStatus::Success) return toHResult(opened);
  return Write(file, row);
}

HRESULT TableStore::Remove(const Row& row) const {
  if (activeScope) activeScope->ForgetTable(table_);
  try {
    FolderDataFile file;
    const vyioStatus::Status opened = file.OpenIn(folder_, table_.fileCode, false);
    if (opened != vyioStatus::Success) return toHResult(opened);
    RowCursor cursor(file, table_);
    const vyioStatus::Status status = cursor.FindKey(row, true);
    // A row that is already gone counts as removed, so removing twice is no error.
    if (isEnd(status)) return S_OK;
    if (status != vyioStatus::Success) return toHResult(status);
    return toHResult(cursor.Delete());
  } catch (const x_abort_exception& failure) {
    return abortAnswer(failure);
  }
}

// ---- RowLock

struct RowLock::Held {
  // Declared before the cursor so that it is destroyed after it, since the cursor works on this
  // file.
  FolderDataFile file;
  std::unique_ptr<RowCursor> cursor;
};

RowLock::RowLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

RowLock::~RowLock() {
  if (held_ && held_->cursor) held_->cursor->Unlock();
}

HRESULT RowLock::Take(const QString& folder, const Table& table, const Row& key, std::unique_ptr<RowLock>* lock) {
  // Gives up a lock the caller still holds in this pointer before the new one is tried, and leaves
  // it null on each failure. The table must outlive the lock, whose cursor refers to it.
  lock->reset();
  try {
    auto held = std::make_unique<Held>();
    const vyioStatus::Status opened = held->file.OpenIn(folder, table.fileCode, false);
    if (opened != vyioStatus::Success) return toHResult(opened);
    held->cursor = std::make_unique<RowCursor>(held->file, table);
    const vyioStatus::Status status = held->cursor->FindKey(key, true);
    if (isEnd(status)) return VYIO_E_NO_SUCH_ROW;
    if (status != vyioStatus::Success) return toHResult(status);
    lock->reset(new RowLock(std::move(held)));
    return S_OK;
  } catch (const x_abort_exception& failure) {
    return abortAnswer(failure);
  }
}

// Starts from 0, so no rows and only negative values both give 0; the values 3, 7 and 5 give 7.
long LargestValue(const QString& folder, const Table& table, const QString& column, const Criteria& criteria) {
  long largest = 0;
  for (const Row& row : TableStore(folder, table).Select(criteria)) largest = std::max(largest, row.Integer(column));
  return largest;
}

}  // namespace vysuite::jc
