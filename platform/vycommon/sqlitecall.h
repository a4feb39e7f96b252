// Small helpers around the SQLite C API for the data-file layer (internal to
// vycommon: the module reaches data files only through the layer's classes).
#pragma once

#include "vycommon/status.h"
#include "vycommon/values.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace vyiosql {

// A quoted SQL identifier.  Only names that IsSafeName accepts reach here.
QByteArray Quote(const QString& name);
// The name an identifier quoted by Quote stands for.
QString Unquote(const QByteArray& quoted);
// Letters, digits and "_", starting with a letter or "_", at most 64 characters.
bool IsSafeName(const QString& name);

// The layer's status for an SQLite result code that is not a hard failure;
// Failed for codes that are hard failures (see IsHardFailure).
vyioStatus::Status StatusOf(int resultCode);
bool IsHardFailure(int resultCode);
// The code of x_abort_exception (status.h) for an SQLite failure: a
// file failure (a file in the way, damaged, busy, read-only, denied, a
// full or failing disk) or a fault of the program's.
unsigned short AbortCodeOf(int resultCode);
// Throws x_abort_exception for an SQLite failure, keeping its code, with
// the connection's text; `dataFile` is the path of the data file the call
// was made on, where it was one file's.
[[noreturn]] void Abort(sqlite3* db, int resultCode, const char* doing, const QString& dataFile = {});
// As Abort, with the failure's text kept from before (a rollback that
// follows a failure replaces the connection's text).
[[noreturn]] void AbortWith(int resultCode, const QString& detail, const char* doing, const QString& dataFile = {});

// Runs SQL without results; the SQLite result code.
int Exec(sqlite3* db, const char* sql);

// One prepared statement, finalised when it goes away.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const QByteArray& sql);  // prepares; Valid() tells whether it worked
  ~Statement();
  Statement(Statement&& other) noexcept : stmt_(other.stmt_), rc_(other.rc_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Valid() const { return stmt_ != nullptr; }
  int PrepareResult() const { return rc_; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = 0;
};

// Whether a text can be stored as it is: UTF-8 cannot hold a lone
// surrogate, which would reach the file as "?".  Writes refuse such text.
bool Storable(const QString& text);
bool Storable(const vyioValue& value);

// Binding and reading stored values (parameters and columns count from 1
// and 0 as in SQLite).
void Bind(sqlite3_stmt* stmt, int parameter, const vyioValue& value);
void BindText(sqlite3_stmt* stmt, int parameter, const QString& text);
// Read gives false for a blob, which no column of a data file holds (its
// bytes are read as text).
bool Read(sqlite3_stmt* stmt, int column, vyioValue& value);
QString ReadText(sqlite3_stmt* stmt, int column);

// Resets a statement and clears its bindings when it goes out of scope.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~ResetOnExit();
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

}  // namespace vyiosql
