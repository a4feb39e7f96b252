/*
 * Gives callers a call interface in plain numbers over the open data files: files, tables, indexes
 * and fields are named by shorts, and most calls answer a vyioStatus as a short. Record calls work
 * on a buffer kept with the open file for each table: xio_put_field fills it, cursors bound to the
 * same values read or write the stored record, and xio_get_field takes the values out. The buffer
 * also remembers the cursor that last read or inserted a record, which replace, lock and unlock
 * then act on. Dictionary calls copy definitions into the caller's structures, and the
 * relative-position calls turn a place in an index into a percentage and back.
 */
#include "vycommon/xio.h"

#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/fieldvalue.h"
#include "vycommon/groupconnection.h"
#include "vycommon/keyorder.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/recordsecurity.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/sqlitecall.h"

#include <QFileInfo>
#include <QSettings>
#include <mutex>
#include <sqlite3.h>

// ---- files

namespace {

// Guards the map of NumberedFiles: both the insert on opening and the search and erase on closing
// hold it. As a local static it is made at first use, whatever the order in which other statics
// start.
std::mutex& NumberedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Files opened by xio_open_prenamed_file, until xio_close_file.
std::map<short, std::unique_ptr<vyioDataFile>>& NumberedFiles() {
  // The map owns the files. A caller holds only the number, so the entry here is what keeps the
  // vyioDataFile alive between opening and closing.
  static std::map<short, std::unique_ptr<vyioDataFile>> files;
  return files;
}

}  // namespace

// A code without a file name gives false, and so does a folder that happens to bear the name. The
// second parameter is not used.
bool xio_file_exists(const QString& code, short) {
  const QString name = vyioFileKinds::FileName(code);
  if (name.isEmpty()) return false;
  return QFileInfo(vyPath::ResolveExisting(vyPath::Join(vyPath::DataFolder(), name))).isFile();
}

// Opens the file and hands its ownership to NumberedFiles under its own file number, to be ended
// by xio_close_file. The two shorts after the code are not used, and `fileNum` may be null.
short xio_open_prenamed_file(const QString& code, short, short, short openMode, short shareMode, bool create,
                             short* fileNum) {
  // Set before anything can fail, so that a caller who overlooks the status finds 0 and not the
  // number of an earlier file.
  if (fileNum) *fileNum = 0;
  auto file = std::make_unique<vyioDataFile>(openMode, shareMode, 0, 0);
  const auto status = create ? file->OpenOrCreatePrenamed(code) : file->OpenPrenamed(code);
  if (status != vyioStatus::Success) return status;
  const short number = file->FileNum();
  if (fileNum) *fileNum = number;
  std::lock_guard lock(NumberedMutex());
  NumberedFiles()[number] = std::move(file);
  return vyioStatus::Success;
}

// Closes a file that xio_open_prenamed_file opened; a number that is not in the map, a second
// close of the same file included, answers FileNotOpen.
short xio_close_file(short fileNum) {
  std::unique_ptr<vyioDataFile> file;
  {
    std::lock_guard lock(NumberedMutex());
    auto it = NumberedFiles().find(fileNum);
    if (it == NumberedFiles().end()) return vyioStatus::FileNotOpen;
    // Taken out of the map under the lock but closed after it is released, so that other threads
    // need not wait for the close, and none can find a file that is half closed.
    file = std::move(it->second);
    NumberedFiles().erase(it);
  }
  file->Close();
  return vyioStatus::Success;
}

// Only fills in the definition; the file is opened when the definition is passed to
// xio_open_prenamed_file.
void xio_open_prenamed_def(xio_prenamed_def& def, const QString& code, short first, short second) {
  def = xio_prenamed_def{code, first, second, 0};
}

// Opens with mode 0 and share mode 0. The number goes into `def.handle`, which is 0 after a
// failure.
short xio_open_prenamed_file(xio_prenamed_def& def, bool create) {
  return xio_open_prenamed_file(def.code, def.first, def.second, 0, 0, create, &def.handle);
}

// Answers 1 when the code is known and 0 when it is not, which is no vyioStatus; on 0 `info` is
// left as it was. The path is put together only, without a look at whether the file is there.
short xa_get_vy_nam(short, xa_vy_nam_info& info, const QString& code) {
  const auto kind = vyioFileKinds::Find(code);
  if (!kind) return 0;
  info.code = kind->code;
  info.fileName = kind->baseName;
  info.path = vyPath::Join(vyPath::DataFolder(), kind->FileName());
  return 1;
}

// ---- transactions

short xio_start_transaction(short group) { return vyioGroups::Start(group); }
short xio_commit_transaction(short group) {
  // A commit that fails leaves the group rolled back: the opens whose
  // definitions changed inside it read them again, as after a rollback.
  try {
    const short status = vyioGroups::Commit(group);
    // NoTransaction is left out because no transaction was running, so there is nothing that a
    // failed commit could have undone.
    if (status != vyioStatus::Success && status != vyioStatus::NoTransaction) vyioOpenFile::ReloadAfterRollback(group);
    return status;
  } catch (const x_abort_exception&) {
    vyioOpenFile::ReloadAfterRollback(group);
    throw;
  }
}
short xio_rollback_transaction(short group) {
  const short status = vyioGroups::Rollback(group);
  // Done whatever status the rollback gave; the caller still gets the rollback's own status.
  vyioOpenFile::ReloadAfterRollback(group);
  return status;
}
bool xio_in_transaction(short group) { return vyioGroups::IsStarted(group); }

// ---- dictionary

namespace {

// Null both for a number the table does not know and for an entry that is no longer open, so
// callers need one test. The shared pointer they get keeps the object alive until their call ends.
std::shared_ptr<vyioOpenFile> OpenFileOf(short file) {
  auto open = vyioFileTable::Find(file);
  return open && open->IsOpen() ? open : nullptr;
}

}  // namespace

short xio_get_def(short file, xio_file_def& def, short) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  def = xio_file_def();
  def.code = open->Code();
  const auto& tables = open->Dictionary().Tables();
  // The greatest table number, not how many tables there are: tables 1, 2 and 5 give 5. A caller
  // can thus go from 1 up to it, but must expect numbers that have no table.
  def.recordCount = tables.empty() ? 0 : tables.rbegin()->first;
  if (const auto kind = vyioFileKinds::Find(open->Code())) {
    def.baseName = kind->baseName;
    def.firstNumber = kind->firstNumber;
    def.secondNumber = kind->secondNumber;
  }
  // The data version: the schema version the file records, else the first.
  const short schema = open->Dictionary().SchemaVersion();
  def.version = QString::number(schema > 0 ? schema : 1);
  return vyioStatus::Success;
}

// Describes one table; `def` is cleared only once the table is found, so a failure leaves the
// caller's structure untouched.
short xio_get_rec_def(short file, short table, xio_rec_def& def, short) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const vyioTableInfo* info = open->Dictionary().Table(table);
  if (!info) return vyioStatus::Failed;
  def = xio_rec_def();
  def.name = info->runtime ? info->recordName : info->name;
  if (info->runtime) {
    def.freeFlag = info->freeFlag;
    def.accessMask = info->accessMask;
    def.word = info->word;
  }
  def.table = table;
  def.marker = info->marker;
  def.fieldCount = static_cast<short>(info->fields.size());
  def.standardFieldCount = def.fieldCount;
  def.firstField = info->fields.empty() ? 0 : info->fields.front().number;
  // An index lists positions in `fields`, while callers know fields by number, hence the
  // translation: with fields numbered 10, 11 and 12, a first position of 2 gives key field 12.
  // Without a primary index `keyField` keeps its default.
  if (const vyioIndexInfo* primary = info->Index(0); primary && !primary->positions.empty())
    def.keyField = info->fields[static_cast<size_t>(primary->positions.front())].number;
  return vyioStatus::Success;
}

short xio_get_fld_def(short file, short field, xio_fld_def& def, short, bool) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const vyioFieldInfo* info = open->Dictionary().Field(field);
  if (!info) return vyioStatus::Failed;
  def = xio_fld_def();
  def.name = info->name;
  def.description = info->description;
  def.type = static_cast<short>(info->type);
  def.length = info->length;
  def.decimals = info->decimals;
  def.digits = info->type == vyioFieldType::Number ? info->length : 0;
  def.real = info->real;
  def.ownerKind = info->ownerKind;
  // A field recorded under table 0 is reported as belonging to record 1.
  def.ownerRecord = info->table == 0 ? 1 : info->table;
  def.lookupId = info->lookupId;
  def.itemCount = info->itemCount;
  // A negative width means that the dictionary gives none, and the length stands in: width -1 with
  // length 30 gives 30, while width 0 stays 0. `longText` below works the same way, falling back
  // to the field's type.
  def.width = info->width >= 0 ? info->width : info->length;
  def.longText = info->longText >= 0 ? info->longText != 0 : info->type == vyioFieldType::Text;
  def.deleted = info->deleted;
  def.accessMask = info->accessMask;
  def.userDefined = info->userDefined;
  def.standardKind = info->standardKind;
  def.lookupFlag = info->lookupFlag;
  def.equipmentFlag = info->equipmentFlag;
  def.numberWords = info->numberWords;
  def.itemField = info->itemField;
  return vyioStatus::Success;
}

namespace {

// Turns the index's positions into field numbers, keeping their order, since the order of the
// fields is the order in which the key sorts.
void FillKeyDef(const vyioTableInfo& table, const vyioIndexInfo& index, xio_key_def& def) {
  def = xio_key_def();
  def.index = index.number;
  def.table = table.number;
  def.unique = index.unique;
  for (int position : index.positions) def.fields.push_back(table.fields[static_cast<size_t>(position)].number);
}

}  // namespace

// Goes through the tables and takes the first that has an index of this number. Numbers repeat
// between tables (index 0 is the primary one in each), so a caller who means a certain table needs
// the overload that names it.
short xio_get_key_def(short file, short index, xio_key_def& def) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  for (const auto& [number, table] : open->Dictionary().Tables()) {
    if (const vyioIndexInfo* info = table.Index(index)) {
      FillKeyDef(table, *info, def);
      return vyioStatus::Success;
    }
  }
  return vyioStatus::Failed;
}

short xio_get_key_def(short file, short table, short index, xio_key_def& def) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const vyioTableInfo* info = open->Dictionary().Table(table);
  const vyioIndexInfo* key = info ? info->Index(index) : nullptr;
  if (!key) return vyioStatus::Failed;
  FillKeyDef(*info, *key, def);
  return vyioStatus::Success;
}

// The result is a field number and not a status, so a file that is not open gives 0 and not
// FileNotOpen.
short xio_num(short file, short kind, short table, const QString& name) {
  auto open = OpenFileOf(file);
  return open ? open->Dictionary().FieldNumber(kind, table, name) : 0;
}

short xio_get_item_alpha(short file, short field, short item, QString& code, QString& text) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const auto* items = open->Dictionary().Items(field);
  // Items count from 1: item 1 is the entry at offset 0, and with three items both 0 and 4 are
  // refused, leaving `code` and `text` as they were.
  if (!items || item < 1 || static_cast<size_t>(item) > items->size()) return vyioStatus::Failed;
  code = (*items)[static_cast<size_t>(item - 1)].first;
  text = (*items)[static_cast<size_t>(item - 1)].second;
  return vyioStatus::Success;
}

// ---- record-level calls

namespace {

// The record buffer of one table of an open file: one value per field,
// shared by a cursor per index.
class RecordBuffer {
 public:
  // Values and names are filled in the order of the table's fields, so one position serves both
  // lists, and a field's `position` from the dictionary finds its value.
  RecordBuffer(short fileNum, const vyioTableInfo& table) : file_(fileNum), table_(table.number) {
    for (const auto& field : table.fields) values_.push_back(vyioValueForField(field));
    names_.reserve(table.fields.size());
    for (const auto& field : table.fields) names_.push_back(field.name);
  }

  // Makes the index's cursor at its first use and keeps it, so its place in the file lasts from
  // call to call. As the cursors share the same values, a record read through one index can be
  // changed and written through another.
  vyioCursor& Cursor(short index) {
    auto& cursor = cursors_[index];
    if (!cursor) {
      cursor = std::make_unique<vyioCursor>(file_, table_, index);
      for (size_t i = 0; i < values_.size(); ++i) cursor->AttachColumn(names_[i], *values_[i]);
    }
    return *cursor;
  }
  vyData& Value(int position) { return *values_[static_cast<size_t>(position)]; }
  // Loads a null into the values and leaves the cursors and `last` alone: after a clear, a replace
  // still goes to the record last read.
  void Clear() {
    for (size_t i = 0; i < values_.size(); ++i) {
      vyioValue empty;
      values_[i]->Load(empty);
    }
  }
  // The cursor of the latest successful read or insert, null before there is one. It points into
  // `cursors_` and owns nothing.
  vyioCursor* last = nullptr;

 private:
  vyioDataFileReference file_;
  short table_;
  std::vector<std::unique_ptr<vyData>> values_;
  std::vector<QString> names_;
  // Declared last and so destroyed first: the cursors are bound to `values_` and must not outlive
  // them.
  std::map<short, std::unique_ptr<vyioCursor>> cursors_;
};

struct RecordBuffers {
  std::map<short, std::unique_ptr<RecordBuffer>> tables;
};

// Finds or makes the table's buffer in a slot of the open file itself, so the buffer outlasts the
// single call. Null when the dictionary has no such table. The pointer is borrowed from the slot
// and must not be kept beyond the call.
RecordBuffer* BufferOf(const std::shared_ptr<vyioOpenFile>& open, short table) {
  const vyioTableInfo* info = open->Dictionary().Table(table);
  if (!info) return nullptr;
  auto& slot = open->Extension(vyioOpenFile::kRecordBuffers);
  if (!slot) slot = std::make_shared<RecordBuffers>();
  // The slot does not know its type; the cast holds only as long as nothing but a RecordBuffers is
  // put under kRecordBuffers.
  auto& buffers = std::static_pointer_cast<RecordBuffers>(slot)->tables;
  auto& buffer = buffers[table];
  if (!buffer) buffer = std::make_unique<RecordBuffer>(open->FileNum(), *info);
  return buffer.get();
}

// Cursor statuses in the words of the record-level calls.
short RecordStatus(vyioStatus::Status status) {
  // Four cursor statuses become one here, so a caller that must tell the end of the file from a
  // missing record has to test for it before this, as xio_rd_next does.
  switch (status) {
    case vyioStatus::NotFound:
    case vyioStatus::EndOfFile:
    case vyioStatus::BeginOfFile:
    case vyioStatus::NoCurrentRecord: return vyioStatus::NoSuchRecord;
    case vyioStatus::RecordLocked: return vyioStatus::HeldByOther;
    default: return status;
  }
}

// Runs a record-level call and keeps its status as the file's.
template <class Call>
short RecordCall(short file, short table, Call call) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  RecordBuffer* buffer = BufferOf(open, table);
  const short status = buffer ? call(*buffer) : short(vyioStatus::Failed);
  // Failures are kept too, an unknown table among them, for xio_status to answer later.
  // xio_put_field and xio_get_field do not pass through here and so do not set it.
  open->SetLastStatus(status);
  return status;
}

}  // namespace

// Empties the buffer, not a stored record. Call it before putting the fields of a new record, or
// values of the record read before stay in those not put.
short xio_init_record(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    buffer.Clear();
    return short(vyioStatus::Success);
  });
}

// Changes the buffer alone; the file sees the value at xio_wr_record or xio_rep_record. Failed
// also when the field's value does not accept what it is given.
short xio_put_field(short file, short field, const x_value_def& value) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const vyioFieldInfo* info = open->Dictionary().Field(field);
  if (!info) return vyioStatus::Failed;
  RecordBuffer* buffer = BufferOf(open, info->table);
  return buffer->Value(info->position).SetVal(vyioXval(value)) ? vyioStatus::Success : vyioStatus::Failed;
}

short xio_get_field(short file, short field, x_value_def& value) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const vyioFieldInfo* info = open->Dictionary().Field(field);
  if (!info) return vyioStatus::Failed;
  // Starts cleared, so members that the field's kind does not fill reach the caller empty and not
  // with what `value` held before.
  vyioXval xval;
  BufferOf(open, info->table)->Value(info->position).ConvertToXval(xval);
  value = xval;
  return vyioStatus::Success;
}

// The key looked for is the one in the buffer, so the key fields of the index are put first with
// xio_put_field; the record found then replaces the buffer's values.
short xio_rd_record(short file, short table, short index, short lock) {
  return RecordCall(file, table, [&](RecordBuffer& buffer) {
    vyioCursor& cursor = buffer.Cursor(index);
    const auto status = cursor.FetchEQ(lock != 0);
    // Set on success only: after a failed read `last` still names the cursor it named before.
    if (status == vyioStatus::Success) buffer.last = &cursor;
    return RecordStatus(status);
  });
}

short xio_wr_record(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    vyioCursor& cursor = buffer.Cursor(0);
    const auto status = cursor.Insert(nullptr);
    // Lets xio_rep_record or xio_lock_record follow an insert directly, without reading the record
    // back.
    if (status == vyioStatus::Success) buffer.last = &cursor;
    return RecordStatus(status);
  });
}

// Works on the record that the `last` cursor stands on, whichever index it was read by, and not on
// a search for the key in the buffer. Before any read or insert has succeeded it answers
// NoSuchRecord.
short xio_rep_record(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    if (!buffer.last) return short(vyioStatus::NoSuchRecord);
    return RecordStatus(buffer.last->Update(nullptr, vyioCursor::UpdateCurrent));
  });
}

// Unlike a replace, finds its record by the primary key in the buffer, not by `last`, so the key
// must be in place before the call.
short xio_del_record(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    vyioCursor& cursor = buffer.Cursor(0);
    auto status = cursor.FetchEQ(false);
    if (status == vyioStatus::Success) status = cursor.Delete();
    if (status == vyioStatus::Success && buffer.last == &cursor) buffer.last = nullptr;
    return RecordStatus(status);
  });
}

// Starts a walk in the order of index 0. xio_rd_next goes on with the same cursor, which reads by
// index 0, inserts and deletes use as well.
short xio_rd_first(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    vyioCursor& cursor = buffer.Cursor(0);
    const auto status = cursor.FetchFirst(false);
    if (status == vyioStatus::Success) buffer.last = &cursor;
    return RecordStatus(status);
  });
}

short xio_rd_next(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    vyioCursor& cursor = buffer.Cursor(0);
    const auto status = cursor.FetchNext(false);
    if (status == vyioStatus::Success) buffer.last = &cursor;
    // Tested before RecordStatus, which would turn it into NoSuchRecord; a reading loop needs this
    // status of its own to know that it is done.
    if (status == vyioStatus::EndOfFile) return kXioNoMoreRecords;
    return RecordStatus(status);
  });
}

short xio_lock_record(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    if (!buffer.last) return short(vyioStatus::NoSuchRecord);
    return RecordStatus(buffer.last->Lock());
  });
}

short xio_test_lock(short file, short table) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    if (!buffer.last) return short(vyioStatus::NoSuchRecord);
    return RecordStatus(buffer.last->Lock());
  });
}

// Succeeds also when no record was read, as there is then nothing to let go.
short xio_unlock_record(short file, short table, short) {
  return RecordCall(file, table, [](RecordBuffer& buffer) {
    if (buffer.last) buffer.last->Unlock(vyioCursor::UnlockAll);
    return short(vyioStatus::Success);
  });
}

short xio_status(short file) {
  auto open = OpenFileOf(file);
  return open ? open->LastStatus() : short(vyioStatus::FileNotOpen);
}

// ---- record-level security

bool xio_rls_get_globally_enabled() { return vyioRecordGate::EnabledAnywhere(); }

// Answers 1 or 0, not a status: a file that is not open counts as not enabled.
short xio_rls_get_enabled_state(short file, short) {
  auto open = OpenFileOf(file);
  return open && vyioRecordGate::Enabled(open->Code()) ? 1 : 0;
}

short xio_rls_set_file_policy(short file, short policy) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  vyioRecordGate::Apply(*open, policy);
  return vyioStatus::Success;
}

short xio_rls_status(short file, short, short* status) {
  auto open = OpenFileOf(file);
  short result = vyioStatus::FileNotOpen;
  if (open) {
    const vyioRecordGate* gate = vyioRecordGate::Of(*open);
    // A file without a gate has no record-level security applied to it, which counts as Success.
    result = gate ? gate->Status() : short(vyioStatus::Success);
  }
  if (status) *status = result;
  return result;
}

// ---- relative positions

namespace {

// The index's order as SQL terms (keyorder.h), the record last.
QByteArray KeyColumns(const vyioOpenFile& open, const vyioTableInfo& table, const vyioIndexInfo& index) {
  // The record as last term settles the order of rows with equal keys. Both position calls use
  // these terms, one to compare and one to sort, so they count along the same order.
  return vyioKeyOrder::Of(open.Code(), table, index)->TermsAndRecord();
}

qint64 Count(vyioOpenFile& open, const vyioTableInfo& table) {
  sqlite3_stmt* stmt = open.Prepare("SELECT COUNT(*) FROM " + open.Qualified(table.sqlName));
  vyiosql::ResetOnExit reset(stmt);
  const int rc = sqlite3_step(stmt);
  // COUNT(*) gives one row even for an empty table, so any other result is an error.
  if (rc != SQLITE_ROW) vyiosql::Abort(open.Db(), rc, "counting records", open.Path());
  return sqlite3_column_int64(stmt, 0);
}

}  // namespace

// Answers how far along the index the current record lies, from 0 for the first to 100 for the
// last. The result is no status: 0 also stands for a file not open, an unknown index or no current
// record.
short xio_get_relative_position(short file, short table, short index, const void*) {
  auto open = OpenFileOf(file);
  if (!open) return 0;
  const vyioTableInfo* info = open->Dictionary().Table(table);
  const vyioIndexInfo* key = info ? info->Index(index) : nullptr;
  const qint64 row = open->Current(table).row;
  if (!key || row == 0) return 0;
  const qint64 total = Count(*open, *info);
  // Keeps the division below from dividing by zero when there is a single record.
  if (total <= 1) return 0;
  const QByteArray columns = KeyColumns(*open, *info, *key);
  // Counts the rows that sort before the current one, comparing all terms together from left to
  // right. If the current row is gone, the inner SELECT gives nulls, no row compares as less, and
  // the count is 0.
  sqlite3_stmt* stmt = open->Prepare("SELECT COUNT(*) FROM " + open->Qualified(info->sqlName) + " WHERE (" + columns +
                                     ") < (SELECT " + columns + " FROM " + open->Qualified(info->sqlName) +
                                     " WHERE \"_vyrow\" = ?)");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int64(stmt, 1, row);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) vyiosql::Abort(open->Db(), rc, "finding a relative position", open->Path());
  const qint64 before = sqlite3_column_int64(stmt, 0);
  // With 201 records and 50 before the current one, 50 * 100 / 200 gives 25.
  return static_cast<short>(before * 100 / (total - 1));
}

short xio_set_relative_position(short file, short table, short index, unsigned short percent) {
  auto open = OpenFileOf(file);
  if (!open) return vyioStatus::FileNotOpen;
  const vyioTableInfo* info = open->Dictionary().Table(table);
  const vyioIndexInfo* key = info ? info->Index(index) : nullptr;
  if (!key) return vyioStatus::Failed;
  const qint64 total = Count(*open, *info);
  if (total == 0) return vyioStatus::EndOfFile;
  // The reverse of the sum above: 25 percent of 201 records gives offset 25 * 200 / 100 = 50. Both
  // divisions round down, so a position taken and set again can land earlier: of 4 records the
  // third gives 66, and 66 * 3 / 100 leads to the second. Percentages above 100 count as 100.
  const qint64 offset = std::min<qint64>(percent, 100) * (total - 1) / 100;
  QByteArray order = KeyColumns(*open, *info, *key);
  sqlite3_stmt* stmt = open->Prepare("SELECT \"_vyrow\" FROM " + open->Qualified(info->sqlName) + " ORDER BY " + order +
                                     " LIMIT 1 OFFSET ?");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int64(stmt, 1, offset);
  const int rc = sqlite3_step(stmt);
  // The count and this search are two statements, so records may have gone in between.
  if (rc == SQLITE_DONE) return vyioStatus::EndOfFile;
  if (rc != SQLITE_ROW) vyiosql::Abort(open->Db(), rc, "going to a relative position", open->Path());
  // Leaves the request with the open file; the record buffer is not filled here, so a read has to
  // follow.
  open->RequestPosition(table, sqlite3_column_int64(stmt, 0));
  return vyioStatus::Success;
}

namespace {

// Empty when there is no data folder; whether the control file itself exists is not looked at.
QString ControlFileOfDataFolder() {
  const QString folder = vyPath::DataFolder();
  return folder.isEmpty() || !QFileInfo(folder).isDir() ? QString() : vyPath::Join(folder, QStringLiteral("control.xcf"));
}

}  // namespace

short xio_rls_get_enabled_state(xio_rls_enabled_def& def, bool) {
  const QString path = ControlFileOfDataFolder();
  // The path serves only to tell that there is a data folder; the state itself comes from
  // vyioRecordGate.
  if (path.isEmpty()) return vyioStatus::PathNotFound;
  def.state = vyioRecordGate::Enabled(def.code) ? 1 : 0;
  return vyioStatus::Success;
}

short xio_rls_set_enabled_def(const xio_rls_enabled_def& def) {
  const QString path = ControlFileOfDataFolder();
  if (path.isEmpty()) return vyioStatus::PathNotFound;
  const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
  if (!file) return vyioStatus::WriteProtected;
  file->setValue(vyioRecordGate::EnabledKey(def.code), def.state ? 1 : 0);
  // The change counts only once it is saved, so a failed save is reported just like a file that
  // could not be opened for writing.
  return file->Save() ? vyioStatus::Success : vyioStatus::WriteProtected;
}
