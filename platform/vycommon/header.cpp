/*
 * Loads and stores the columns of one header, kept in vyio_headers as a row per column under the
 * header's number and the column's id in upper case. Get and Update first check that the file is
 * open, then work through Columns() with one prepared statement. Both share a lock taken through
 * the file's Locks(), and locked_ records whether this object holds it.
 */
#include "vycommon/header.h"

#include "vycommon/openfile.h"
#include "vycommon/sqlitecall.h"

#include <sqlite3.h>

vyioHeader::vyioHeader(const vyioDataFile& file, short number) : vyioDataTable(file, number) {}

vyioHeader::~vyioHeader() { Unlock(); }

vyioStatus::Status vyioHeader::Usable() const {
  const auto& file = File().OpenFile();
  return file && file->IsOpen() ? vyioStatus::Success : vyioStatus::FileNotOpen;
}

// Needs an open file, so callers ask Usable first. Locks don't nest: a second call acquires
// nothing, and one Unlock releases.
vyioStatus::Status vyioHeader::TakeLock() {
  if (locked_) return vyioStatus::Success;
  switch (File().OpenFile()->Locks().Acquire(vyioLockFile::HeaderOffset(Number()))) {
    case vyioLockFile::Result::Taken: locked_ = true; return vyioStatus::Success;
    case vyioLockFile::Result::HeldByOther: return vyioStatus::RecordLocked;
    case vyioLockFile::Result::Failed: break;
  }
  return vyioStatus::Failed;
}

void vyioHeader::Unlock() {
  const auto& file = File().OpenFile();
  // With the file already closed, only the flag is cleared.
  if (locked_ && file && file->IsOpen()) file->Locks().Release(vyioLockFile::HeaderOffset(Number()));
  locked_ = false;
}

// A lock taken here outlasts the call, even when reading fails.
vyioStatus::Status vyioHeader::Get(bool lock) {
  if (const auto status = Usable()) return status;
  if (lock)
    if (const auto status = TakeLock()) return status;
  auto& file = *File().OpenFile();
  sqlite3_stmt* stmt = file.Prepare("SELECT value FROM " + file.Qualified("vyio_headers") + " WHERE hnum = ? AND colid = ?");
  for (const auto& [id, value] : Columns()) {
    vyiosql::ResetOnExit reset(stmt);
    sqlite3_bind_int(stmt, 1, Number());
    vyiosql::BindText(stmt, 2, id.toUpper());
    const int rc = sqlite3_step(stmt);
    vyioValue stored;
    if (rc == SQLITE_ROW)
      (void)vyiosql::Read(stmt, 0, stored);
    else if (rc != SQLITE_DONE)
      vyiosql::Abort(file.Db(), rc, "reading a header", file.Path());
    // A column without a row loads a default vyioValue, replacing what it held before.
    value->Load(stored);
  }
  return vyioStatus::Success;
}

vyioStatus::Status vyioHeader::Update() {
  if (const auto status = Usable()) return status;
  auto& file = *File().OpenFile();
  if (file.ReadOnly()) return vyioStatus::ReadOnly;
  // Checks every column before locking or writing.
  for (const auto& [id, value] : Columns()) {
    vyioValue stored;
    value->Store(stored);
    if (!vyiosql::Storable(stored)) return vyioStatus::Failed;  // nothing is written
  }
  // A lock held since Get(true) survives Update; one taken here is released at the end.
  const bool heldBefore = locked_;
  if (const auto status = TakeLock()) return status;
  vyioStatus::Status status = vyioStatus::Success;
  {
    // The unit's scope closes before Unlock, while the lock is still held.
    vyioWriteUnit unit(file);
    status = unit.StartStatus();
    sqlite3_stmt* stmt =
        file.Prepare("INSERT OR REPLACE INTO " + file.Qualified("vyio_headers") + "(hnum, colid, value) VALUES(?, ?, ?)");
    for (const auto& [id, value] : Columns()) {
      // Also ends the loop when the unit failed to start; Commit is then skipped.
      if (status != vyioStatus::Success) break;
      vyiosql::ResetOnExit reset(stmt);
      vyioValue stored;
      value->Store(stored);
      sqlite3_bind_int(stmt, 1, Number());
      vyiosql::BindText(stmt, 2, id.toUpper());
      vyiosql::Bind(stmt, 3, stored);
      const int rc = sqlite3_step(stmt);
      if (rc != SQLITE_DONE) {
        if (vyiosql::IsHardFailure(rc)) vyiosql::Abort(file.Db(), rc, "writing a header", file.Path());
        status = vyiosql::StatusOf(rc);
      }
    }
    if (status == vyioStatus::Success) status = unit.Commit();
  }
  if (status == vyioStatus::Success) file.NoteWrite();
  if (!heldBefore) Unlock();
  return status;
}
