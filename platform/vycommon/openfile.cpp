#include "vycommon/openfile.h"

#include "vycommon/datafile.h"

#include "vycommon/damage.h"
#include "vycommon/descriptor.h"
#include "vycommon/groupconnection.h"
#include "vycommon/guardedopen.h"
#include "vycommon/heldwait.h"
#include "vycommon/journals.h"
#include "vycommon/keyorder.h"
#include "vycommon/longstep.h"
#include "vycommon/paths.h"
#include "vycommon/plainnames.h"
#include "vycommon/sqlitecall.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "VYIO": the application id that marks a database as a data file.
constexpr int kApplicationId = 0x5659494F;
std::atomic<int> busyTimeoutMs{kVyioBusyWaitMs};

// ---- the file table

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<short, std::weak_ptr<vyioOpenFile>>& OpenFiles() {
  static std::map<short, std::weak_ptr<vyioOpenFile>> files;
  return files;
}

short RegisterFile(const std::shared_ptr<vyioOpenFile>& file) {
  std::lock_guard lock(TableMutex());
  auto& files = OpenFiles();
  short number = 1;
  for (const auto& [used, entry] : files) {
    if (used != number) break;
    ++number;
  }
  if (number <= 0) return 0;
  files[number] = file;
  return number;
}

void UnregisterFile(short number) {
  std::lock_guard lock(TableMutex());
  OpenFiles().erase(number);
}

int QueryInt(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  int value = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      value = sqlite3_column_int(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return value;
}

QString QueryText(sqlite3* db, const char* sql) {
  vyiosql::Statement statement(db, QByteArray(sql));
  if (!statement.Valid() || sqlite3_step(statement.Get()) != SQLITE_ROW) return QString();
  return vyiosql::ReadText(statement.Get(), 0);
}

// Status of an open that failed with an SQLite result code.
vyioStatus::Status OpenFailure(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return vyioStatus::NotDataFile;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY: return vyioStatus::WriteProtected;
    // Another program's read or write still held the file when the wait
    // ran out: busy, and free again once it is done.  (In use, 16, is an
    // exclusive open of the layer's own elsewhere, which lasts.)
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return vyioStatus::TransactionActive;
    case SQLITE_FULL: return vyioStatus::DiskFull;
    default: return vyioStatus::NotDataFile;
  }
}

// Builds a new data file of a declared kind under a temporary name and
// links it into place, so that no half-made file is ever seen under the
// real name.  Another process that made the file first wins.
vyioStatus::Status CreateFile(const QString& path, const vyioFileDecl& decl) {
  const QString temporary = path + QStringLiteral(".new-%1").arg(::getpid());
  const QByteArray temporaryName = temporary.toLocal8Bit();
  ::unlink(temporaryName.constData());
  // Made first as files are made, with what the umask leaves of 0666 (the
  // storage engine's own files are 0644 whatever the umask, which keeps a
  // group that shares the folder from writing them), and never through a
  // link; the engine's journals take the file's mode.
  vyDescriptor made = vyGuardedOpen::Open(temporaryName, O_WRONLY | O_CREAT | O_EXCL);
  if (!made.Valid()) return errno == ENOSPC ? vyioStatus::DiskFull : vyioStatus::WriteProtected;
  made.Reset();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temporaryName.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  vyioStatus::Status status = vyioStatus::Success;
  if (rc != SQLITE_OK) {
    status = OpenFailure(rc);
  } else {
    try {
      vyiosql::Exec(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId).toUtf8().constData());
      if (vyiosql::Exec(db, "BEGIN") != SQLITE_OK) vyiosql::Abort(db, SQLITE_ERROR, "creating a data file");
      vyioDictionary::Create(db, decl);
      rc = vyiosql::Exec(db, "COMMIT");
      if (rc != SQLITE_OK) status = vyiosql::StatusOf(rc);
    } catch (const x_abort_exception&) {
      // The connection keeps the storage engine's answer, which tells a
      // full disk from other failures.
      const vyioStatus::Status engine = vyiosql::StatusOf(sqlite3_errcode(db));
      status = engine == vyioStatus::Success ? vyioStatus::Failed : engine;
    }
  }
  sqlite3_close_v2(db);
  if (status == vyioStatus::Success) status = vyioPutInPlace(temporary, path);
  ::unlink(temporaryName.constData());
  return status;
}

}  // namespace

vyioStatus::Status vyioPutInPlace(const QString& temporary, const QString& path) {
  const QByteArray temporaryName = temporary.toLocal8Bit();
  const QByteArray finalName = path.toLocal8Bit();
  // Moved in place in one step, and only where nothing is: a hard link
  // would give the file a second name until the caller removed the
  // temporary's, which a program killed meanwhile leaves for good.
  if (::renameat2(AT_FDCWD, temporaryName.constData(), AT_FDCWD, finalName.constData(), RENAME_NOREPLACE) == 0 ||
      errno == EEXIST)
    return vyioStatus::Success;
  // A file system that cannot: linked in place, then its temporary name removed by the caller.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
    return errno == ENOSPC ? vyioStatus::DiskFull : vyioStatus::WriteProtected;
  if (::link(temporaryName.constData(), finalName.constData()) == 0 || errno == EEXIST) return vyioStatus::Success;
  // A file system without hard links: move the new file into place unless one is there by now.
  const bool linksUnsupported = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
  if (linksUnsupported &&
      (::access(finalName.constData(), F_OK) == 0 || ::rename(temporaryName.constData(), finalName.constData()) == 0))
    return vyioStatus::Success;
  return errno == ENOSPC ? vyioStatus::DiskFull : vyioStatus::WriteProtected;
}

int vyioSetBusyTimeout(int milliseconds) { return busyTimeoutMs.exchange(milliseconds < 0 ? 0 : milliseconds); }
int vyioBusyTimeout() { return busyTimeoutMs.load(); }

// ---- opening

std::shared_ptr<vyioOpenFile> vyioOpenFile::Open(const QString& requestedPath, const Options& options,
                                                 vyioStatus::Status& status) {
  const QString path = vyPath::ResolveExisting(QDir::cleanPath(QDir::fromNativeSeparators(requestedPath)));
  const QFileInfo info(path);
  // Only a plain file is opened at a name the file is opened through: a
  // link there is never followed (a user who may write the folder could
  // lead another's writes to a file of that user's own), and a pipe would
  // keep the open waiting for ever (plainnames.h).  Nor is a file opened
  // that a journal of another user's would be played back into.
  // vyioInTheWay says why.
  if (const auto obstacle = vyioPlainNames::Find(path)) {
    status = obstacle->link ? vyioStatus::WriteProtected : vyioStatus::NotPlainFile;
    return nullptr;
  }
  if (!vyioJournals::ForeignJournal(path).isEmpty()) {
    status = vyioStatus::WriteProtected;
    return nullptr;
  }
  // Only a writer tidies the folder: a reader leaves it as it finds it.
  if ((options.create || options.openMode != 1) && info.dir().exists()) vyioJournals::RemoveStaleTemporaries(path);
  if (!info.exists()) {
    if (!options.create) {
      status = info.dir().exists() ? vyioStatus::FileNotFound : vyioStatus::PathNotFound;
      return nullptr;
    }
    const QString code = options.expectedCode.isEmpty() ? vyioFileKinds::CodeOfPath(path) : options.expectedCode;
    const auto decl = vyioFileKinds::Find(code);
    if (!decl) {
      status = vyioStatus::FileNotFound;
      return nullptr;
    }
    if (!info.dir().exists() && !QDir().mkpath(info.dir().path())) {
      status = vyioStatus::WriteProtected;
      return nullptr;
    }
    status = CreateFile(path, *decl);
    if (status != vyioStatus::Success) return nullptr;
  } else if (!info.isFile()) {
    status = vyioStatus::NotDataFile;
    return nullptr;
  }

  std::shared_ptr<vyioOpenFile> file(new vyioOpenFile);
  // One name per file, so that every open of it in a group finds the same attachment.
  status = file->Configure(QFileInfo(path).canonicalFilePath(), options);
  if (status != vyioStatus::Success) {
    file->Close();
    return nullptr;
  }
  file->fileNum_ = RegisterFile(file);
  if (file->fileNum_ == 0) {
    status = vyioStatus::Failed;
    file->Close();
    return nullptr;
  }
  return file;
}

namespace {

// What an open learns of a file before it joins its group: the file's kind
// and dictionary.  The file is looked at through a connection of its own,
// which also brings the file up to date: tables and columns declared since
// it was made are added, and a file that an earlier build ran in WAL mode
// is switched to the rollback journal that a group's commit needs (WAL
// writes its log back into the file first, so nothing is lost).
struct Inspection {
  QString code;
  std::shared_ptr<vyioDictionary> dictionary = std::make_shared<vyioDictionary>();
};

// A private connection, closed when it goes away.
class PrivateConnection {
 public:
  PrivateConnection(const QString& path, bool readOnly) {
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    rc_ = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    sqlite3_extended_result_codes(db_, 0);
    vyioHeldWait::Install(db_);
  }
  ~PrivateConnection() { sqlite3_close_v2(db_); }
  PrivateConnection(const PrivateConnection&) = delete;
  PrivateConnection& operator=(const PrivateConnection&) = delete;
  sqlite3* Db() const { return db_; }
  int OpenResult() const { return rc_; }

 private:
  sqlite3* db_ = nullptr;
  int rc_ = SQLITE_OK;
};

vyioStatus::Status LeaveWal(sqlite3* db) {
  if (QueryText(db, "PRAGMA journal_mode").compare(u"wal", Qt::CaseInsensitive) != 0) return vyioStatus::Success;
  // Needs the file to itself: a process of the earlier build that still has
  // it open keeps it in WAL mode.
  const QString mode = QueryText(db, "PRAGMA journal_mode = TRUNCATE");
  return mode.compare(u"truncate", Qt::CaseInsensitive) == 0 ? vyioStatus::Success : vyioStatus::FileInUse;
}

vyioStatus::Status ExtendDictionary(sqlite3* db, const vyioFileDecl& decl) {
  int rc = vyiosql::Exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return OpenFailure(rc);
  try {
    vyioDictionary::Extend(db, decl);
    rc = vyiosql::Exec(db, "COMMIT");
  } catch (const x_abort_exception&) {
    rc = SQLITE_ERROR;
  }
  if (rc != SQLITE_OK) {
    vyiosql::Exec(db, "ROLLBACK");
    return vyioStatus::NotDataFile;
  }
  return vyioStatus::Success;
}

// A writer killed in its commit leaves a hot journal, which only a
// connection that may write can roll back: a reader that meets one has it
// rolled back, and then reads the file as the last commit left it.  False
// when the file cannot be written here.
bool RollBackHotJournal(const QString& path) {
  PrivateConnection writer(path, false);
  if (writer.OpenResult() != SQLITE_OK) return false;
  int rc = SQLITE_OK;
  (void)QueryInt(writer.Db(), "PRAGMA application_id", rc);
  return rc == SQLITE_OK;
}

// Reads a file's dictionary and checks it against itself and against the
// declaration of its kind, for readers as for writers; the event log hears
// what is wrong with a file that fails.
bool LoadDictionary(sqlite3* db, const std::optional<vyioFileDecl>& decl, vyioDictionary& dictionary,
                    const QString& path) {
  if (dictionary.Load(db) && (!decl || dictionary.Fits(*decl))) {
    if (decl) dictionary.NoteUnwrittenTables(db, *decl);
    return true;
  }
  if (!dictionary.Damage().isEmpty()) vyioDamage::Report(path, dictionary.Damage());
  return false;
}

vyioStatus::Status Inspect(const QString& path, const vyioOpenFile::Options& options, Inspection& found) {
  const bool readOnly = options.openMode == 1;
  PrivateConnection connection(path, readOnly);
  sqlite3* db = connection.Db();
  int rc = connection.OpenResult();
  if (rc != SQLITE_OK) return OpenFailure(rc);

  int applicationId = QueryInt(db, "PRAGMA application_id", rc);
  if (rc == SQLITE_READONLY && readOnly && RollBackHotJournal(path)) applicationId = QueryInt(db, "PRAGMA application_id", rc);
  if (rc != SQLITE_OK) return OpenFailure(rc);
  if (applicationId != kApplicationId) {
    // An empty file is no data file; a readable database of other content is
    // a file of another kind.
    if (QFileInfo(path).size() == 0) return vyioStatus::NotDataFile;
    QueryInt(db, "SELECT COUNT(*) FROM sqlite_schema", rc);
    return rc == SQLITE_OK ? vyioStatus::WrongFileKind : OpenFailure(rc);
  }
  if (!readOnly)
    if (const auto status = LeaveWal(db)) return status;

  std::optional<vyioFileDecl> decl;
  {
    const vyioReadUnit read(db);
    found.code = QueryText(db, "SELECT code FROM vyio_file");
    if (found.code.isEmpty()) return vyioStatus::NotDataFile;
    decl = vyioFileKinds::Find(found.code);
    if (!LoadDictionary(db, decl, *found.dictionary, path)) return vyioStatus::NotDataFile;
  }
  if (!readOnly && decl && found.dictionary->Lacks(*decl)) {
    std::optional<vyioLongStep> said;
    if (found.dictionary->IndexesRows(*decl))
      said.emplace(QStringLiteral("Building the indexes of %1 for this version (done once)")
                       .arg(QFileInfo(path).fileName()));
    if (const auto status = ExtendDictionary(db, *decl)) return status;
    if (!LoadDictionary(db, decl, *found.dictionary, path)) return vyioStatus::NotDataFile;
  }
  return vyioStatus::Success;
}

// The usual inspection, of a file not yet attached while the group's
// connection has no transaction open: the file is attached first and looked
// at through the group's connection, so that SQLite reads its schema once.
// A file kept attached after another connection changed it (`unclaimed`
// names it already) is looked at the same way.
// False, with nothing left attached, for anything out of the ordinary (no
// data file, a hot journal SQLite cannot roll back here, a file that stays
// in WAL mode, a damaged dictionary, one lacking declared tables that a
// writer extends): Inspect then deals with the file as ever.
bool InspectAttached(vyioGroupConnection& connection, const QString& path, const vyioOpenFile::Options& options,
                     Inspection& found, vyioGroupConnection::Unclaimed& unclaimed) {
  sqlite3* db = connection.Db();
  const bool writer = options.openMode != 1;
  if (connection.InTransaction() || !sqlite3_get_autocommit(db)) {
    if (!unclaimed.schema.isEmpty()) connection.DetachUnclaimed(unclaimed);
    unclaimed = {};
    return false;
  }
  if (unclaimed.schema.isEmpty() && connection.AttachUnclaimed(path, writer, &unclaimed) != vyioStatus::Success)
    return false;
  const QByteArray schema = unclaimed.schema;
  const bool sound = [&] {
    int rc = SQLITE_OK;
    if (QueryInt(db, ("PRAGMA " + schema + ".application_id").constData(), rc) != kApplicationId || rc != SQLITE_OK)
      return false;
    const vyioReadUnit read(db);
    found.code = QueryText(db, ("SELECT code FROM " + schema + ".vyio_file").constData());
    if (found.code.isEmpty()) return false;
    const auto decl = vyioFileKinds::Find(found.code);
    if (!found.dictionary->Load(db, vyiosql::Unquote(schema))) return false;
    if (!decl) return true;
    found.dictionary->NoteUnwrittenTables(db, *decl);
    return found.dictionary->Fits(*decl) && !(writer && found.dictionary->Lacks(*decl));
  }();
  if (sound) return true;
  connection.DetachUnclaimed(unclaimed);
  unclaimed = {};
  found = Inspection{};
  return false;
}

// Whether two dictionaries define the same tables, columns and indexes:
// statements made for one serve the other.
bool SameDefinitions(const vyioDictionary& one, const vyioDictionary& other) {
  const auto sameField = [](const vyioFieldInfo& a, const vyioFieldInfo& b) {
    return a.number == b.number && a.position == b.position && a.name == b.name && a.type == b.type &&
           a.length == b.length && a.decimals == b.decimals && a.real == b.real;
  };
  const auto sameIndex = [](const vyioIndexInfo& a, const vyioIndexInfo& b) {
    return a.number == b.number && a.positions == b.positions && a.unique == b.unique;
  };
  const auto sameTable = [&](const auto& a, const auto& b) {
    const vyioTableInfo& x = a.second;
    const vyioTableInfo& y = b.second;
    return a.first == b.first && x.name == y.name && x.sqlName == y.sqlName &&
           std::equal(x.fields.begin(), x.fields.end(), y.fields.begin(), y.fields.end(), sameField) &&
           std::equal(x.indexes.begin(), x.indexes.end(), y.indexes.begin(), y.indexes.end(), sameIndex);
  };
  return one.SchemaVersion() == other.SchemaVersion() &&
         std::equal(one.Tables().begin(), one.Tables().end(), other.Tables().begin(), other.Tables().end(), sameTable) &&
         std::equal(one.FileFields().begin(), one.FileFields().end(), other.FileFields().begin(),
                    other.FileFields().end(), sameField);
}

bool KindFits(const QString& code, const QString& path, const vyioOpenFile::Options& options) {
  const QString pathCode = vyioFileKinds::CodeOfPath(path);
  return (options.expectedCode.isEmpty() || options.expectedCode.compare(code, Qt::CaseInsensitive) == 0) &&
         (pathCode.isEmpty() || pathCode.compare(code, Qt::CaseInsensitive) == 0);
}

}  // namespace

vyioStatus::Status vyioOpenFile::Configure(const QString& path, const Options& options) {
  options_ = options;
  path_ = path;
  if (const auto status = Join(path, options)) return status;

  locks_ = std::make_unique<vyioLockFile>(path);
  if (!locks_->IsOpen()) return vyioStatus::WriteProtected;
  switch (locks_->LockShare(options.shareMode == 1)) {
    case vyioLockFile::Result::Taken: break;
    case vyioLockFile::Result::HeldByOther: return vyioStatus::FileInUse;
    case vyioLockFile::Result::Failed: return vyioStatus::WriteProtected;
  }
  return vyioStatus::Success;
}

// Attaches the file to its group's connection, or shares the attachment
// that another open of the group made.
vyioStatus::Status vyioOpenFile::Join(const QString& path, const Options& options) {
  vyioStatus::Status status = vyioStatus::Success;
  auto connection = vyioGroupConnection::Of(options.group, QFileInfo(path).path(), status);
  if (!connection) return status;
  vyioGroupConnection::Unclaimed unclaimed;  // or a changed file kept attached
  const vyioGroupConnection::Attached* attached = connection->Find(path, !ReadOnly(), &unclaimed);
  // A writer tidies what dead writers left: a reader leaves the folder as
  // it finds it.
  if (!ReadOnly()) vyioJournals::Tidy(path);
  Inspection found;
  if (attached) {
    found.code = attached->code;
  } else if (!InspectAttached(*connection, path, options, found, unclaimed) &&
             (status = Inspect(path, options, found)) != vyioStatus::Success) {
    return status;
  }
  if (!KindFits(found.code, path, options)) {
    if (!unclaimed.schema.isEmpty()) connection->DetachUnclaimed(unclaimed);
    return vyioStatus::WrongFileKind;
  }
  status = connection->Attach(path, found.code, found.dictionary, !ReadOnly(), &attached, &unclaimed);
  if (status != vyioStatus::Success) return status;
  connection_ = std::move(connection);
  schema_ = attached->schema;
  code_ = attached->code;
  dictionary_ = attached->dictionary;
  statements_ = connection_->TakeStatements(path);
  shaped_.clear();
  shapeTexts_ = connection_->ShapeTextsOf(path);
  return vyioStatus::Success;
}

vyioStatus::Status vyioOpenFile::FollowName() {
  if (!connection_) return vyioStatus::FileNotOpen;
  // A file that takes part in a transaction was looked at as the
  // transaction began on it, and stays till it ends (Replaced answers false).
  if (!connection_->Replaced(path_)) return vyioStatus::Success;
  // What an open of the name checks first.
  if (const auto obstacle = vyioPlainNames::Find(path_))
    return obstacle->link ? vyioStatus::WriteProtected : vyioStatus::NotPlainFile;
  if (!vyioJournals::ForeignJournal(path_).isEmpty()) return vyioStatus::WriteProtected;
  if (!QFileInfo::exists(path_)) return vyioStatus::FileNotFound;
  if (!ReadOnly()) vyioJournals::Tidy(path_);
  Inspection found;
  if (const auto status = Inspect(path_, options_, found)) return status;
  if (found.code.compare(code_, Qt::CaseInsensitive) != 0) return vyioStatus::WrongFileKind;
  const bool same = SameDefinitions(*found.dictionary, *dictionary_);
  const std::shared_ptr<const vyioDictionary> dictionary =
      same ? dictionary_ : std::shared_ptr<const vyioDictionary>(found.dictionary);
  if (const auto status = connection_->Reattach(path_, dictionary)) return status;
  if (!same) AdoptDictionary(dictionary);
  return vyioStatus::Success;
}

void vyioOpenFile::FollowNames(short group) {
  for (const auto& open : vyioFileTable::All())
    if (open->connection_ && open->Group() == group) (void)open->FollowName();
}

vyioOpenFile::~vyioOpenFile() { Close(); }

void vyioOpenFile::Close() {
  if (fileNum_ != 0) {
    UnregisterFile(fileNum_);
    fileNum_ = 0;
  }
  auto extensions = std::move(extensions_);
  for (auto& extension : extensions_) extension.reset();
  for (auto& extension : extensions) extension.reset();
  if (connection_) {
    // Writes made inside an open transaction stay with the group.
    shaped_.clear();
    connection_->Release(path_, !ReadOnly(), std::move(statements_), dictionary_, std::move(shapeTexts_));
    shapeTexts_.clear();
    statements_.clear();
    connection_.reset();
  }
  locks_.reset();  // closing the descriptor drops every lock of this open
}

sqlite3* vyioOpenFile::Db() const { return connection_ ? connection_->Db() : nullptr; }

bool vyioOpenFile::InTransaction() const { return connection_ && connection_->InTransaction(); }

quint64 vyioOpenFile::WriteSerial() const { return writeSerial_ + (connection_ ? connection_->Rollbacks() : 0); }

sqlite3_stmt* vyioOpenFile::Prepare(const QByteArray& sql) {
  if (!connection_) throw x_abort_exception(QStringLiteral("The data file is closed."), X_ABORT_STORAGE);
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(Db(), sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    vyiosql::Abort(Db(), rc, "preparing a query", path_);
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

// ---- positions

quint64 vyioOpenFile::NextStamp() {
  static std::atomic<quint64> stamps{0};
  return ++stamps;
}

quint64 vyioOpenFile::SetCurrent(short table, qint64 row) {
  const quint64 stamp = NextStamp();
  if (table < 0) return stamp;
  if (static_cast<size_t>(table) >= current_.size()) current_.resize(static_cast<size_t>(table) + 1);
  current_[static_cast<size_t>(table)] = Position{row, stamp};
  return stamp;
}

vyioOpenFile::Position vyioOpenFile::Current(short table) const {
  return table >= 0 && static_cast<size_t>(table) < current_.size() ? current_[static_cast<size_t>(table)]
                                                                      : Position{};
}

void vyioOpenFile::RequestPosition(short table, qint64 row) {
  const quint64 stamp = SetCurrent(table, row);
  requested_[table] = Position{row, stamp};
}

vyioOpenFile::Position vyioOpenFile::Requested(short table) const {
  auto it = requested_.find(table);
  return it == requested_.end() ? Position{} : it->second;
}

// ---- run-time changes of the dictionary

void vyioOpenFile::IndexNumberOrders(short table) {
  if (!dictionary_ || !dictionary_->Unwritten(table) || !numberOrdersIndexed_.insert(table).second) return;
  const auto decl = vyioFileKinds::Find(code_);
  if (!decl) return;
  for (const auto& declared : decl->tables) {
    if (declared.number != table) continue;
    for (const auto& index : declared.indexes)
      if (!index.numberTexts.isEmpty())
        (void)vyiosql::Exec(Db(), vyioKeyOrder::NumberIndexSql(schema_ + '.', declared.name, index.number,
                                                               index.columns, index.numberTexts)
                                      .constData());
  }
}

vyioStatus::Status vyioOpenFile::ReloadDictionary() {
  if (!connection_) return vyioStatus::FileNotOpen;
  auto fresh = std::make_shared<vyioDictionary>();
  if (!fresh->Load(Db(), vyiosql::Unquote(schema_))) return vyioStatus::NotDataFile;
  AdoptDictionary(std::move(fresh));
  return vyioStatus::Success;
}

void vyioOpenFile::AdoptDictionary(std::shared_ptr<const vyioDictionary> dictionary) {
  if (!connection_) return;
  connection_->ReplaceDictionary(path_, dictionary);
  const bool inTransaction = InTransaction();
  for (const auto& open : vyioFileTable::All()) {
    if (open->connection_ != connection_ || open->path_ != path_) continue;
    open->retired_.push_back(std::move(open->dictionary_));
    open->dictionary_ = dictionary;
    open->shaped_.clear();
    open->shapeTexts_.clear();
    open->extensions_[kRecordBuffers].reset();
    open->changedInTransaction_ = open->changedInTransaction_ || inTransaction;
  }
}

void vyioOpenFile::ReloadAfterRollback(short group) {
  for (const auto& open : vyioFileTable::All()) {
    if (!open->connection_ || open->Group() != group || !open->changedInTransaction_) continue;
    open->changedInTransaction_ = false;
    (void)open->ReloadDictionary();
  }
}

// ---- the file table

std::vector<std::shared_ptr<vyioOpenFile>> vyioFileTable::All() {
  std::vector<std::shared_ptr<vyioOpenFile>> all;
  std::lock_guard lock(TableMutex());
  for (const auto& [number, entry] : OpenFiles())
    if (auto open = entry.lock()) all.push_back(std::move(open));
  return all;
}

std::shared_ptr<vyioOpenFile> vyioFileTable::Find(short fileNum) {
  std::lock_guard lock(TableMutex());
  auto it = OpenFiles().find(fileNum);
  return it == OpenFiles().end() ? nullptr : it->second.lock();
}

// ---- read and write units

vyioReadUnit::vyioReadUnit(sqlite3* db, bool wanted) : db_(db) {
  begun_ = wanted && db && sqlite3_get_autocommit(db) && vyiosql::Exec(db, "BEGIN") == SQLITE_OK;
}

vyioReadUnit::~vyioReadUnit() {
  if (begun_ && vyiosql::Exec(db_, "COMMIT") != SQLITE_OK) vyiosql::Exec(db_, "ROLLBACK");
}

vyioWriteUnit::vyioWriteUnit(vyioOpenFile& file) : file_(file) {
  if (!file.IsOpen()) {
    start_ = vyioStatus::FileNotOpen;
    return;
  }
  if (file.ReadOnly()) {
    start_ = vyioStatus::ReadOnly;
    return;
  }
  // The unit's writes go into the file at the file's name.
  if ((start_ = file.FollowName()) != vyioStatus::Success) return;
  sqlite3* db = file.Db();
  savepoint_ = !sqlite3_get_autocommit(db);
  const int rc = vyiosql::Exec(db, savepoint_ ? "SAVEPOINT vyio_unit" : "BEGIN");
  if (rc != SQLITE_OK) {
    if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(db, rc, "starting a write", file.Path());
    start_ = vyiosql::StatusOf(rc);
    return;
  }
  open_ = true;
  if (savepoint_) return;
  // The unit's own transaction locks only its own file of the group.
  try {
    start_ = file.Connection().LockForWriting(file.Schema());
  } catch (const x_abort_exception&) {
    vyiosql::Exec(db, "ROLLBACK");
    open_ = false;
    throw;
  }
  if (start_ != vyioStatus::Success) {
    vyiosql::Exec(db, "ROLLBACK");
    open_ = false;
  }
}

vyioWriteUnit::~vyioWriteUnit() {
  if (!open_ || !file_.IsOpen()) return;
  if (savepoint_) {
    vyiosql::Exec(file_.Db(), "ROLLBACK TO vyio_unit");
    vyiosql::Exec(file_.Db(), "RELEASE vyio_unit");
  } else {
    vyiosql::Exec(file_.Db(), "ROLLBACK");
  }
  file_.NoteWrite();
}

vyioStatus::Status vyioWriteUnit::Commit() {
  if (!open_) return start_;
  const int rc = vyiosql::Exec(file_.Db(), savepoint_ ? "RELEASE vyio_unit" : "COMMIT");
  if (rc != SQLITE_OK) return vyiosql::StatusOf(rc);  // the destructor rolls back
  open_ = false;
  return vyioStatus::Success;
}
