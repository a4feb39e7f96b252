// What an operation of the layer wrote, found by comparing every table of
// every data file of a folder before and after it, and the statements that
// write the same rows with raw SQLite.  A benchmark takes one probe of the
// operation this way and lets its raw side write exactly those rows.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace filesnapshot {

struct ValueDeleter {
  void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using Value = std::unique_ptr<sqlite3_value, ValueDeleter>;

struct Row {
  std::vector<Value> values;
};

struct Table {
  std::vector<std::string> columns;
  // Each column's declaration as ALTER TABLE ... ADD COLUMN takes it: its
  // type, NOT NULL and default.
  std::vector<std::string> declarations;
  std::map<sqlite3_int64, Row> rows;
};

// file name -> table name -> rows by rowid.
using Snapshot = std::map<std::string, std::map<std::string, Table>>;

// The SQLite files of the folder, by name.
inline std::vector<std::string> DataFiles(const QString& folder) {
  std::vector<std::string> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    if (file.read(16) == QByteArray("SQLite format 3\0", 16)) files.push_back(name.toStdString());
  }
  return files;
}

// A statement prepared to be used again; the program stops when it cannot be.
inline sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    std::abort();
  }
  return stmt;
}

// Runs statements that return no rows; the program stops when one fails.
inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "");
    std::abort();
  }
}

inline std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

inline Table ReadTable(sqlite3* db, const std::string& name) {
  Table table;
  sqlite3_stmt* info = Prepare(db, "PRAGMA table_info(" + Quoted(name) + ")");
  while (sqlite3_step(info) == SQLITE_ROW) {
    std::string declaration = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
    if (sqlite3_column_int(info, 3) != 0) declaration += " NOT NULL";
    if (sqlite3_column_type(info, 4) != SQLITE_NULL)
      declaration += std::string(" DEFAULT ") + reinterpret_cast<const char*>(sqlite3_column_text(info, 4));
    table.declarations.push_back(declaration);
  }
  sqlite3_finalize(info);
  sqlite3_stmt* query = Prepare(db, "SELECT rowid, * FROM " + Quoted(name));
  for (int column = 1; column < sqlite3_column_count(query); ++column) {
    table.columns.emplace_back(sqlite3_column_name(query, column));
  }
  while (sqlite3_step(query) == SQLITE_ROW) {
    Row row;
    for (int column = 1; column < sqlite3_column_count(query); ++column) {
      row.values.emplace_back(sqlite3_value_dup(sqlite3_column_value(query, column)));
    }
    table.rows.emplace(sqlite3_column_int64(query, 0), std::move(row));
  }
  sqlite3_finalize(query);
  return table;
}

// Every table of every data file of the folder (SQLite's own tables left out).
inline Snapshot Take(const QString& folder) {
  Snapshot snapshot;
  for (const std::string& file : DataFiles(folder)) {
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromStdString(file)).toLocal8Bit();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "snapshot of %s failed\n", path.constData());
      std::abort();
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* tables = Prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    std::vector<std::string> names;
    while (sqlite3_step(tables) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
    sqlite3_finalize(tables);
    for (const std::string& name : names) {
      if (name.rfind("sqlite_", 0) != 0) snapshot[file][name] = ReadTable(db, name);
    }
    sqlite3_close(db);
  }
  return snapshot;
}

inline bool SameValue(sqlite3_value* a, sqlite3_value* b) {
  if (sqlite3_value_type(a) != sqlite3_value_type(b)) return false;
  switch (sqlite3_value_type(a)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
      const int bytes = sqlite3_value_bytes(a);
      return bytes == sqlite3_value_bytes(b) && std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), bytes) == 0;
    }
  }
}

inline bool SameRow(const Row& a, const Row& b) {
  if (a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (!SameValue(a.values[i].get(), b.values[i].get())) return false;
  }
  return true;
}

// One row an operation inserted, changed or deleted.
struct Change {
  enum class Kind { Inserted, Updated, Deleted };
  std::string file, table;
  sqlite3_int64 rowid = 0;
  Kind kind = Kind::Updated;
  const Row* row = nullptr;  // as it is after (none for a deleted row)
  const std::vector<std::string>* columns = nullptr;
  bool Inserted() const { return kind == Kind::Inserted; }
};

// The rows of `after` that are new or changed since `before`, and the rows
// of `before` that are gone (the snapshots must outlive the changes).  A
// table whose columns changed compares the columns `before` had.
inline std::vector<Change> Changes(const Snapshot& before, const Snapshot& after) {
  std::vector<Change> changes;
  for (const auto& [file, tables] : after) {
    for (const auto& [name, table] : tables) {
      const Table* old = nullptr;
      if (auto f = before.find(file); f != before.end()) {
        if (auto t = f->second.find(name); t != f->second.end()) old = &t->second;
      }
      for (const auto& [rowid, row] : table.rows) {
        const Row* was = nullptr;
        if (old) {
          if (auto r = old->rows.find(rowid); r != old->rows.end()) was = &r->second;
        }
        if (was && was->values.size() < row.values.size()) {
          // Columns added: the row changed only when its old columns did.
          bool same = true;
          for (size_t i = 0; i < was->values.size() && same; ++i) same = SameValue(was->values[i].get(), row.values[i].get());
          if (same) continue;
        } else if (was && SameRow(*was, row)) {
          continue;
        }
        changes.push_back({file, name, rowid, was ? Change::Kind::Updated : Change::Kind::Inserted, &row, &table.columns});
      }
      if (!old) continue;
      for (const auto& [rowid, row] : old->rows) {
        if (!table.rows.count(rowid)) changes.push_back({file, name, rowid, Change::Kind::Deleted, nullptr, &old->columns});
      }
    }
  }
  return changes;
}

// The columns each table of `after` has beyond those it had in `before`:
// file -> the ALTER TABLE statements that add them.
inline std::map<std::string, std::vector<std::string>> AddedColumns(const Snapshot& before, const Snapshot& after) {
  std::map<std::string, std::vector<std::string>> added;
  for (const auto& [file, tables] : after) {
    const auto f = before.find(file);
    if (f == before.end()) continue;
    for (const auto& [name, table] : tables) {
      const auto t = f->second.find(name);
      if (t == f->second.end()) continue;
      for (size_t column = t->second.columns.size(); column < table.columns.size(); ++column)
        added[file].push_back("ALTER TABLE " + Quoted(name) + " ADD COLUMN " + Quoted(table.columns[column]) + " " +
                              table.declarations[column]);
    }
  }
  return added;
}

inline void PrintChanges(const char* what, const std::vector<Change>& changes) {
  struct Counts {
    int inserted = 0, updated = 0, deleted = 0;
  };
  std::map<std::string, Counts> counts;  // "file table"
  for (const Change& change : changes) {
    Counts& count = counts[change.file + " " + change.table];
    ++(change.kind == Change::Kind::Inserted  ? count.inserted
       : change.kind == Change::Kind::Updated ? count.updated
                                              : count.deleted);
  }
  std::printf("\nrows written by one %s:\n", what);
  for (const auto& [table, count] : counts) {
    std::printf("  %-40s %3d inserted %3d updated %3d deleted\n", table.c_str(), count.inserted, count.updated,
                count.deleted);
  }
}

// The statement that writes a change into `target` (a quoted table name,
// with its schema when attached); its values are bound with Bind.
inline std::string StatementText(const Change& change, const std::string& target) {
  const auto& columns = *change.columns;
  std::string sql;
  switch (change.kind) {
    case Change::Kind::Inserted:
      sql = "INSERT INTO " + target + " (rowid";
      for (const std::string& column : columns) sql += ", " + Quoted(column);
      sql += ") VALUES (?";
      for (size_t i = 0; i < columns.size(); ++i) sql += ", ?";
      return sql + ")";
    case Change::Kind::Updated:
      sql = "UPDATE " + target + " SET ";
      for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + Quoted(columns[i]) + " = ?";
      return sql + " WHERE rowid = ?";
    case Change::Kind::Deleted: break;
  }
  return "DELETE FROM " + target + " WHERE rowid = ?";
}

// Binds a change's values to its statement, as a program writing new values
// does for each write.
inline void Bind(sqlite3_stmt* stmt, const Change& change) {
  int at = 1;
  if (change.kind == Change::Kind::Inserted) sqlite3_bind_int64(stmt, at++, change.rowid);
  if (change.row) {
    for (const Value& value : change.row->values) sqlite3_bind_value(stmt, at++, value.get());
  }
  if (change.kind != Change::Kind::Inserted) sqlite3_bind_int64(stmt, at, change.rowid);
}

// One raw connection to data files of a folder, the first as its main
// database and the others attached, with the layer's journal settings (a
// rollback journal truncated at commit, synchronous=FULL), so that one
// transaction commits them all at once, as a group of the layer does.
class Connection {
 public:
  // The files named (by name in the folder), or every data file of it.
  explicit Connection(const QString& folder, std::vector<std::string> files = {}) {
    if (files.empty()) files = DataFiles(folder);
    if (files.empty()) {
      std::fprintf(stderr, "no data files in %s\n", folder.toLocal8Bit().constData());
      std::abort();
    }
    const QByteArray main = QDir(folder).filePath(QString::fromStdString(files.front())).toLocal8Bit();
    if (sqlite3_open_v2(main.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "raw connection to %s failed\n", main.constData());
      std::abort();
    }
    sqlite3_busy_timeout(db_, 5000);
    schemas_[files.front()] = "main";
    for (size_t i = 1; i < files.size(); ++i) {
      const std::string schema = "f" + std::to_string(i);
      const QByteArray path = QDir(folder).filePath(QString::fromStdString(files[i])).toLocal8Bit();
      Exec(db_, "ATTACH DATABASE '" + path.toStdString() + "' AS " + schema);
      schemas_[files[i]] = schema;
    }
    for (const auto& [file, schema] : schemas_) {
      Exec(db_, "PRAGMA " + schema + ".journal_mode = TRUNCATE");
      Exec(db_, "PRAGMA " + schema + ".synchronous = FULL");
    }
  }
  ~Connection() { sqlite3_close_v2(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Db() const { return db_; }
  const std::string& Schema(const std::string& file) const { return schemas_.at(file); }
  // The change's table as its statements name it.
  std::string Target(const Change& change) const { return Schema(change.file) + "." + Quoted(change.table); }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, std::string> schemas_;  // file -> schema
};

}  // namespace filesnapshot
