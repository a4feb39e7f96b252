#include "vycommon/openfile.h"

#include "vycommon/datafile.h"

#include "vycommon/paths.h"
#include "vycommon/sqlitecall.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// "VYIO": the application id that marks a database as a data file.
constexpr int kApplicationId = 0x5659494F;
std::atomic<int> busyTimeoutMs{5000};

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
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return vyioStatus::FileInUse;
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
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temporaryName.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
      status = vyioStatus::Failed;
    }
  }
  sqlite3_close_v2(db);
  if (status == vyioStatus::Success) {
    const QByteArray finalName = path.toLocal8Bit();
    if (::link(temporaryName.constData(), finalName.constData()) != 0 && errno != EEXIST) {
      // A file system without hard links: move the new file into place unless one is there by now.
      const bool linksUnsupported = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
      if (!linksUnsupported || (::access(finalName.constData(), F_OK) != 0 &&
                                ::rename(temporaryName.constData(), finalName.constData()) != 0))
        status = errno == ENOSPC ? vyioStatus::DiskFull : vyioStatus::WriteProtected;
    }
  }
  ::unlink(temporaryName.constData());
  return status;
}

}  // namespace

void vyioSetBusyTimeout(int milliseconds) { busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds; }

// ---- opening

std::shared_ptr<vyioOpenFile> vyioOpenFile::Open(const QString& requestedPath, const Options& options,
                                                 vyioStatus::Status& status) {
  const QString path = vyPath::ResolveExisting(QDir::cleanPath(QDir::fromNativeSeparators(requestedPath)));
  const QFileInfo info(path);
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
  status = file->Configure(path, options);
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

vyioStatus::Status vyioOpenFile::Configure(const QString& path, const Options& options) {
  options_ = options;
  path_ = path;
  const int flags = (options.openMode == 1 ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.toLocal8Bit().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) return OpenFailure(rc);
  sqlite3_extended_result_codes(db_, 0);
  sqlite3_busy_timeout(db_, busyTimeoutMs.load());

  const int applicationId = QueryInt(db_, "PRAGMA application_id", rc);
  if (rc != SQLITE_OK) return OpenFailure(rc);
  if (applicationId != kApplicationId) {
    // An empty file is no data file; a readable database of other content is
    // a file of another kind.
    if (QFileInfo(path).size() == 0) return vyioStatus::NotDataFile;
    QueryInt(db_, "SELECT COUNT(*) FROM sqlite_schema", rc);
    return rc == SQLITE_OK ? vyioStatus::WrongFileKind : OpenFailure(rc);
  }
  if (options.openMode != 1) {
    rc = vyiosql::Exec(db_, "PRAGMA journal_mode = WAL");
    if (rc != SQLITE_OK) return OpenFailure(rc);
  }
  vyiosql::Exec(db_, "PRAGMA synchronous = FULL");

  code_ = QueryText(db_, "SELECT code FROM vyio_file");
  if (code_.isEmpty()) return vyioStatus::NotDataFile;
  const QString pathCode = vyioFileKinds::CodeOfPath(path);
  if ((!options.expectedCode.isEmpty() && options.expectedCode.compare(code_, Qt::CaseInsensitive) != 0) ||
      (!pathCode.isEmpty() && pathCode.compare(code_, Qt::CaseInsensitive) != 0))
    return vyioStatus::WrongFileKind;

  if (!dictionary_.Load(db_)) return vyioStatus::NotDataFile;
  const auto decl = vyioFileKinds::Find(code_);
  if (options.openMode != 1 && decl && dictionary_.Lacks(*decl)) {
    // Tables or columns declared since the file was made are added now.
    rc = vyiosql::Exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return OpenFailure(rc);
    try {
      vyioDictionary::Extend(db_, *decl);
      rc = vyiosql::Exec(db_, "COMMIT");
    } catch (const x_abort_exception&) {
      rc = SQLITE_ERROR;
    }
    if (rc != SQLITE_OK) {
      vyiosql::Exec(db_, "ROLLBACK");
      return vyioStatus::NotDataFile;
    }
    if (!dictionary_.Load(db_)) return vyioStatus::NotDataFile;
  }

  locks_ = std::make_unique<vyioLockFile>(path);
  if (!locks_->IsOpen()) return vyioStatus::WriteProtected;
  switch (locks_->LockShare(options.shareMode == 1)) {
    case vyioLockFile::Result::Taken: break;
    case vyioLockFile::Result::HeldByOther: return vyioStatus::FileInUse;
    case vyioLockFile::Result::Failed: return vyioStatus::WriteProtected;
  }
  return vyioStatus::Success;
}

vyioOpenFile::~vyioOpenFile() { Close(); }

void vyioOpenFile::Close() {
  if (fileNum_ != 0) {
    UnregisterFile(fileNum_);
    fileNum_ = 0;
  }
  auto extensions = std::move(extensions_);
  extensions_.clear();
  extensions.clear();
  if (db_) {
    if (inTransaction_) vyiosql::Exec(db_, "ROLLBACK");
    inTransaction_ = false;
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  locks_.reset();  // closing the descriptor drops every lock of this open
}

sqlite3_stmt* vyioOpenFile::Prepare(const QByteArray& sql) {
  if (!db_) throw x_abort_exception(QStringLiteral("The data file is closed."), X_ABORT_STORAGE);
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    vyiosql::Abort(db_, rc, "preparing a query");
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

// ---- transactions

vyioStatus::Status vyioOpenFile::Begin() {
  if (!db_) return vyioStatus::FileNotOpen;
  if (inTransaction_) return vyioStatus::TransactionActive;
  if (ReadOnly()) return vyioStatus::ReadOnly;
  const int rc = vyiosql::Exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(db_, rc, "starting a transaction");
    return vyiosql::StatusOf(rc);
  }
  inTransaction_ = true;
  return vyioStatus::Success;
}

vyioStatus::Status vyioOpenFile::Commit() {
  if (!db_) return vyioStatus::FileNotOpen;
  if (!inTransaction_) return vyioStatus::NoTransaction;
  const int rc = vyiosql::Exec(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    // The changes could not be made lasting: undo them, so that nothing is half-written.
    vyiosql::Exec(db_, "ROLLBACK");
    inTransaction_ = false;
    NoteWrite();
    if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(db_, rc, "committing a transaction");
    return vyiosql::StatusOf(rc);
  }
  inTransaction_ = false;
  return vyioStatus::Success;
}

vyioStatus::Status vyioOpenFile::Rollback() {
  if (!db_) return vyioStatus::FileNotOpen;
  if (!inTransaction_) return vyioStatus::NoTransaction;
  vyiosql::Exec(db_, "ROLLBACK");
  inTransaction_ = false;
  NoteWrite();
  return vyioStatus::Success;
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

// ---- the file table

std::shared_ptr<vyioOpenFile> vyioFileTable::Find(short fileNum) {
  std::lock_guard lock(TableMutex());
  auto it = OpenFiles().find(fileNum);
  return it == OpenFiles().end() ? nullptr : it->second.lock();
}

std::vector<std::shared_ptr<vyioOpenFile>> vyioFileTable::InGroup(short group) {
  std::lock_guard lock(TableMutex());
  std::vector<std::shared_ptr<vyioOpenFile>> files;
  for (const auto& [number, entry] : OpenFiles())
    if (auto file = entry.lock(); file && file->Group() == group) files.push_back(std::move(file));
  return files;
}

// ---- write units

vyioWriteUnit::vyioWriteUnit(vyioOpenFile& file) : file_(file) {
  if (!file.IsOpen()) {
    start_ = vyioStatus::FileNotOpen;
    return;
  }
  if (file.ReadOnly()) {
    start_ = vyioStatus::ReadOnly;
    return;
  }
  savepoint_ = file.InTransaction();
  const int rc = vyiosql::Exec(file.Db(), savepoint_ ? "SAVEPOINT vyio_unit" : "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(file.Db(), rc, "starting a write");
    start_ = vyiosql::StatusOf(rc);
    return;
  }
  open_ = true;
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
