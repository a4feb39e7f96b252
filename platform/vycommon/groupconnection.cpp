#include "vycommon/groupconnection.h"

#include "vycommon/descriptor.h"
#include "vycommon/dictionary.h"
#include "vycommon/guardedopen.h"
#include "vycommon/heldwait.h"
#include "vycommon/openfile.h"
#include "vycommon/sqlitecall.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <vector>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// How many groups keep an idle connection: the least recently idle goes
// first, so that groups used once do not keep their files open.
constexpr size_t kMostIdleConnections = 4;

struct GroupState {
  std::weak_ptr<vyioGroupConnection> connection;
  // The connection stays while it holds idle files (see the header).
  std::shared_ptr<vyioGroupConnection> idle;
  quint64 idleSince = 0;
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

// Makes the anchor, when it is missing, as files are made: with what the
// umask leaves of 0666, so that every user of a group's folder can open it
// as the others do.  Nothing at its name is followed or changed.
void MakeAnchor(const QString& anchor) {
  const vyDescriptor made = vyGuardedOpen::Open(anchor, O_WRONLY | O_CREAT | O_EXCL);
}

// The anchor's path in `anchor`; empty when the private main database serves.
// Neither the anchor nor a file attached to it is opened through a link at
// its name (the flags of the main database hold for what is attached).
sqlite3* OpenAnchor(const QString& folder, QString* anchor) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  sqlite3* db = nullptr;
  *anchor = QDir(folder).absoluteFilePath(QString::fromLatin1(vyioGroupConnection::kAnchorName));
  MakeAnchor(*anchor);
  if (sqlite3_open_v2(anchor->toUtf8().constData(), &db, flags, nullptr) == SQLITE_OK) return db;
  sqlite3_close_v2(db);
  anchor->clear();
  // A folder that cannot take the anchor cannot take a journal either, so
  // nothing will be written; a private temporary main database serves.
  db = nullptr;
  if (sqlite3_open_v2("", &db, flags | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) return db;
  sqlite3_close_v2(db);
  return nullptr;
}

QString Text(sqlite3* db, const QByteArray& sql) {
  vyiosql::Statement statement(db, sql);
  if (!statement.Valid() || sqlite3_step(statement.Get()) != SQLITE_ROW) return QString();
  return vyiosql::ReadText(statement.Get(), 0);
}

// The device and inode of a path; false when it does not exist.
bool Identity(const QString& path, dev_t* device, ino_t* inode) {
  struct stat info {};
  if (::stat(path.toUtf8().constData(), &info) != 0) return false;
  *device = info.st_dev;
  *inode = info.st_ino;
  return true;
}

// Drops the idle connections of the groups idle longest beyond the few
// that are kept (the caller holds the groups' lock).
void DropOldIdleConnections() {
  for (;;) {
    GroupState* oldest = nullptr;
    size_t idle = 0;
    for (auto& [group, state] : Groups()) {
      if (!state.idle) continue;
      ++idle;
      if (!oldest || state.idleSince < oldest->idleSince) oldest = &state;
    }
    if (idle <= kMostIdleConnections) return;
    oldest->idle.reset();
  }
}

}  // namespace

// ---- the connection

vyioGroupConnection::vyioGroupConnection(short group, sqlite3* db, const QString& anchor)
    : group_(group), db_(db), anchor_(anchor), pid_(::getpid()) {
  if (!anchor_.isEmpty() && !Identity(anchor_, &anchorDevice_, &anchorInode_)) anchor_.clear();
}

std::shared_ptr<vyioGroupConnection> vyioGroupConnection::Of(short group, const QString& folder,
                                                             vyioStatus::Status& status) {
  std::lock_guard lock(GroupsMutex());
  GroupState& state = Groups()[group];
  if (auto existing = state.connection.lock()) {
    if (!existing->Idle() || existing->Serves(folder)) return existing;
    // An idle connection of another folder (or process) goes; the new one
    // anchors in this open's folder.
    state.idle.reset();
    existing.reset();
  }
  QString anchor;
  sqlite3* db = OpenAnchor(folder, &anchor);
  if (!db) {
    status = vyioStatus::WriteProtected;
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 0);
  vyioHeldWait::Install(db);
  std::shared_ptr<vyioGroupConnection> connection(new vyioGroupConnection(group, db, anchor));
  state.connection = connection;
  if (state.started) {
    // The group started before any of its files was open.
    if ((status = connection->Begin()) != vyioStatus::Success) return nullptr;
    state.pinned = connection;
  }
  return connection;
}

vyioGroupConnection::~vyioGroupConnection() {
  for (auto& [path, entry] : files_) {
    for (auto& [sql, stmt] : entry.statements) sqlite3_finalize(stmt);
    sqlite3_finalize(entry.dataVersionQuery);
  }
  if (inTransaction_) vyiosql::Exec(db_, "ROLLBACK");
  sqlite3_close_v2(db_);
}

bool vyioGroupConnection::Idle() const {
  return !inTransaction_ &&
         std::none_of(files_.begin(), files_.end(), [](const auto& file) { return file.second.opens > 0; });
}

bool vyioGroupConnection::AnchorSound() const {
  dev_t device = 0;
  ino_t inode = 0;
  return pid_ == ::getpid() && !anchor_.isEmpty() && Identity(anchor_, &device, &inode) && device == anchorDevice_ &&
         inode == anchorInode_;
}

bool vyioGroupConnection::Serves(const QString& folder) const {
  return anchor_ == QDir(folder).absoluteFilePath(QString::fromLatin1(kAnchorName)) && AnchorSound();
}

qint64 vyioGroupConnection::DataVersion(const QByteArray& schema, sqlite3_stmt*& query) const {
  if (!query) {
    const QByteArray sql = "PRAGMA " + schema + ".data_version";
    if (sqlite3_prepare_v3(db_, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &query, nullptr) != SQLITE_OK) {
      sqlite3_finalize(query);
      query = nullptr;
      return -1;
    }
  }
  vyiosql::ResetOnExit reset(query);
  return sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
}

vyioGroupConnection::Standing vyioGroupConnection::Look(const QString& path, const Entry& entry, bool writer,
                                                        bool untouched) const {
  if (writer && !entry.writable) return Standing::Unsound;
  if (entry.dataVersion < 0) return Standing::Unsound;
  if (!untouched) {
    dev_t device = 0;
    ino_t inode = 0;
    if (!Identity(path, &device, &inode) || device != entry.device || inode != entry.inode) return Standing::Unsound;
    if (DataVersion(entry.attached.schema, entry.dataVersionQuery) != entry.dataVersion) return Standing::Changed;
  }
  if (!writer) return Standing::Sound;
  // A writer's open brings the file up to its declared kind.  The attached
  // dictionary does not change, so it is checked again only once more kinds
  // were declared.
  const quint64 declarations = vyioFileKinds::Declarations();
  if (entry.completeAt == declarations) return Standing::Sound;
  if (vyioFileKinds::Lacking(entry.attached.code, *entry.attached.dictionary)) return Standing::Unsound;
  entry.completeAt = declarations;
  return Standing::Sound;
}

bool vyioGroupConnection::KeepChanged(const QString& path, Entry& entry, Unclaimed* changed) {
  if (!changed || inTransaction_ || !sqlite3_get_autocommit(db_)) return false;
  const QByteArray& schema = entry.attached.schema;
  if (Text(db_, "PRAGMA " + schema + ".journal_mode").compare(u"truncate", Qt::CaseInsensitive) != 0) return false;
  const qint64 dataVersion = DataVersion(schema, entry.dataVersionQuery);
  if (dataVersion < 0) return false;
  // Statements made for the definitions it had go with them.
  for (auto& [sql, stmt] : entry.statements) sqlite3_finalize(stmt);
  entry.statements.clear();
  *changed = Unclaimed{path, schema, dataVersion};
  return true;
}

void vyioGroupConnection::ReplaceDictionary(const QString& path, std::shared_ptr<const vyioDictionary> dictionary) {
  auto it = files_.find(path);
  if (it == files_.end()) return;
  it->second.attached.dictionary = std::move(dictionary);
  it->second.completeAt = 0;
  it->second.shapeTexts.clear();
}

void vyioGroupConnection::Forget(const QString& path) {
  auto it = files_.find(path);
  if (it == files_.end()) return;
  if (it->second.opens == 0 && !InTransaction(it->second)) Detach(it);
  else it->second.dataVersion = -1;  // not sound once idle: detached then
}

const vyioGroupConnection::Attached* vyioGroupConnection::Find(const QString& path, bool writer, Unclaimed* changed) {
  auto it = files_.find(path);
  if (it == files_.end()) return nullptr;
  // A file in use, or taking part in the open transaction, is shared as it is.
  if (it->second.opens > 0 || InTransaction(it->second)) return &it->second.attached;
  // Taken before the file is looked at, so that a write after the look
  // shows against it.  A file whose stamp stands since its data version was
  // last found standing has had no write since: nobody has committed to it.
  const vyioFileStamp stamp = vyioFileStamp::Of(path);
  const bool untouched = stamp.Matches(it->second.idleStamp) && stamp.Matches(it->second.checkedStamp);
  // Pages are read from the file again: SQLite keeps its cached pages while
  // the file's change counter stands, which a write that passed SQLite by
  // (damage) leaves as it was.  Such a write changes the file's times, so
  // a file whose stamp stands keeps its pages.  They go before the file is
  // looked at: inside the group's open transaction the look begins the
  // file's read, which keeps its pages to its end.
  if (!stamp.Matches(it->second.idleStamp)) DropCachedPages(it->second);
  const Standing standing = Look(path, it->second, writer, untouched);
  if (standing == Standing::Sound) {
    it->second.checkedStamp = stamp;
    return &it->second.attached;
  }
  if (standing == Standing::Unsound || !KeepChanged(path, it->second, changed)) Detach(it);
  return nullptr;
}

vyioGroupConnection::Statements vyioGroupConnection::TakeStatements(const QString& path) {
  auto it = files_.find(path);
  if (it == files_.end() || it->second.opens > 1) return {};
  return std::move(it->second.statements);
}

vyioStatus::Status vyioGroupConnection::AttachUnclaimed(const QString& path, bool writer, Unclaimed* unclaimed) {
  // Idle files give way to a new one.
  const int most = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
  DetachIdle(most > 1 ? static_cast<size_t>(most - 1) : 0);
  const QByteArray schema = vyiosql::Quote(QStringLiteral("f%1").arg(nextSchema_++));
  vyioStatus::Status status = vyioStatus::Success;
  bool truncating = false;
  if (!AttachAs(path, schema, writer, status, &truncating)) return status;
  // A file another process keeps in WAL mode is never left idle: a writer
  // here must be able to switch it over.
  sqlite3_stmt* versionQuery = nullptr;
  *unclaimed = Unclaimed{path, schema, truncating ? DataVersion(schema, versionQuery) : -1};
  sqlite3_finalize(versionQuery);
  return vyioStatus::Success;
}

bool vyioGroupConnection::AttachAs(const QString& path, const QByteArray& schema, bool writer,
                                   vyioStatus::Status& status, bool* truncating) {
  vyiosql::Statement attach(db_, "ATTACH DATABASE ? AS " + schema);
  if (!attach.Valid()) {
    status = vyiosql::StatusOf(attach.PrepareResult());
    return false;
  }
  vyiosql::BindText(attach.Get(), 1, path);
  const int rc = sqlite3_step(attach.Get());
  if (rc != SQLITE_DONE) {
    // "too many attached databases" is the one refusal a sound file meets.
    status = rc == SQLITE_ERROR ? vyioStatus::Failed : vyiosql::StatusOf(rc);
    return false;
  }
  // The journal settings of the group's atomic commit (see the header).
  vyiosql::Exec(db_, ("PRAGMA " + schema + ".journal_mode = TRUNCATE").constData());
  vyiosql::Exec(db_, ("PRAGMA " + schema + ".synchronous = FULL").constData());
  const bool truncated =
      Text(db_, "PRAGMA " + schema + ".journal_mode").compare(u"truncate", Qt::CaseInsensitive) == 0;
  if (truncating) *truncating = truncated;
  if (writer && !truncated) {
    vyiosql::Exec(db_, ("DETACH DATABASE " + schema).constData());
    status = vyioStatus::FileInUse;
    return false;
  }
  return true;
}

void vyioGroupConnection::DetachUnclaimed(const Unclaimed& unclaimed) {
  const auto kept = files_.find(unclaimed.path);
  if (kept != files_.end() && kept->second.attached.schema == unclaimed.schema) Detach(kept);
  else vyiosql::Exec(db_, ("DETACH DATABASE " + unclaimed.schema).constData());
}

vyioStatus::Status vyioGroupConnection::Attach(const QString& path, const QString& code,
                                               std::shared_ptr<const vyioDictionary> dictionary, bool writer,
                                               const Attached** attached, const Unclaimed* unclaimed) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    Unclaimed made;
    if (unclaimed && unclaimed->path == path) made = *unclaimed;
    else if (const auto status = AttachUnclaimed(path, writer, &made)) return status;
    Entry entry;
    entry.attached = Attached{made.schema, code, std::move(dictionary)};
    entry.writable = writer;
    entry.dataVersion = made.dataVersion;
    if (!Identity(path, &entry.device, &entry.inode)) entry.dataVersion = -1;
    it = files_.emplace(path, std::move(entry)).first;
  } else if (unclaimed && unclaimed->path == path && unclaimed->schema == it->second.attached.schema) {
    // A changed file kept attached takes what was found in it now.
    Entry& entry = it->second;
    entry.attached = Attached{unclaimed->schema, code, std::move(dictionary)};
    entry.dataVersion = unclaimed->dataVersion;
    entry.completeAt = 0;
    entry.shapeTexts.clear();
  }
  Entry& entry = it->second;
  entry.lastUse = ++uses_;
  if (writer && inTransaction_ && entry.writers == 0) {
    if (const auto status = LockForWriting(entry.attached.schema)) {
      if (entry.opens == 0) Detach(it);
      return status;
    }
  }
  ++entry.opens;
  entry.idleStamp = {};  // taken again when it goes idle
  if (writer) ++entry.writers;
  *attached = &entry.attached;
  return vyioStatus::Success;
}

vyioGroupConnection::ShapeTexts vyioGroupConnection::ShapeTextsOf(const QString& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? ShapeTexts{} : it->second.shapeTexts;
}

void vyioGroupConnection::Release(const QString& path, bool writer, Statements statements,
                                  const std::shared_ptr<const vyioDictionary>& dictionary, ShapeTexts texts) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    return;
  }
  Entry& entry = it->second;
  --entry.opens;
  if (writer) --entry.writers;
  // A reset statement holds no lock; the next open of the file takes them.
  for (auto& [sql, stmt] : statements) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!entry.statements.emplace(sql, stmt).second) sqlite3_finalize(stmt);
  }
  if (dictionary && dictionary == entry.attached.dictionary) entry.shapeTexts.merge(texts);
  if (inTransaction_) return;
  if (entry.opens == 0 && entry.dataVersion < 0) {
    Detach(it);  // never used idle
  } else if (entry.opens == 0) {
    entry.idleStamp = vyioFileStamp::Of(path);
  }
  KeepWhileIdle();
}

bool vyioGroupConnection::InTransaction(const Entry& entry) const {
  // A schema not attached (a file awaiting its name) answers -1.
  return sqlite3_txn_state(db_, SchemaName(entry).constData()) > SQLITE_TXN_NONE;
}

const QByteArray& vyioGroupConnection::SchemaName(const Entry& entry) {
  if (entry.engineNameOf != entry.attached.schema) {
    entry.engineName = vyiosql::Unquote(entry.attached.schema).toUtf8();
    entry.engineNameOf = entry.attached.schema;
  }
  return entry.engineName;
}

void vyioGroupConnection::DropCachedPages(Entry& entry) {
  // Only the file's own cache: the other files of the group keep theirs.
#ifdef SQLITE_FCNTL_RESET_CACHE
  if (sqlite3_file_control(db_, SchemaName(entry).constData(), SQLITE_FCNTL_RESET_CACHE, nullptr) == SQLITE_OK) {
    // SQLite counts the reset as one change of the file's data version; any
    // other change came from another connection since the file was checked,
    // and shows when it is looked at next.
    if (entry.dataVersion >= 0) ++entry.dataVersion;
    return;
  }
#endif
  sqlite3_db_release_memory(db_);  // a library without the per-file reset
}

void vyioGroupConnection::Detach(std::map<QString, Entry>::iterator entry) {
  for (auto& [sql, stmt] : entry->second.statements) sqlite3_finalize(stmt);
  entry->second.statements.clear();
  sqlite3_finalize(entry->second.dataVersionQuery);
  entry->second.dataVersionQuery = nullptr;
  // A file that SQLite keeps (one taking part in the transaction) stays known.
  if (entry->second.awaitingName ||
      vyiosql::Exec(db_, ("DETACH DATABASE " + entry->second.attached.schema).constData()) == SQLITE_OK)
    files_.erase(entry);
}

void vyioGroupConnection::DetachIdle(size_t keep) {
  while (files_.size() > keep) {
    auto oldest = files_.end();
    for (auto it = files_.begin(); it != files_.end(); ++it)
      if (it->second.opens == 0 && !InTransaction(it->second) &&
          (oldest == files_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == files_.end()) return;
    const size_t before = files_.size();
    Detach(oldest);
    if (files_.size() == before) return;
  }
}

void vyioGroupConnection::KeepWhileIdle() {
  if (!Idle()) return;  // the opens hold the connection
  const bool keep = !files_.empty() && AnchorSound();
  if (!keep) DetachIdle(0);
  std::lock_guard lock(GroupsMutex());
  GroupState& state = Groups()[group_];
  if (state.connection.lock().get() != this) return;
  if (keep) {
    static quint64 idleStamps = 0;
    state.idle = shared_from_this();
    state.idleSince = ++idleStamps;
    DropOldIdleConnections();
  } else if (state.idle.get() == this) {
    state.idle.reset();  // the caller still holds the connection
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

// ---- a file replaced at its name

bool vyioGroupConnection::Replaced(const QString& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return false;
  if (it->second.awaitingName) return true;
  if (InTransaction(it->second)) return false;
  // The engine's own look: the inode of its descriptor against the name's.
  int moved = 0;
  return sqlite3_file_control(db_, SchemaName(it->second).constData(), SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
         moved != 0;
}

bool vyioGroupConnection::TakesPart(const QString& path) const {
  const auto it = files_.find(path);
  return it != files_.end() && !it->second.awaitingName && InTransaction(it->second);
}

vyioStatus::Status vyioGroupConnection::Reattach(const QString& path, std::shared_ptr<const vyioDictionary> dictionary) {
  const auto it = files_.find(path);
  if (it == files_.end()) return vyioStatus::FileNotOpen;
  Entry& entry = it->second;
  if (TakesPart(path)) return vyioStatus::TransactionActive;
  const QByteArray& schema = entry.attached.schema;
  sqlite3_finalize(entry.dataVersionQuery);
  entry.dataVersionQuery = nullptr;
  if (!entry.awaitingName) {
    if (vyiosql::Exec(db_, ("DETACH DATABASE " + schema).constData()) != SQLITE_OK) return vyioStatus::FileInUse;
    entry.awaitingName = true;
    entry.dataVersion = -1;  // never used idle while it awaits
  }
  const bool writer = entry.writers > 0;
  vyioStatus::Status status = vyioStatus::Success;
  if (!AttachAs(path, schema, writer, status)) return status;
  // The file attached must be of the kind checked: another may have been
  // put at the name since.
  if (Text(db_, "SELECT code FROM " + schema + ".vyio_file").compare(entry.attached.code, Qt::CaseInsensitive) != 0) {
    vyiosql::Exec(db_, ("DETACH DATABASE " + schema).constData());
    return vyioStatus::NotDataFile;
  }
  entry.awaitingName = false;
  if (dictionary != entry.attached.dictionary) {
    entry.attached.dictionary = std::move(dictionary);
    entry.shapeTexts.clear();
  }
  entry.writable = entry.writable || writer;
  entry.completeAt = 0;
  entry.idleStamp = {};
  entry.checkedStamp = {};
  entry.dataVersion = DataVersion(schema, entry.dataVersionQuery);
  if (!Identity(path, &entry.device, &entry.inode)) entry.dataVersion = -1;
  // A writer's file that joins the group's open transaction takes its
  // write lock at once, as at an open.
  return inTransaction_ && entry.writers > 0 ? LockForWriting(schema) : vyioStatus::Success;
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
      // A file awaiting its name is locked as it is attached again.
      if (entry.writers == 0 || entry.awaitingName) continue;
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
  KeepWhileIdle();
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
    if (connection && connection->Idle()) {
      // A transaction begins on the connection of its first open, anchored
      // in that open's folder, as if the idle one had not stayed.
      state.idle.reset();
      connection.reset();
    }
    if (!connection) {
      state.started = true;
      return vyioStatus::Success;
    }
  }
  // The transaction takes in the files now at the names of its files.
  vyioOpenFile::FollowNames(group);
  const auto status = connection->Begin();
  if (status != vyioStatus::Success) return status;
  std::lock_guard lock(GroupsMutex());
  GroupState& state = Groups()[group];
  state.started = true;
  state.pinned = std::move(connection);
  return vyioStatus::Success;
}

void vyioGroups::ForgetFile(const QString& path) {
  std::vector<std::shared_ptr<vyioGroupConnection>> connections;
  {
    std::lock_guard lock(GroupsMutex());
    for (auto& [group, state] : Groups())
      if (auto connection = state.connection.lock()) connections.push_back(std::move(connection));
  }
  const QString canonical = QFileInfo(path).canonicalFilePath();
  for (const auto& connection : connections) connection->Forget(canonical.isEmpty() ? path : canonical);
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
