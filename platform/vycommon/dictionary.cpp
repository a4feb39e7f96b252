/*
 * Holds the process-wide list of declared file kinds and reads, writes and checks the dictionary
 * (the vyio_ tables) by which an SQLite file describes its own tables, fields, indexes and items.
 * A declaration is checked, then merged into the list by its code under one mutex. Create writes a
 * new file's dictionary and tables from a declaration, and Extend loads what a file already has
 * and adds what the declaration has beyond it. Load must come before the lookups: it fills maps
 * from the dictionary and compares them with the tables SQLite really holds. Fits, Lacks, Field
 * and the other lookups then answer from those maps without querying the file.
 */
#include "vycommon/dictionary.h"

#include "vycommon/keyorder.h"
#include "vycommon/sqlitecall.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <tuple>

using vyiosql::Quote;

// ---- declared kinds

QString vyioFileDecl::FileName() const { return baseName + u'.' + code.toLower(); }

namespace {

// A function-local static is made on first use, so a declaration that runs while other files'
// statics are still being set up finds the mutex ready.
std::mutex& KindsMutex() {
  static std::mutex mutex;
  return mutex;
}

// The list is handed out by reference without a lock: hold KindsMutex for as long as the
// reference, or a pointer into the list, is in use. A push_back in Declare may move the elements.
std::vector<vyioFileDecl>& Kinds() {
  static std::vector<vyioFileDecl> kinds;
  return kinds;
}

// Starts at 1 and rises with each declaration that passes the checks, even one that adds nothing
// new to its kind.
std::atomic<quint64> declarations{1};

// Decides whether a declared table can be turned into SQL and dictionary rows. The vyio_ prefix is
// refused in any case of letters, since a table of that name could collide with the dictionary's
// own tables.
bool TableIsSound(const vyioTableDecl& table) {
  if (!vyiosql::IsSafeName(table.name) || table.name.startsWith(u"vyio_", Qt::CaseInsensitive)) return false;
  std::set<QString> ids;
  for (const auto& column : table.columns) {
    // A leading underscore is kept for the row key "_vyrow", which AddTable puts in front of the
    // declared columns.
    if (!vyiosql::IsSafeName(column.id) || column.id.startsWith(u'_')) return false;
    // SQLite compares column names without regard to case, so "Name" and "NAME" would be one
    // column twice and CREATE TABLE would fail.
    if (!ids.insert(column.id.toUpper()).second) return false;
  }
  std::set<short> numbers;
  // An index number must be unique in its table, because it is part of the SQL index's name and of
  // the key of vyio_keys. The columns of the index must be among the table's own, again in any
  // case of letters.
  for (const auto& index : table.indexes) {
    if (index.columns.isEmpty() || !numbers.insert(index.number).second) return false;
    for (const auto& column : index.columns)
      if (!ids.count(column.toUpper())) return false;
    // The number texts only change how some of the index's columns are ordered, so each must be
    // one of that index's columns and not just one of the table's.
    for (const auto& column : index.numberTexts)
      if (!index.columns.contains(column, Qt::CaseInsensitive)) return false;
  }
  return true;
}

}  // namespace

// Adds a kind, or merges into the kind that already has this code. The tables are all checked
// before the lock is taken, so a refused declaration changes nothing. With tables 1 and 2 at
// version 3 declared first, then tables 2 and 5 at version 2, the kind ends with tables 1, 2 and 5
// at version 3. The base name and file numbers stay those of the first declaration.
bool vyioFileKinds::Declare(const vyioFileDecl& decl) {
  if (decl.code.isEmpty() || !vyiosql::IsSafeName(decl.code) || decl.baseName.isEmpty()) return false;
  for (const auto& table : decl.tables)
    if (!TableIsSound(table)) return false;
  std::lock_guard lock(KindsMutex());
  // Counted while the lock is held: a reader that sees the new count and then asks for the kind
  // waits here until the merge is done.
  ++declarations;
  for (auto& kind : Kinds()) {
    if (kind.code.compare(decl.code, Qt::CaseInsensitive) != 0) continue;
    kind.schemaVersion = std::max(kind.schemaVersion, decl.schemaVersion);
    for (const auto& table : decl.tables) {
      // A table number that is already known keeps its first definition. Columns or indexes that
      // only the later declaration has for it are not merged in.
      const bool known = std::any_of(kind.tables.begin(), kind.tables.end(), [&](const vyioTableDecl& t) {
        return t.number == table.number;
      });
      if (!known) kind.tables.push_back(table);
    }
    return true;
  }
  Kinds().push_back(decl);
  return true;
}

namespace {

// What `take` makes of the declared kind of a code (null for none), under
// the kinds' lock: no copy of the whole declaration for a part of it.
template <class Take>
auto WithKind(const QString& code, Take take) {
  // The lock is held while `take` runs, and std::mutex is not recursive: a `take` that calls
  // Declare or another lookup of vyioFileKinds would lock up. What it returns must be a value, not
  // a pointer into the list.
  std::lock_guard lock(KindsMutex());
  for (const auto& kind : Kinds())
    if (kind.code.compare(code, Qt::CaseInsensitive) == 0) return take(&kind);
  return take(nullptr);
}

}  // namespace

// Gives a copy of the whole declaration, which stays valid when later declarations change the
// list. The lookups below fetch single parts without that copy.
std::optional<vyioFileDecl> vyioFileKinds::Find(const QString& code) {
  return WithKind(code, [](const vyioFileDecl* kind) { return kind ? std::optional(*kind) : std::nullopt; });
}

QString vyioFileKinds::FileName(const QString& code) {
  return WithKind(code, [](const vyioFileDecl* kind) { return kind ? kind->FileName() : QString(); });
}

// The suffix is what follows the last dot, and it matches in any case: "orders.old.abc" finds a
// kind declared as "ABC" and gives "ABC", spelled as declared. A path without a suffix, or with
// one nobody declared, gives an empty string. The file need not exist.
QString vyioFileKinds::CodeOfPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  if (suffix.isEmpty()) return QString();
  return WithKind(suffix, [](const vyioFileDecl* kind) { return kind ? kind->code : QString(); });
}

// A code that was never declared lacks nothing and gives false. The comparison runs under the
// kinds' lock, so Lacks must stay free of calls back into vyioFileKinds.
bool vyioFileKinds::Lacking(const QString& code, const vyioDictionary& dictionary) {
  return WithKind(code, [&](const vyioFileDecl* kind) { return kind && dictionary.Lacks(*kind); });
}

quint64 vyioFileKinds::Declarations() { return declarations.load(); }

// An empty list covers several cases alike: unknown code, unknown table, unknown index, and an
// index that has no number texts.
QStringList vyioFileKinds::NumberTexts(const QString& code, short table, short index) {
  return WithKind(code, [table, index](const vyioFileDecl* kind) {
    if (!kind) return QStringList();
    for (const auto& declared : kind->tables) {
      if (declared.number != table) continue;
      for (const auto& key : declared.indexes)
        if (key.number == index) return key.numberTexts;
    }
    return QStringList();
  });
}

QString vyioFileKinds::SecurityColumn(const QString& code, short table) {
  return WithKind(code, [table](const vyioFileDecl* kind) {
    if (!kind) return QString();
    for (const auto& declared : kind->tables)
      if (declared.number == table) return declared.securityColumn;
    return QString();
  });
}

// ---- the dictionary inside a file

namespace {

// Field numbers (fnum) are unique across the whole file, not per table, and vyio_keys and
// vyio_items refer to fields by them alone. In vyio_fields and vyio_keys, seq gives the order of
// columns within a table or an index. The value column of vyio_headers has no declared type, so
// SQLite stores what is bound to it unconverted.
const char* const kDictionarySql =
    "CREATE TABLE vyio_file(code TEXT NOT NULL, basename TEXT NOT NULL, first INTEGER NOT NULL,"
    " second INTEGER NOT NULL, format INTEGER NOT NULL);"
    "CREATE TABLE vyio_tables(tnum INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, marker INTEGER NOT NULL);"
    "CREATE TABLE vyio_fields(fnum INTEGER PRIMARY KEY, tnum INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " name TEXT NOT NULL, type INTEGER NOT NULL, length INTEGER NOT NULL, decimals INTEGER NOT NULL,"
    " isreal INTEGER NOT NULL, description TEXT NOT NULL, lookup INTEGER NOT NULL, UNIQUE(tnum, name));"
    "CREATE TABLE vyio_keys(tnum INTEGER NOT NULL, inum INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " fnum INTEGER NOT NULL, isunique INTEGER NOT NULL, PRIMARY KEY(tnum, inum, seq));"
    "CREATE TABLE vyio_items(fnum INTEGER NOT NULL, item INTEGER NOT NULL, code TEXT NOT NULL,"
    " text TEXT NOT NULL, PRIMARY KEY(fnum, item));"
    "CREATE TABLE vyio_notes(tnum INTEGER NOT NULL, rowref INTEGER NOT NULL, text TEXT NOT NULL,"
    " PRIMARY KEY(tnum, rowref));"
    "CREATE TABLE vyio_links(tnum INTEGER NOT NULL, rowref INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " link TEXT NOT NULL, extra TEXT NOT NULL, PRIMARY KEY(tnum, rowref, seq));"
    "CREATE TABLE vyio_headers(hnum INTEGER NOT NULL, colid TEXT NOT NULL, value,"
    " PRIMARY KEY(hnum, colid));";

constexpr int kFormatVersion = 1;

// The record and field definitions of a run-time dictionary (rundict.h),
// made in a file when it first needs them.
const char* const kRunTimeTablesSql =
    "CREATE TABLE IF NOT EXISTS %1.vyio_recdefs(tnum INTEGER PRIMARY KEY, recname TEXT NOT NULL,"
    " free INTEGER NOT NULL, access INTEGER NOT NULL, word INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS %1.vyio_fielddefs(fnum INTEGER PRIMARY KEY, owner INTEGER NOT NULL,"
    " width INTEGER NOT NULL, deleted INTEGER NOT NULL, access INTEGER NOT NULL, longtext INTEGER NOT NULL,"
    " userdef INTEGER NOT NULL, stdkind INTEGER NOT NULL, lookupflag INTEGER NOT NULL, equipflag INTEGER NOT NULL,"
    " numwords INTEGER NOT NULL, itemflag INTEGER NOT NULL)";

// Each column is NOT NULL with a default. ALTER TABLE ADD COLUMN, as Extend uses it, needs that:
// SQLite refuses to add a NOT NULL column without a non-null default, and the default is what
// existing rows then show.
QByteArray ColumnSql(const vyioColumnDecl& column) {
  QByteArray sql = Quote(column.id);
  switch (column.type) {
    case vyioFieldType::Alpha:
    case vyioFieldType::Text:
    case vyioFieldType::Phone:
    case vyioFieldType::ItemList: sql += " TEXT NOT NULL DEFAULT ''"; break;
    // Only a Number looks at `real`; the types that fall to the default are stored as integers
    // whatever the flag says.
    case vyioFieldType::Number:
      sql += column.real ? " REAL NOT NULL DEFAULT 0" : " INTEGER NOT NULL DEFAULT 0";
      break;
    default: sql += " INTEGER NOT NULL DEFAULT 0"; break;
  }
  return sql;
}

// Index names share one namespace in an SQLite database, so the table's name is part of it: index
// 2 of Orders is Orders_k2, and index 2 of another table does not clash with it.
QByteArray IndexName(const vyioTableDecl& table, short number) {
  return Quote(table.name + QStringLiteral("_k") + QString::number(number));
}

void Run(sqlite3* db, const QByteArray& sql, const char* doing) {
  const int rc = vyiosql::Exec(db, sql.constData());
  if (rc != SQLITE_OK) vyiosql::Abort(db, rc, doing);
}

// Runs one statement with bound values.
void RunBound(sqlite3* db, const char* sql, std::initializer_list<vyioValue> values) {
  // Fit only for statements that return no rows: a step that yields SQLITE_ROW is treated as a
  // failure like any other result but SQLITE_DONE. The count and order of the values must follow
  // the question marks.
  vyiosql::Statement statement(db, QByteArray(sql));
  if (!statement.Valid()) vyiosql::Abort(db, statement.PrepareResult(), "writing the dictionary");
  // SQLite numbers bound parameters from 1.
  int parameter = 1;
  for (const auto& value : values) vyiosql::Bind(statement.Get(), parameter++, value);
  const int rc = sqlite3_step(statement.Get());
  if (rc != SQLITE_DONE) vyiosql::Abort(db, rc, "writing the dictionary");
}

vyioValue Int(qint64 v) { return vyioValue::FromInteger(v); }
vyioValue Txt(const QString& v) { return vyioValue::FromText(v); }

// Gives the first column of the first row, or 0 when no row comes.
qint64 QueryInteger(sqlite3* db, const char* sql) {
  vyiosql::Statement statement(db, QByteArray(sql));
  if (!statement.Valid()) vyiosql::Abort(db, statement.PrepareResult(), "reading the dictionary");
  return sqlite3_step(statement.Get()) == SQLITE_ROW ? sqlite3_column_int64(statement.Get(), 0) : 0;
}

// Writes the dictionary's row for a column and its item list; the SQL column itself is made by the
// caller, with CREATE TABLE or ALTER TABLE.
void AddField(sqlite3* db, short table, int seq, qint64 fieldNumber, const vyioColumnDecl& column) {
  RunBound(db,
           "INSERT INTO vyio_fields(fnum, tnum, seq, name, type, length, decimals, isreal, description, lookup)"
           " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {Int(fieldNumber), Int(table), Int(seq), Txt(column.id), Int(static_cast<short>(column.type)),
            Int(column.length), Int(column.decimals), Int(column.real ? 1 : 0), Txt(column.description),
            Int(column.lookupId)});
  // Items are numbered from 1 in declared order, and LoadItems sorts by this number, so the order
  // of the list survives in the file.
  int item = 1;
  for (const auto& [code, text] : column.items)
    RunBound(db, "INSERT INTO vyio_items(fnum, item, code, text) VALUES(?, ?, ?, ?)",
             {Int(fieldNumber), Int(item++), Txt(code), Txt(text)});
}

// The SQL index that serves an index's number order, where it has one.
void AddNumberIndex(sqlite3* db, const vyioTableDecl& table, const vyioIndexDecl& index) {
  if (index.numberTexts.isEmpty()) return;
  Run(db, vyioKeyOrder::NumberIndexSql({}, table.name, index.number, index.columns, index.numberTexts),
      "creating an index");
}

// The table's fields must already be in vyio_fields, because the subselect finds each column's
// number there by name. For a name it cannot find it yields NULL, which the NOT NULL on fnum
// rejects. An index 3 on Name and City writes two key rows, with seq 0 and 1, and makes one SQL
// index over both columns.
void AddIndex(sqlite3* db, const vyioTableDecl& table, const vyioIndexDecl& index) {
  QByteArray columns;
  int seq = 0;
  for (const auto& column : index.columns) {
    if (!columns.isEmpty()) columns += ',';
    columns += Quote(column);
    RunBound(db,
             "INSERT INTO vyio_keys(tnum, inum, seq, fnum, isunique) VALUES(?, ?, ?,"
             " (SELECT fnum FROM vyio_fields WHERE tnum = ? AND name = ? COLLATE NOCASE), ?)",
             {Int(table.number), Int(index.number), Int(seq++), Int(table.number), Txt(column),
              Int(index.unique ? 1 : 0)});
  }
  // On a table that already has rows, a unique index fails here when two rows share the same key,
  // and the failure goes to Abort through Run.
  Run(db,
      (index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + IndexName(table, index.number) + " ON " +
          Quote(table.name) + '(' + columns + ')',
      "creating an index");
  AddNumberIndex(db, table, index);
}

// Makes the SQL table first, then its dictionary rows, then the indexes, which need both the
// columns and the field numbers. AUTOINCREMENT keeps SQLite from giving a deleted row's number to
// a new row.
void AddTable(sqlite3* db, const vyioTableDecl& table) {
  QByteArray sql = "CREATE TABLE " + Quote(table.name) + "(\"_vyrow\" INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const auto& column : table.columns) sql += ", " + ColumnSql(column);
  sql += ')';
  Run(db, sql, "creating a table");
  RunBound(db, "INSERT INTO vyio_tables(tnum, name, marker) VALUES(?, ?, ?)",
           {Int(table.number), Txt(table.name), Int(table.marker)});
  // A table that starts free gets a record definition with free set to 1. That row also makes
  // LoadRecordDefs mark the table as a run-time one.
  if (table.startsFree) {
    vyioDictionary::MakeRunTimeTables(db, "main");
    RunBound(db, "INSERT INTO vyio_recdefs(tnum, recname, free, access, word) VALUES(?, '', 1, 0, 0)",
             {Int(table.number)});
  }
  // Numbers go on from the highest in the file: if that is 41, this table's columns get 42, 43 and
  // so on, and an empty field list starts at 1. One query is enough, as the loop below is what
  // adds the fields.
  qint64 next = QueryInteger(db, "SELECT IFNULL(MAX(fnum), 0) + 1 FROM vyio_fields");
  int seq = 0;
  for (const auto& column : table.columns) AddField(db, table.number, seq++, next++, column);
  for (const auto& index : table.indexes) AddIndex(db, table, index);
}

// Gives 0 when the headers table or the version row is missing, so a file without a version counts
// as older than any declaration with a positive one.
short StoredSchemaVersion(sqlite3* db, const QByteArray& schema = "main") {
  vyiosql::Statement statement(db, "SELECT value FROM " + schema + ".vyio_headers WHERE hnum = ? AND colid = ?");
  if (!statement.Valid()) return 0;
  sqlite3_bind_int(statement.Get(), 1, vyioDictionary::kSchemaHeader);
  vyiosql::BindText(statement.Get(), 2, QString::fromLatin1(vyioDictionary::kSchemaColumn));
  return sqlite3_step(statement.Get()) == SQLITE_ROW ? static_cast<short>(sqlite3_column_int(statement.Get(), 0)) : 0;
}

// Records the declaration's schema version; an older file's version never
// goes down when a component with an older declaration opens it.
bool RecordSchemaVersion(sqlite3* db, const vyioFileDecl& decl) {
  // An equal version writes nothing and returns false, so opening a file again with the same
  // declaration does not count as a change.
  if (decl.schemaVersion <= StoredSchemaVersion(db)) return false;
  // The primary key over hnum and colid makes OR REPLACE overwrite the one version row instead of
  // adding a second.
  RunBound(db, "INSERT OR REPLACE INTO vyio_headers(hnum, colid, value) VALUES(?, ?, ?)",
           {Int(vyioDictionary::kSchemaHeader), Txt(QString::fromLatin1(vyioDictionary::kSchemaColumn)),
            Int(decl.schemaVersion)});
  return true;
}

}  // namespace

// The schema goes into the SQL text as it is given, so a name that needs quoting must arrive
// quoted. The tables are made only if they do not exist, so AddTable can call this for each table
// that starts free.
void vyioDictionary::MakeRunTimeTables(sqlite3* db, const QByteArray& schema) {
  Run(db, QByteArray(kRunTimeTablesSql).replace("%1", schema), "making the run-time definitions");
}

QByteArray vyioDictionary::ColumnDefinition(const vyioColumnDecl& column) { return ColumnSql(column); }

// For a database without a dictionary: the CREATE TABLE statements have no IF NOT EXISTS and fail
// where the tables are already there. The dictionary tables come first, because AddTable writes to
// them.
void vyioDictionary::Create(sqlite3* db, const vyioFileDecl& decl) {
  Run(db, kDictionarySql, "creating the dictionary");
  RunBound(db, "INSERT INTO vyio_file(code, basename, first, second, format) VALUES(?, ?, ?, ?, ?)",
           {Txt(decl.code.toUpper()), Txt(decl.baseName), Int(decl.firstNumber), Int(decl.secondNumber),
            Int(kFormatVersion)});
  for (const auto& table : decl.tables) AddTable(db, table);
  RecordSchemaVersion(db, decl);
}

// Adds missing tables, columns and indexes and never removes or alters what is there; a column of
// another type is left alone, and it is Fits that tells of it. `present` shows the file as it was
// before the first addition and is not updated along the way. False means that nothing was
// written, either because nothing was missing or because the dictionary could not be loaded.
bool vyioDictionary::Extend(sqlite3* db, const vyioFileDecl& decl) {
  vyioDictionary present;
  if (!present.Load(db)) return false;
  // Needs the tables and number indexes that Load has just read, and must run before the loop,
  // which relies on its findings to pass over empty tables.
  present.NoteUnwrittenTables(db, decl);
  bool changed = false;
  for (const auto& table : decl.tables) {
    const vyioTableInfo* info = present.Table(table.number);
    if (!info) {
      AddTable(db, table);
      changed = true;
      continue;
    }
    // New columns go after the existing ones: AddTable counts seq from 0, so in a table with five
    // fields the next column gets 5.
    int seq = static_cast<int>(info->fields.size());
    for (const auto& column : table.columns) {
      if (info->Position(column.id) >= 0) continue;
      Run(db, "ALTER TABLE " + info->sqlName + " ADD COLUMN " + ColumnSql(column), "adding a column");
      // The highest number is asked for again for each column, since an AddTable earlier in this
      // loop may have taken numbers too.
      AddField(db, table.number, seq++, QueryInteger(db, "SELECT IFNULL(MAX(fnum), 0) + 1 FROM vyio_fields"),
               column);
      changed = true;
    }
    // Comes after the columns, so that a new index can use a column added just above.
    for (const auto& index : table.indexes) {
      if (info->Index(index.number)) {
        // A table noted as having no rows does not get its missing number index here. Lacks and
        // IndexesRows make the same exception, so the three must be changed together.
        if (present.HasNumberIndex(table, index) || present.Unwritten(table.number)) continue;
        AddNumberIndex(db, table, index);
      } else {
        AddIndex(db, table, index);
      }
      changed = true;
    }
  }
  // RecordSchemaVersion stands first on purpose: with the operands swapped, || would skip the
  // version whenever something had been added.
  return RecordSchemaVersion(db, decl) || changed;
}

namespace {

// Relies on SSNum having the highest value in the enumeration. A type numbered above it would make
// FieldFault reject files that use it, until this constant is moved along.
constexpr int kLastFieldType = static_cast<int>(vyioFieldType::SSNum);
constexpr int kMostDecimals = 15;

// Whether a table of the attached database is a real table that has a
// column, from the schema SQLite has already read (no statement is made).
// A name SQLite would take for the row id is looked up among the declared
// columns, so that only a real column counts.
bool HasColumn(sqlite3* db, const QByteArray& schema, const QByteArray& table, const QString& column) {
  const QByteArray name = column.toUtf8();
  int primaryKey = 0;
  if (sqlite3_table_column_metadata(db, schema.constData(), table.constData(), name.constData(), nullptr, nullptr,
                                    nullptr, &primaryKey, nullptr) != SQLITE_OK)
    return false;
  static const char* const kRowIdNames[] = {"ROWID", "OID", "_ROWID_"};
  // For these names SQLite answers with the integer primary key when the table has no such column.
  // A listed field "OID" without a real column thus finds "_vyrow", with primaryKey 1, and is
  // refused; a real column named OID has primaryKey 0 and counts.
  const bool rowIdName = std::any_of(std::begin(kRowIdNames), std::end(kRowIdNames), [&](const char* alias) {
    return column.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0;
  });
  // Only the table's own row key ("_vyrow") is a primary key column.
  return !rowIdName || !primaryKey;
}

// An empty string means no fault. The type was cast from a plain integer in the file, so its range
// is checked here before other code relies on the enumeration.
QString FieldFault(const vyioFieldInfo& field) {
  if (!vyiosql::IsSafeName(field.name)) return QStringLiteral("a field has the unusable name \"%1\"").arg(field.name);
  const int type = static_cast<int>(field.type);
  if (type < 0 || type > kLastFieldType) return QStringLiteral("field %1 has the unknown type %2").arg(field.name).arg(type);
  if (field.length < 0 || field.decimals < 0 || field.decimals > kMostDecimals)
    return QStringLiteral("field %1 has an impossible length or number of decimals").arg(field.name);
  return QString();
}

}  // namespace

// The order matters: record definitions and fields look up their table in tables_, keys look up
// fields_, and the extras need the fields in place. When this returns false, damage_ holds the
// reason and the maps may be partly filled, so they must not be used.
bool vyioDictionary::Load(sqlite3* db, const QString& schema) {
  tables_.clear();
  fields_.clear();
  fileFields_.clear();
  items_.clear();
  unwritten_.clear();
  damage_.clear();
  // Two forms of the same name: the quoted one goes into SQL text, the plain one into calls that
  // take names as parameters, where quotes would count as part of the name.
  schema_ = Quote(schema);
  schemaName_ = schema;
  // The items first: a field's item count is the length of its list.
  if (!LoadTables(db) || !LoadRecordDefs(db) || !LoadItems(db) || !LoadFields(db) || !LoadKeys(db)) return false;
  // These two are optional: if either list cannot be read, the load still goes on without it.
  LoadFieldExtras(db);
  LoadNumberIndexes(db);
  if (!MatchesStoredTables(db)) return false;
  schemaVersion_ = StoredSchemaVersion(db, schema_);
  return true;
}

// Replaces each "vyio_" in the text, so the statement may contain those letters only at the start
// of a table name; in a column name or a literal they would be rewritten too.
QByteArray vyioDictionary::Sql(const char* text) const {
  return QByteArray(text).replace("vyio_", schema_ + ".vyio_");
}

// With a null column name SQLite only checks that the table exists.
bool vyioDictionary::HoldsTable(sqlite3* db, const QString& schemaName, const char* table) {
  // SQLite answers from the schema it has read: no statement to prepare, and
  // a view is no table.
  return sqlite3_table_column_metadata(db, schemaName.toUtf8().constData(), table, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr) == SQLITE_OK;
}

// The record definitions of a run-time dictionary, where the file has them.
bool vyioDictionary::LoadRecordDefs(sqlite3* db) {
  if (!HoldsTable(db, schemaName_, "vyio_recdefs")) return true;
  vyiosql::Statement defs(db, Sql("SELECT tnum, recname, free, access, word FROM vyio_recdefs"));
  if (!defs.Valid()) return Damaged(QStringLiteral("the file's record definitions cannot be read"));
  while (sqlite3_step(defs.Get()) == SQLITE_ROW) {
    // Tables are loaded by now, so a definition without a table is damage and not merely early.
    // Having a row here at all is what makes a table a run-time one.
    auto table = tables_.find(static_cast<short>(sqlite3_column_int(defs.Get(), 0)));
    if (table == tables_.end()) return Damaged(QStringLiteral("a record definition names no table"));
    table->second.runtime = true;
    table->second.recordName = vyiosql::ReadText(defs.Get(), 1);
    table->second.freeFlag = static_cast<short>(sqlite3_column_int(defs.Get(), 2));
    table->second.accessMask = static_cast<short>(sqlite3_column_int(defs.Get(), 3));
    table->second.word = static_cast<short>(sqlite3_column_int(defs.Get(), 4));
  }
  return true;
}

// What run-time definitions add to fields (rundict.h), where the file has it.
void vyioDictionary::LoadFieldExtras(sqlite3* db) {
  if (!HoldsTable(db, schemaName_, "vyio_fielddefs")) return;
  vyiosql::Statement extras(db, Sql("SELECT fnum, owner, width, deleted, access, longtext, userdef, stdkind,"
                                    " lookupflag, equipflag, numwords, itemflag FROM vyio_fielddefs"));
  if (!extras.Valid()) return;
  while (sqlite3_step(extras.Get()) == SQLITE_ROW) {
    sqlite3_stmt* s = extras.Get();
    // Field gives a const pointer into this object's own vectors, and this method is not const, so
    // writing through it is allowed. A row for an unknown field number is skipped, where an
    // unknown table in the record definitions fails the load.
    auto* field = const_cast<vyioFieldInfo*>(Field(static_cast<short>(sqlite3_column_int(s, 0))));
    if (!field) continue;
    auto word = [s](int column) { return static_cast<short>(sqlite3_column_int(s, column)); };
    // Replaces the owner kind that LoadFields set to 1 for fields of the whole file.
    field->ownerKind = word(1);
    field->width = word(2);
    field->deleted = word(3);
    field->accessMask = word(4);
    field->longText = word(5);
    field->userDefined = word(6) != 0;
    field->standardKind = word(7);
    field->lookupFlag = word(8);
    field->equipmentFlag = word(9);
    field->numberWords = word(10);
    field->itemField = word(11);
  }
}

// Returns false so that a loader can note the reason and fail in one statement. A later call
// overwrites the earlier text.
bool vyioDictionary::Damaged(const QString& text) {
  damage_ = text;
  return false;
}

bool vyioDictionary::LoadTables(sqlite3* db) {
  vyiosql::Statement tables(db, Sql("SELECT tnum, name, marker FROM vyio_tables ORDER BY tnum"));
  if (!tables.Valid()) return Damaged(QStringLiteral("the file has no table list"));
  while (sqlite3_step(tables.Get()) == SQLITE_ROW) {
    vyioTableInfo table;
    const qint64 number = sqlite3_column_int64(tables.Get(), 0);
    table.number = static_cast<short>(number);
    table.name = vyiosql::ReadText(tables.Get(), 1);
    // The number is read in 64 bits and compared with its short form: 65537 would shrink to 1 and
    // pass for table 1, and the comparison catches that.
    if (table.number != number || !vyiosql::IsSafeName(table.name) || tables_.count(table.number))
      return Damaged(QStringLiteral("the table list names an unusable table \"%1\" (%2)").arg(table.name).arg(number));
    table.sqlName = Quote(table.name);
    table.marker = static_cast<short>(sqlite3_column_int(tables.Get(), 2));
    tables_.emplace(table.number, std::move(table));
  }
  return true;
}

bool vyioDictionary::LoadFields(sqlite3* db) {
  // Read in the file's order and put in table and column order here, which
  // spares SQLite a sort of every row.
  vyiosql::Statement fields(
      db, Sql("SELECT fnum, tnum, name, type, length, decimals, isreal, description, lookup, seq FROM vyio_fields"));
  if (!fields.Valid()) return Damaged(QStringLiteral("the file has no field list"));
  struct Row {
    qint64 number;
    qint64 seq;
    vyioFieldInfo field;
  };
  std::vector<Row> rows;
  while (sqlite3_step(fields.Get()) == SQLITE_ROW) {
    sqlite3_stmt* s = fields.Get();
    // Number and seq are kept at full width; the checks below compare the number with its short
    // form, as LoadTables does.
    Row row{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 9), {}};
    vyioFieldInfo& field = row.field;
    field.number = static_cast<short>(row.number);
    field.table = static_cast<short>(sqlite3_column_int(s, 1));
    field.name = vyiosql::ReadText(s, 2);
    field.type = static_cast<vyioFieldType>(sqlite3_column_int(s, 3));
    field.length = static_cast<short>(sqlite3_column_int(s, 4));
    field.decimals = static_cast<short>(sqlite3_column_int(s, 5));
    field.real = sqlite3_column_int(s, 6) != 0;
    field.description = vyiosql::ReadText(s, 7);
    field.lookupId = static_cast<short>(sqlite3_column_int(s, 8));
    const auto items = items_.find(field.number);
    field.itemCount = items == items_.end() ? 0 : static_cast<short>(items->second.size());
    rows.push_back(std::move(row));
  }
  // Only the order of seq matters, not its values: seq 0, 2 and 7 in one table become positions 0,
  // 1 and 2. The sort is stable, so rows with equal seq stay in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.field.table, a.seq) < std::tie(b.field.table, b.seq);
  });
  for (Row& row : rows) {
    vyioFieldInfo& field = row.field;
    if (const QString fault = FieldFault(field); !fault.isEmpty()) return Damaged(fault);
    // A field of table 0 that fails one of these tests falls through to the check below, which
    // fails on the same grounds and reports the damage.
    if (field.table == 0 && field.number == row.number && !fields_.count(field.number)) {
      // A field of the whole file: no table, no column.
      field.ownerKind = 1;
      field.position = static_cast<int>(fileFields_.size());
      // fields_ keeps a place, that is a table number and a position, with table 0 standing for
      // fileFields_. Unlike a pointer, a place stays right when a vector grows or the dictionary
      // is copied.
      fields_[field.number] = {0, field.position};
      fileFields_.push_back(std::move(field));
      continue;
    }
    auto table = tables_.find(field.table);
    const QString upper = field.name.toUpper();
    // Covers a missing table, a number that does not fit a short, a number used twice, and two
    // names in one table that differ only in case.
    if (table == tables_.end() || field.number != row.number || fields_.count(field.number) ||
        table->second.positionOf.contains(upper))
      return Damaged(QStringLiteral("field %1 belongs to no table or is listed twice").arg(field.name));
    field.position = static_cast<int>(table->second.fields.size());
    table->second.positionOf.insert(upper, field.position);
    // Callers mostly name a column as it is declared: that name finds it
    // without making an upper-case copy.
    if (!table->second.positionOf.contains(field.name)) table->second.positionOf.insert(field.name, field.position);
    fields_[field.number] = {field.table, field.position};
    table->second.fields.push_back(std::move(field));
  }
  return true;
}

// An index's key columns are found by field number, and must be fields of
// the index's own table: a place read from the file is never used as it is.
bool vyioDictionary::LoadKeys(sqlite3* db) {
  vyiosql::Statement keys(db, Sql("SELECT tnum, inum, isunique, fnum FROM vyio_keys ORDER BY tnum, inum, seq"));
  if (!keys.Valid()) return Damaged(QStringLiteral("the file has no key list"));
  while (sqlite3_step(keys.Get()) == SQLITE_ROW) {
    sqlite3_stmt* s = keys.Get();
    const short tableNumber = static_cast<short>(sqlite3_column_int(s, 0));
    auto table = tables_.find(tableNumber);
    const auto field = fields_.find(static_cast<short>(sqlite3_column_int(s, 3)));
    // Comparing the table in the field's place matters, since field numbers run across the whole
    // file and a known number may belong to another table, or to none.
    if (table == tables_.end() || field == fields_.end() || field->second.first != tableNumber)
      return Damaged(QStringLiteral("an index of table %1 names a column the table does not have").arg(tableNumber));
    const short number = static_cast<short>(sqlite3_column_int(s, 1));
    auto& indexes = table->second.indexes;
    // The rows come sorted by table and index, so a change of number starts a new index. Rows for
    // index 1 with fields 4 and 6, then index 2 with field 4, give two indexes with two positions
    // and one. The unique flag is taken from an index's first row.
    if (indexes.empty() || indexes.back().number != number) {
      indexes.push_back(vyioIndexInfo{number, {}, sqlite3_column_int(s, 2) != 0});
    }
    indexes.back().positions.push_back(field->second.second);
  }
  return true;
}

// The names of the SQL indexes of number orders that the file holds.
void vyioDictionary::LoadNumberIndexes(sqlite3* db) {
  numberIndexes_.clear();
  // The underscore is escaped because LIKE otherwise lets it stand for any character. Names are
  // stored in upper case, the form in which HasNumberIndex looks them up.
  vyiosql::Statement indexes(db, "SELECT name FROM " + schema_ +
                                     ".sqlite_master WHERE type = 'index' AND name LIKE '%\\_bynumber' ESCAPE '\\'");
  if (!indexes.Valid()) return;
  while (sqlite3_step(indexes.Get()) == SQLITE_ROW)
    numberIndexes_.insert(vyiosql::ReadText(indexes.Get(), 0).toUpper());
}

// Notes the tables that lack a number index and have no rows. Tables whose number indexes are all
// present are passed over without a query. The result is a snapshot: rows written afterwards do
// not change it until the next call, and Load clears it.
void vyioDictionary::NoteUnwrittenTables(sqlite3* db, const vyioFileDecl& decl) {
  unwritten_.clear();
  for (const auto& table : decl.tables) {
    const vyioTableInfo* info = Table(table.number);
    const auto indexed = [&](const vyioIndexDecl& index) { return HasNumberIndex(table, index); };
    if (!info || std::all_of(table.indexes.begin(), table.indexes.end(), indexed)) continue;
    vyiosql::Statement row(db, "SELECT 1 FROM " + schema_ + '.' + info->sqlName + " LIMIT 1");
    // SQLITE_DONE on the first step means no row was found. A query that fails leaves the table
    // out of the set, so it is treated as one with rows.
    if (row.Valid() && sqlite3_step(row.Get()) == SQLITE_DONE) unwritten_.insert(table.number);
  }
}

// Tells whether an existing table, not noted as unwritten, still needs an index from the
// declaration. Tables the file does not have yet are left out. Call NoteUnwrittenTables first:
// straight after Load no table is noted, and empty ones would count as well.
bool vyioDictionary::IndexesRows(const vyioFileDecl& decl) const {
  for (const auto& table : decl.tables) {
    const vyioTableInfo* info = Table(table.number);
    if (!info || Unwritten(table.number)) continue;
    for (const auto& index : table.indexes)
      if (!info->Index(index.number) || !HasNumberIndex(table, index)) return true;
  }
  return false;
}

// An index without number texts needs no second SQL index and so counts as having it.
bool vyioDictionary::HasNumberIndex(const vyioTableDecl& table, const vyioIndexDecl& index) const {
  return index.numberTexts.isEmpty() ||
         numberIndexes_.contains(vyioKeyOrder::NumberIndexName(table.name, index.number).toUpper());
}

// The item number serves only for sorting; afterwards an item is known by its place in the list. A
// field without items gets no entry.
bool vyioDictionary::LoadItems(sqlite3* db) {
  vyiosql::Statement items(db, Sql("SELECT fnum, code, text FROM vyio_items ORDER BY fnum, item"));
  if (!items.Valid()) return Damaged(QStringLiteral("the file has no item list"));
  while (sqlite3_step(items.Get()) == SQLITE_ROW)
    items_[static_cast<short>(sqlite3_column_int(items.Get(), 0))].emplace_back(
        vyiosql::ReadText(items.Get(), 1), vyiosql::ReadText(items.Get(), 2));
  return true;
}

// Every table and column the dictionary lists is really in the file.
bool vyioDictionary::MatchesStoredTables(sqlite3* db) {
  const QByteArray schema = schemaName_.toUtf8();
  for (const auto& [number, table] : tables_) {
    // These calls take the bare name, not the quoted sqlName used in statements.
    const QByteArray name = table.name.toUtf8();
    if (sqlite3_table_column_metadata(db, schema.constData(), name.constData(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
      return Damaged(QStringLiteral("table %1 (%2) is missing").arg(table.name).arg(number));
    for (const auto& field : table.fields)
      if (!HasColumn(db, schema, name, field.name))
        return Damaged(QStringLiteral("table %1 has no column %2").arg(table.name, field.name));
  }
  return true;
}

// Looks for contradictions, not gaps: a missing table or column is passed over, as Extend can add
// it. A table with the same number but another name, or a column of another type or real flag,
// gives false with the reason in damage_. Differences in length and decimals are accepted.
bool vyioDictionary::Fits(const vyioFileDecl& decl) {
  for (const auto& declared : decl.tables) {
    const vyioTableInfo* table = Table(declared.number);
    if (!table) continue;
    if (table->name.compare(declared.name, Qt::CaseInsensitive) != 0)
      return Damaged(QStringLiteral("table %1 is \"%2\" where \"%3\" was declared")
                         .arg(declared.number)
                         .arg(table->name, declared.name));
    for (const auto& column : declared.columns) {
      const int position = table->Position(column.id);
      if (position < 0) continue;
      const vyioFieldInfo& field = table->fields[static_cast<size_t>(position)];
      if (field.type != column.type || field.real != column.real)
        return Damaged(QStringLiteral("column %1 of table %2 is not of its declared type").arg(column.id, declared.name));
    }
  }
  return true;
}

// The counterpart of Extend: true when the file is missing something that the declaration has. A
// number index missing from an unwritten table does not count, because Extend does not make it
// either and the file would go on looking incomplete.
bool vyioDictionary::Lacks(const vyioFileDecl& decl) const {
  if (decl.schemaVersion > schemaVersion_) return true;
  for (const auto& table : decl.tables) {
    const vyioTableInfo* info = Table(table.number);
    if (!info) return true;
    for (const auto& column : table.columns)
      if (info->Position(column.id) < 0) return true;
    for (const auto& index : table.indexes)
      if (!info->Index(index.number) || (!HasNumberIndex(table, index) && !Unwritten(table.number))) return true;
  }
  return false;
}

const vyioIndexInfo* vyioTableInfo::Index(short number) const {
  for (const auto& index : indexes)
    if (index.number == number) return &index;
  return nullptr;
}

const vyioTableInfo* vyioDictionary::Table(short number) const {
  auto it = tables_.find(number);
  return it == tables_.end() ? nullptr : &it->second;
}

// Gives null for an unknown number. The pointer leads into this object's vectors and ends with the
// next Load. LoadFields records places only for tables it has found, so at() has its table.
const vyioFieldInfo* vyioDictionary::Field(short number) const {
  auto it = fields_.find(number);
  if (it == fields_.end()) return nullptr;
  if (it->second.first == 0) return &fileFields_[static_cast<size_t>(it->second.second)];
  return &tables_.at(it->second.first).fields[static_cast<size_t>(it->second.second)];
}

// Kind 2 searches only the given table. Any other kind ignores `table` and takes the first match
// over all tables, then over the fields of the whole file. Spaces around the name and case are
// ignored, so " Qty " finds "QTY"; 0 means not found.
short vyioDictionary::FieldNumber(short kind, short table, const QString& name) const {
  const QString wanted = name.trimmed();
  auto match = [&](const vyioTableInfo& info) -> short {
    for (const auto& field : info.fields)
      if (field.name.compare(wanted, Qt::CaseInsensitive) == 0) return field.number;
    return 0;
  };
  if (kind == 2) {
    const vyioTableInfo* info = Table(table);
    return info ? match(*info) : 0;
  }
  for (const auto& [number, info] : tables_)
    if (short field = match(info)) return field;
  for (const auto& field : fileFields_)
    if (field.name.compare(wanted, Qt::CaseInsensitive) == 0) return field.number;
  return 0;
}

// Builds a copy of this dictionary in which the source's definitions replace its own, for tables
// that both have and for fields of the whole file. Tables that only this file has keep their
// fields, and tables that only the source has are not added.
std::optional<vyioDictionary> vyioDictionary::WithDefinitionsOf(const vyioDictionary& source) const {
  vyioDictionary result = *this;
  // A field of the whole file (table 0) or of a table both files have is replaced.
  const auto replaced = [&](short table) { return table == 0 || (Table(table) && source.Table(table)); };
  // Walks this object's map while erasing from the copy's, so the loop's iterator stays valid. The
  // old places must be gone before the source's are entered below.
  for (const auto& [number, place] : fields_) {
    if (!replaced(place.first)) continue;
    result.fields_.erase(number);
    result.items_.erase(number);
  }
  for (const auto& [number, place] : source.fields_) {
    if (!replaced(place.first)) continue;
    if (result.items_.count(number)) return std::nullopt;
    result.fields_[number] = place;
    if (const auto* items = source.Items(number)) result.items_[number] = *items;
  }
  // Taken as a whole, because the places copied for table 0 are positions in the source's list.
  result.fileFields_ = source.fileFields_;
  for (auto& [number, table] : result.tables_) {
    const vyioTableInfo* definition = source.Table(number);
    if (!definition) continue;
    // The whole definition is copied, with its fields, name lookup and indexes, so that the places
    // taken from the source point to the right fields in it.
    vyioTableInfo converted = *definition;
    // The file's own SQL table keeps its name.
    converted.name = table.name;
    converted.sqlName = table.sqlName;
    converted.marker = table.marker;
    table = std::move(converted);
  }
  return result;
}

// Null, not an empty list, tells that a field has no items.
const std::vector<std::pair<QString, QString>>* vyioDictionary::Items(short field) const {
  auto it = items_.find(field);
  return it == items_.end() ? nullptr : &it->second;
}
