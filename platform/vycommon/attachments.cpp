/*
 * Reads and writes the notes and file links of one record, kept in SQLite tables keyed by table
 * number and row. A vyioRecordRef pins the record and holds its lock. Fetch checks the record,
 * locks it if asked, and queries unless a fresh hint already says there is nothing. Write checks
 * the texts first, then locks, stores, and reports the change to the open file. vyioAttachments
 * runs both halves, writing them in one unit.
 */
#include "vycommon/attachments.h"

#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/sqlitecall.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <vector>

// ---- what reads told of records' notes and links

std::atomic<quint64>& vyioAttachmentHints::ProcessWrites() {
  // A local static is built on first use, so it is ready even for callers that run during static
  // initialization.
  static std::atomic<quint64> writes{0};
  return writes;
}

namespace {

struct WantedTables {
  std::mutex mutex;
  std::vector<std::pair<QString, short>> tables;

  static WantedTables& Get() {
    static WantedTables wanted;
    return wanted;
  }
  // The caller must hold the mutex; this only searches.
  bool Holds(const QString& code, short table) const {
    return std::find(tables.begin(), tables.end(), std::pair(code, table)) != tables.end();
  }
};

}  // namespace

void vyioAttachmentHints::Want(const QString& code, short table) {
  auto& wanted = WantedTables::Get();
  const std::lock_guard lock(wanted.mutex);
  // Tables are kept once each, so fetching repeatedly does not grow the list.
  if (!wanted.Holds(code, table)) wanted.tables.emplace_back(code, table);
}

bool vyioAttachmentHints::Wanted(const QString& code, short table) {
  auto& wanted = WantedTables::Get();
  const std::lock_guard lock(wanted.mutex);
  return wanted.Holds(code, table);
}

// ---- the record

vyioRecordRef::vyioRecordRef(const vyioCursor& cursor)
    : file_(cursor.File().OpenFile()), table_(cursor.TableID()), row_(cursor.CurrentRow()) {}

vyioRecordRef::vyioRecordRef(const vyioDataFile& file, short table) : file_(file.OpenFile()), table_(table) {
  // With no open file the row stays 0, which stands for no record.
  if (file_ && file_->IsOpen()) row_ = file_->Current(table).row;
}

vyioRecordRef::~vyioRecordRef() { Unlock(); }

// The order matters: the dictionary is asked only once the file is known to be open. Success is 0,
// so callers can write "if (status) return status".
vyioStatus::Status vyioRecordRef::Usable() const {
  if (!file_ || !file_->IsOpen()) return vyioStatus::FileNotOpen;
  if (!file_->Dictionary().Table(table_)) return vyioStatus::Failed;
  if (row_ == 0) return vyioStatus::NoCurrentRecord;
  return vyioStatus::Success;
}

// Locking twice through the same object takes the lock once; it is not counted, so a single Unlock
// ends it.
vyioStatus::Status vyioRecordRef::Lock() {
  if (const auto status = Usable()) return status;
  if (locked_) return vyioStatus::Success;
  switch (file_->Locks().Acquire(vyioLockFile::RecordOffset(table_, row_))) {
    case vyioLockFile::Result::Taken: locked_ = true; return vyioStatus::Success;
    case vyioLockFile::Result::HeldByOther: return vyioStatus::RecordLocked;
    case vyioLockFile::Result::Failed: break;
  }
  return vyioStatus::Failed;
}

// A closed file is not asked to release anything, but the flag is cleared all the same, so a
// second call does nothing.
void vyioRecordRef::Unlock() {
  if (locked_ && file_ && file_->IsOpen()) file_->Locks().Release(vyioLockFile::RecordOffset(table_, row_));
  locked_ = false;
}

// Call it only after Usable has succeeded: neither the file nor the table entry is tested for null
// here.
bool vyioRecordRef::RecordExists() const {
  const vyioTableInfo* table = file_->Dictionary().Table(table_);
  sqlite3_stmt* stmt = file_->Prepare("SELECT 1 FROM " + file_->Qualified(table->sqlName) + " WHERE \"_vyrow\" = ?");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int64(stmt, 1, row_);
  const int rc = sqlite3_step(stmt);
  // A failed read must not pass for a missing record, so anything but a row or a clean end goes to
  // the abort.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) vyiosql::Abort(file_->Db(), rc, "looking for a record", file_->Path());
  return rc == SQLITE_ROW;
}

namespace {

// Checks and locks a record for a write of its notes or links; the lock is
// given back afterwards when the caller did not hold it.
class AttachmentWrite {
 public:
  explicit AttachmentWrite(vyioRecordRef& record) : record_(record), heldBefore_(record.Locked()) {}
  ~AttachmentWrite() { record_.Unlock(); }  // a write ends the lock of a fetch with lock, too
  AttachmentWrite(const AttachmentWrite&) = delete;
  AttachmentWrite& operator=(const AttachmentWrite&) = delete;

  // Looks for the row only after the lock is held, so that it cannot be removed in between by a
  // user who takes the same lock first. A record deleted since it was read gives NotFound rather
  // than notes without an owner.
  vyioStatus::Status Start() {
    if (const auto status = record_.Usable()) return status;
    if (record_.File()->ReadOnly()) return vyioStatus::ReadOnly;
    if (!heldBefore_)
      if (const auto status = record_.Lock()) return status;
    return record_.RecordExists() ? vyioStatus::Success : vyioStatus::NotFound;
  }

 private:
  vyioRecordRef& record_;
  bool heldBefore_;
};

// Splits failures in two: hard ones abort, the others come back as a status the caller can act on.
vyioStatus::Status Step(vyioOpenFile& file, sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return vyioStatus::Success;
  if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(file.Db(), rc, "writing attachments", file.Path());
  return vyiosql::StatusOf(rc);
}

}  // namespace

// ---- notes

vyioNotes::vyioNotes(const vyioCursor& cursor) : record_(std::make_unique<vyioRecordRef>(cursor)) {}
vyioNotes::vyioNotes(const vyioDataFile& file, short table)
    : record_(std::make_unique<vyioRecordRef>(file, table)) {}
vyioNotes::vyioNotes() = default;

// With lock, the hints are passed over and the file is asked, since the texts are about to be
// edited and a hint may miss what another user just wrote.
vyioStatus::Status vyioNotes::Fetch(bool lock) {
  if (!record_) return vyioStatus::Failed;
  if (const auto status = record_->Usable()) return status;
  if (lock)
    if (const auto status = record_->Lock()) return status;
  auto& file = *record_->File();
  // Noted before the hints are looked at, so that even a first fetch, which finds no hint, makes
  // later reads of this table carry them.
  vyioAttachmentHints::Want(file.Code(), record_->Table());
  // A record remembered with links only holds 2; 2 & 1 is 0, so its notes are answered as none
  // without a query.
  if (!lock && file.AttachmentHints().SurelyWithout(vyioAttachmentHints::kNotes, record_->Table(), record_->Row(),
                                                    file.WriteSerial())) {
    text_.clear();
    return vyioStatus::NotFound;
  }
  sqlite3_stmt* stmt = file.Prepare("SELECT text FROM " + file.Qualified("vyio_notes") + " WHERE tnum = ? AND rowref = ?");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int(stmt, 1, record_->Table());
  sqlite3_bind_int64(stmt, 2, record_->Row());
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    text_ = vyiosql::ReadText(stmt, 0);
    return vyioStatus::Success;
  }
  if (rc != SQLITE_DONE) vyiosql::Abort(file.Db(), rc, "reading notes", file.Path());
  text_.clear();
  // A locked record without notes is a success with empty text, ready to be filled in and written.
  return lock ? vyioStatus::Success : vyioStatus::NotFound;
}

vyioStatus::Status vyioNotes::Store() {
  auto& file = *record_->File();
  const QByteArray notes = file.Qualified("vyio_notes");
  // Empty text deletes the row, so a later Fetch finds none. Both statements take table and row as
  // their first two parameters; only the insert has a third.
  sqlite3_stmt* stmt = file.Prepare(text_.isEmpty() ? "DELETE FROM " + notes + " WHERE tnum = ? AND rowref = ?"
                                                    : "INSERT OR REPLACE INTO " + notes +
                                                          "(tnum, rowref, text) VALUES(?, ?, ?)");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int(stmt, 1, record_->Table());
  sqlite3_bind_int64(stmt, 2, record_->Row());
  if (!text_.isEmpty()) vyiosql::BindText(stmt, 3, text_);
  return Step(file, stmt);
}

// A single statement changes the file here, so no write unit is needed, unlike for links.
vyioStatus::Status vyioNotes::Write() {
  if (!record_ || !vyiosql::Storable(text_)) return vyioStatus::Failed;
  AttachmentWrite write(*record_);
  if (const auto status = write.Start()) return status;
  const auto status = Store();
  if (status == vyioStatus::Success) record_->File()->NoteWrite();
  return status;
}

// ---- file links

vyioFileLinks::vyioFileLinks(const vyioCursor& cursor) : record_(std::make_unique<vyioRecordRef>(cursor)) {}
vyioFileLinks::vyioFileLinks(const vyioDataFile& file, short table)
    : record_(std::make_unique<vyioRecordRef>(file, table)) {}
vyioFileLinks::vyioFileLinks() = default;

QString vyioFileLinks::LinkName(short index) const {
  // With 3 links, index 1 reads element 0 and index 3 element 2; 0 and 4 give empty text.
  return index >= 1 && index <= NumLinks() ? links_[static_cast<size_t>(index - 1)].link : QString();
}

QString vyioFileLinks::LinkExtraData(short index) const {
  return index >= 1 && index <= NumLinks() ? links_[static_cast<size_t>(index - 1)].extra : QString();
}

vyioStatus::Status vyioFileLinks::Append(const QString& link, const QString& extra) {
  // 32767 is the largest short, and NumLinks answers a short, so a longer list would give a wrong
  // count.
  if (links_.size() >= 32767) return vyioStatus::Failed;
  links_.push_back(_vyioFileLink{link, extra});
  return vyioStatus::Success;
}

vyioStatus::Status vyioFileLinks::Fetch(bool lock) {
  if (!record_) return vyioStatus::Failed;
  if (const auto status = record_->Usable()) return status;
  if (lock)
    if (const auto status = record_->Lock()) return status;
  auto& file = *record_->File();
  vyioAttachmentHints::Want(file.Code(), record_->Table());
  if (!lock && file.AttachmentHints().SurelyWithout(vyioAttachmentHints::kLinks, record_->Table(), record_->Row(),
                                                    file.WriteSerial())) {
    links_.clear();
    return vyioStatus::NotFound;
  }
  sqlite3_stmt* stmt = file.Prepare("SELECT link, extra FROM " + file.Qualified("vyio_links") +
                                    " WHERE tnum = ? AND rowref = ? ORDER BY seq");
  vyiosql::ResetOnExit reset(stmt);
  sqlite3_bind_int(stmt, 1, record_->Table());
  sqlite3_bind_int64(stmt, 2, record_->Row());
  // Cleared before reading, so links from an earlier fetch or Append do not mix with those of the
  // file.
  links_.clear();
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) vyiosql::Abort(file.Db(), rc, "reading file links", file.Path());
    links_.push_back(_vyioFileLink{vyiosql::ReadText(stmt, 0), vyiosql::ReadText(stmt, 1)});
  }
  return links_.empty() && !lock ? vyioStatus::NotFound : vyioStatus::Success;
}

// One text that cannot be stored refuses the whole list. This runs before Store, whose first step
// deletes the old links.
bool vyioFileLinks::Storable() const {
  return std::all_of(links_.begin(), links_.end(), [](const _vyioFileLink& link) {
    return vyiosql::Storable(link.link) && vyiosql::Storable(link.extra);
  });
}

// Replaces the whole set: the old links are deleted, then the list is inserted. Run it inside a
// write unit, because a failure between the two steps would otherwise leave the record with part
// of its links or none.
vyioStatus::Status vyioFileLinks::Store() {
  auto& file = *record_->File();
  sqlite3_stmt* clear = file.Prepare("DELETE FROM " + file.Qualified("vyio_links") + " WHERE tnum = ? AND rowref = ?");
  {
    vyiosql::ResetOnExit reset(clear);
    sqlite3_bind_int(clear, 1, record_->Table());
    sqlite3_bind_int64(clear, 2, record_->Row());
    if (const auto status = Step(file, clear)) return status;
  }
  sqlite3_stmt* add = file.Prepare("INSERT INTO " + file.Qualified("vyio_links") +
                                     "(tnum, rowref, seq, link, extra) VALUES(?, ?, ?, ?, ?)");
  // Numbers the links 1, 2, 3 in list order; Fetch sorts by this number, so the order survives.
  int seq = 1;
  for (const auto& link : links_) {
    // The guard sits inside the loop because the same statement runs again for each link, and
    // SQLite wants it reset before new values are bound.
    vyiosql::ResetOnExit reset(add);
    sqlite3_bind_int(add, 1, record_->Table());
    sqlite3_bind_int64(add, 2, record_->Row());
    sqlite3_bind_int(add, 3, seq++);
    vyiosql::BindText(add, 4, link.link);
    vyiosql::BindText(add, 5, link.extra);
    if (const auto status = Step(file, add)) return status;
  }
  return vyioStatus::Success;
}

vyioStatus::Status vyioFileLinks::Write() {
  if (!record_ || !Storable()) return vyioStatus::Failed;
  AttachmentWrite write(*record_);
  if (const auto status = write.Start()) return status;
  // Declared after the lock guard and so destroyed before it: the unit is over by the time the
  // lock is released, on early returns too.
  vyioWriteUnit unit(*record_->File());
  if (const auto status = unit.StartStatus()) return status;
  if (const auto status = Store()) return status;
  const auto status = unit.Commit();
  if (status == vyioStatus::Success) record_->File()->NoteWrite();
  return status;
}

// ---- attachments

vyioAttachments::vyioAttachments(short, short) {}
// Each half makes its own record reference from the same cursor, so each keeps track of its own
// lock.
vyioAttachments::vyioAttachments(const vyioCursor& cursor) : notes_(cursor), links_(cursor) {}
vyioAttachments::vyioAttachments(const vyioDataFile& file, short table) : notes_(file, table), links_(file, table) {}

// NotFound from one half does not stop the other: no notes but one link is a success. Any other
// failure is returned at once, and a lock already taken for the notes then stays until a write or
// the end of the object.
vyioStatus::Status vyioAttachments::Fetch(bool lock) {
  const auto notes = notes_.Fetch(lock);
  if (notes != vyioStatus::Success && notes != vyioStatus::NotFound) return notes;
  const auto links = links_.Fetch(lock);
  if (links != vyioStatus::Success && links != vyioStatus::NotFound) return links;
  if (lock) return vyioStatus::Success;
  return notes == vyioStatus::Success || links == vyioStatus::Success ? vyioStatus::Success : vyioStatus::NotFound;
}

vyioStatus::Status vyioAttachments::Write() {
  // The constructors give both halves a record or neither, so testing the one of the notes covers
  // the links.
  if (!notes_.record_ || !vyiosql::Storable(notes_.text_) || !links_.Storable()) return vyioStatus::Failed;
  AttachmentWrite write(*notes_.record_);
  if (const auto status = write.Start()) return status;
  // One unit spans both stores, so notes are not committed when storing the links fails.
  vyioWriteUnit unit(*notes_.record_->File());
  if (const auto status = unit.StartStatus()) return status;
  if (const auto status = notes_.Store()) return status;
  if (const auto status = links_.Store()) return status;
  const auto status = unit.Commit();
  if (status == vyioStatus::Success) notes_.record_->File()->NoteWrite();
  // The guard above releases only the lock held through the notes; this ends the one that
  // Fetch(true) took through the links.
  links_.record_->Unlock();
  return status;
}

QString vyioAttachments::FilePath() const {
  return notes_.record_ && notes_.record_->File() ? notes_.record_->File()->Path() : QString();
}
