/*
 * Wraps the SQLite C API for the data-file layer: it quotes names, prepares statements, moves
 * values in and out, and turns result codes into statuses or exceptions. Callers prepare a
 * Statement, bind and step it, then read its columns, with ResetOnExit leaving it ready for
 * another run. A failing code goes either to StatusOf, which returns a value, or to Abort, which
 * throws through AbortWith. The code tables test the low byte alone, so an extended code is
 * treated as its primary one.
 */
#include "vycommon/sqlitecall.h"

#include "vycommon/guardedopen.h"
#include "vycommon/storedrecord.h"

#include <sqlite3.h>

namespace vyiosql {

QByteArray Quote(const QString& name) {
  QByteArray quoted = name.toUtf8();
  // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b"; Unquote strips
  // and halves in the reverse order.
  quoted.replace('"', "\"\"");
  return '"' + quoted + '"';
}

QString Unquote(const QByteArray& quoted) {
  QByteArray name = quoted.mid(1, quoted.size() - 2);
  return QString::fromUtf8(name.replace("\"\"", "\""));
}

bool IsSafeName(const QString& name) {
  if (name.isEmpty() || name.size() > 64) return false;
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    // A digit passes anywhere but first: "T1" is accepted, "1T" is not. Letters outside ASCII fail
    // too.
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

namespace {

// A file the engine could not open: something its guarded open refused
// stood at the name (a link, which is never followed, or no plain file of
// one name), or else no file is there to be opened.
vyioStatus::Status RefusedOpenStatus() {
  const auto refusal = vyGuardedOpen::TakeEngineRefusal();
  if (!refusal) return vyioStatus::FileNotFound;
  return refusal->link ? vyioStatus::WriteProtected : vyioStatus::NotPlainFile;
}

}  // namespace

bool IsHardFailure(int resultCode) {
  // SQLITE_IOERR_READ is 266, that is 10 + 256; the mask leaves 10, SQLITE_IOERR.
  switch (resultCode & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_INTERNAL:
    case SQLITE_MISUSE:
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
    case SQLITE_PROTOCOL:
      return true;
    // False does not mean success: busy, full and constraint codes end here too, and StatusOf has
    // a status for each.
    default:
      return false;
  }
}

vyioStatus::Status StatusOf(int resultCode) {
  switch (resultCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return vyioStatus::Success;
    case SQLITE_FULL: return vyioStatus::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return vyioStatus::WriteProtected;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return vyioStatus::TransactionActive;
    case SQLITE_NOTADB: return vyioStatus::NotDataFile;
    case SQLITE_CANTOPEN: return RefusedOpenStatus();
    case SQLITE_CONSTRAINT: return vyioStatus::DuplicateKey;
    default: return vyioStatus::Failed;
  }
}

void Abort(sqlite3* db, int resultCode, const char* doing, const QString& dataFile) {
  if ((resultCode & 0xFF) == SQLITE_CANTOPEN)
    if (const auto refusal = vyGuardedOpen::TakeEngineRefusal()) AbortWith(resultCode, refusal->Why(), doing, dataFile);
  // Reached only when no refusal was there to explain the failure, as AbortWith does not return.
  // Without a connection the text comes from the code alone.
  AbortWith(resultCode, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode)),
            doing, dataFile);
}

unsigned short AbortCodeOf(int resultCode) {
  switch (resultCode & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return X_ABORT_DAMAGED;
    case SQLITE_NOMEM: return X_ABORT_MEMORY;
    case SQLITE_ERROR:
    case SQLITE_SCHEMA: return X_ABORT_DICTIONARY;
    case SQLITE_CONSTRAINT: return X_ABORT_WRITE_REFUSED;
    case SQLITE_CANTOPEN: return X_ABORT_CANNOT_OPEN;
    case SQLITE_IOERR: return X_ABORT_DISK;
    // Another holds the file past the busy wait: a writer of another
    // program (BUSY, or PROTOCOL, a lock it kept winning), or a write of
    // another open of the file on the group's connection (LOCKED).
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return X_ABORT_BUSY;
    case SQLITE_READONLY: return X_ABORT_READ_ONLY;
    case SQLITE_PERM: return X_ABORT_DENIED;
    case SQLITE_FULL: return X_ABORT_DISK_FULL;
    // Misuse, the engine's own faults, and codes the layer never meets
    // unless it went wrong itself.
    default: return X_ABORT_STORAGE;
  }
}

void AbortWith(int resultCode, const QString& detail, const char* doing, const QString& dataFile) {
  // Both texts go in with one arg call, so a "%1" or "%2" inside `detail` stays as it is. The
  // engine code is passed on unmasked.
  throw x_abort_exception(QStringLiteral("Data file error while %1: %2").arg(QString::fromUtf8(doing), detail),
                          AbortCodeOf(resultCode), dataFile, resultCode);
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Statement::Statement(sqlite3* db, const QByteArray& sql) {
  // Empty SQL prepares to SQLITE_OK with no statement, so Valid() can be false while
  // PrepareResult() shows no error.
  rc_ = sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           nullptr);
  if (rc_ != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is finalised before it is overwritten, or it would leak; the
    // self-move test keeps that from destroying the one being moved.
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    rc_ = other.rc_;
    other.stmt_ = nullptr;
  }
  return *this;
}

bool Storable(const QString& text) { return text.isValidUtf16(); }

bool Storable(const vyioValue& value) { return value.kind != vyioValue::Kind::Text || Storable(value.text); }

void Bind(sqlite3_stmt* stmt, int parameter, const vyioValue& value) {
  switch (value.kind) {
    case vyioValue::Kind::Integer: sqlite3_bind_int64(stmt, parameter, value.integer); break;
    case vyioValue::Kind::Real: sqlite3_bind_double(stmt, parameter, value.real); break;
    case vyioValue::Kind::Text: BindText(stmt, parameter, value.text); break;
    case vyioValue::Kind::Null: sqlite3_bind_null(stmt, parameter); break;
  }
}

void BindText(sqlite3_stmt* stmt, int parameter, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes the engine copy the bytes, since `utf8` is gone on return. A null
  // QString is bound as empty text, not as NULL.
  sqlite3_bind_text(stmt, parameter, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

bool Read(sqlite3_stmt* stmt, int column, vyioValue& value) {
  vyioStoredRecord cell;
  cell.resize(1);
  std::vector<size_t> blobs;
  cell.Read(stmt, column, blobs);
  value = cell[0];
  // `value` is set even when this gives false; the list holds cell 0 exactly when the column was a
  // blob.
  return blobs.empty();
}

QString ReadText(sqlite3_stmt* stmt, int column) {
  // The text is asked for before its size, so that sqlite3_column_bytes counts the UTF-8 form.
  // NULL gives a null QString.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString();
}

ResetOnExit::~ResetOnExit() {
  // A reset alone keeps the bindings, so the next run could see old values. The statement must
  // still exist here: declare the guard after its Statement.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

}  // namespace vyiosql
