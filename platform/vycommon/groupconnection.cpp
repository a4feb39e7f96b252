#include "vycommon/groupconnection.h"

#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/sqlitecall.h"

#include <QDir>
#include <mutex>
#include <sqlite3.h>

namespace {

// The anchor: the connection's main database, an empty file in the data
// folder that is never written.  SQLite makes the super-journal of a group's
// commit beside it ("groups.vyio-mj...").
const char* const kAnchorName = "groups.vyio";

struct GroupState {
  std::weak_ptr<vyioGroupConnection> connection;
  // The connection stays while its group's transaction is open, even when
  // every open of the group has closed: their writes belong to the group.
  std::shared_ptr<vyioGroupConnection> pinned;
  bool started = false;
};

std::mutex& GroupsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<short, GroupState>& Groups() {
  static std::map<short, GroupState> groups;
  return groups;
}

sqlite3* OpenAnchor(const QString& folder) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const QByteArray anchor = QDir(folder).absoluteFilePath(QString::fromLatin1(kAnchorName)).toUtf8();
  if (sqlite3_open_v2(anchor.constData(), &db, flags, nullptr) == SQLITE_OK) return db;
  sqlite3_close_v2(db);
  // A folder that cannot take the anchor cannot take a journal either, so
  // nothing will be written; a private temporary main database serves.
  db = nullptr;
  if (sqlite3_open_v2("", &db, flags, nullptr) == SQLITE_OK) return db;
  sqlite3_close_v2(db);
  return nullptr;
}

QString Text(sqlite3* db, const QByteArray& sql) {
  vyiosql::Statement statement(db, sql);
  if (!statement.Valid() || sqlite3_step(statement.Get()) != SQLITE_ROW) return QString();
  return vyiosql::ReadText(statement.Get(), 0);
}

}  // namespace

// ---- the connection

std::shared_ptr<vyioGroupConnection> vyioGroupConnection::Of(short group, const QString& folder,
                                                             vyioStatus::Status& status) {
  std::lock_guard lock(GroupsMutex());
  GroupState& state = Groups()[group];
  if (auto existing = state.connection.lock()) return existing;
  sqlite3* db = OpenAnchor(folder);
  if (!db) {
    status = vyioStatus::WriteProtected;
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 0);
  std::shared_ptr<vyioGroupConnection> connection(new vyioGroupConnection(group, db));
  state.connection = connection;
  if (state.started) {
    // The group started before any of its files was open.
    if ((status = connection->Begin()) != vyioStatus::Success) return nullptr;
    state.pinned = connection;
  }
  return connection;
}

vyioGroupConnection::~vyioGroupConnection() {
  if (inTransaction_) vyiosql::Exec(db_, "ROLLBACK");
  sqlite3_close_v2(db_);
}

const vyioGroupConnection::Attached* vyioGroupConnection::Find(const QString& path) {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second.attached;
}

vyioStatus::Status vyioGroupConnection::Attach(const QString& path, const QString& code,
                                               std::shared_ptr<const vyioDictionary> dictionary, bool writer,
                                               const Attached** attached) {
  sqlite3_busy_timeout(db_, vyioBusyTimeout());
  auto it = files_.find(path);
  if (it == files_.end()) {
    const QByteArray schema = vyiosql::Quote(QStringLiteral("f%1").arg(nextSchema_++));
    vyiosql::Statement attach(db_, "ATTACH DATABASE ? AS " + schema);
    if (!attach.Valid()) return vyiosql::StatusOf(attach.PrepareResult());
    vyiosql::BindText(attach.Get(), 1, path);
    const int rc = sqlite3_step(attach.Get());
    if (rc != SQLITE_DONE) {
      // "too many attached databases" is the one refusal a sound file meets.
      return rc == SQLITE_ERROR ? vyioStatus::Failed : vyiosql::StatusOf(rc);
    }
    // The journal settings of the group's atomic commit (see the header).
    vyiosql::Exec(db_, ("PRAGMA " + schema + ".journal_mode = TRUNCATE").constData());
    vyiosql::Exec(db_, ("PRAGMA " + schema + ".synchronous = FULL").constData());
    if (writer && Text(db_, "PRAGMA " + schema + ".journal_mode").compare(u"truncate", Qt::CaseInsensitive) != 0) {
      vyiosql::Exec(db_, ("DETACH DATABASE " + schema).constData());
      return vyioStatus::FileInUse;
    }
    it = files_.emplace(path, Entry{Attached{schema, code, std::move(dictionary)}, 0, 0}).first;
  }
  Entry& entry = it->second;
  if (writer && inTransaction_ && entry.writers == 0) {
    if (const auto status = LockForWriting(entry.attached.schema)) {
      if (entry.opens == 0) DetachUnused();
      return status;
    }
  }
  ++entry.opens;
  if (writer) ++entry.writers;
  *attached = &entry.attached;
  return vyioStatus::Success;
}

void vyioGroupConnection::Release(const QString& path, bool writer) {
  auto it = files_.find(path);
  if (it == files_.end()) return;
  --it->second.opens;
  if (writer) --it->second.writers;
  if (!inTransaction_) DetachUnused();
}

void vyioGroupConnection::DetachUnused() {
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.opens > 0) {
      ++it;
      continue;
    }
    vyiosql::Exec(db_, ("DETACH DATABASE " + it->second.attached.schema).constData());
    it = files_.erase(it);
  }
}

vyioStatus::Status vyioGroupConnection::LockForWriting(const QByteArray& schema) {
  // A write that changes nothing still takes the file's write lock, and
  // waits for another writer as a write does.
  const int rc = vyiosql::Exec(db_, ("DELETE FROM " + schema + ".vyio_file WHERE 0").constData());
  if (rc == SQLITE_OK) return vyioStatus::Success;
  if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(db_, rc, "starting a transaction");
  return vyiosql::StatusOf(rc);
}

// ---- the transaction

vyioStatus::Status vyioGroupConnection::Begin() {
  if (inTransaction_) return vyioStatus::TransactionActive;
  const int rc = vyiosql::Exec(db_, "BEGIN");
  if (rc != SQLITE_OK) {
    if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(db_, rc, "starting a transaction");
    return vyiosql::StatusOf(rc);
  }
  try {
    for (const auto& [path, entry] : files_) {
      if (entry.writers == 0) continue;
      if (const auto status = LockForWriting(entry.attached.schema)) {
        vyiosql::Exec(db_, "ROLLBACK");
        return status;
      }
    }
  } catch (const x_abort_exception&) {
    vyiosql::Exec(db_, "ROLLBACK");
    throw;
  }
  inTransaction_ = true;
  return vyioStatus::Success;
}

vyioStatus::Status vyioGroupConnection::Commit() {
  if (!inTransaction_) return vyioStatus::NoTransaction;
  const int rc = vyiosql::Exec(db_, "COMMIT");
  if (rc == SQLITE_OK) {
    EndTransaction();
    return vyioStatus::Success;
  }
  // Keep the commit's own error before the rollback speaks.
  const QString cause = QString::fromUtf8(sqlite3_errmsg(db_));
  if (!sqlite3_get_autocommit(db_)) vyiosql::Exec(db_, "ROLLBACK");
  ++rollbacks_;
  EndTransaction();
  if (vyiosql::IsHardFailure(rc)) vyiosql::AbortWith(rc, cause, "committing a transaction");
  return vyiosql::StatusOf(rc);
}

vyioStatus::Status vyioGroupConnection::Rollback() {
  if (!inTransaction_) return vyioStatus::NoTransaction;
  if (!sqlite3_get_autocommit(db_)) vyiosql::Exec(db_, "ROLLBACK");
  ++rollbacks_;
  EndTransaction();
  return vyioStatus::Success;
}

void vyioGroupConnection::EndTransaction() {
  inTransaction_ = false;
  DetachUnused();
}

// ---- the groups of the process

namespace {

// The group's connection, pinned for its transaction, or null.
std::shared_ptr<vyioGroupConnection> TakeStarted(short group, bool& started) {
  std::lock_guard lock(GroupsMutex());
  auto it = Groups().find(group);
  started = it != Groups().end() && it->second.started;
  if (!started) return nullptr;
  it->second.started = false;
  return std::move(it->second.pinned);
}

}  // namespace

bool vyioGroups::IsStarted(short group) {
  std::lock_guard lock(GroupsMutex());
  const auto it = Groups().find(group);
  return it != Groups().end() && it->second.started;
}

vyioStatus::Status vyioGroups::Start(short group) {
  std::shared_ptr<vyioGroupConnection> connection;
  {
    std::lock_guard lock(GroupsMutex());
    GroupState& state = Groups()[group];
    if (state.started) return vyioStatus::TransactionActive;
    connection = state.connection.lock();
    if (!connection) {
      state.started = true;
      return vyioStatus::Success;
    }
  }
  const auto status = connection->Begin();
  if (status != vyioStatus::Success) return status;
  std::lock_guard lock(GroupsMutex());
  GroupState& state = Groups()[group];
  state.started = true;
  state.pinned = std::move(connection);
  return vyioStatus::Success;
}

vyioStatus::Status vyioGroups::Commit(short group) {
  bool started = false;
  auto connection = TakeStarted(group, started);
  if (!started) return vyioStatus::NoTransaction;
  return connection ? connection->Commit() : vyioStatus::Success;
}

vyioStatus::Status vyioGroups::Rollback(short group) {
  bool started = false;
  auto connection = TakeStarted(group, started);
  if (!started) return vyioStatus::NoTransaction;
  return connection ? connection->Rollback() : vyioStatus::Success;
}
