#include "vycommon/busyfiles.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

// Named, as the files of a unity build share their anonymous namespace.
namespace busyfiles {

// A connection of its own to the plain file at `name` (a pipe would block
// the open); null when it cannot be opened so.
sqlite3* OpenPlain(const QByteArray& name, int access) {
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  sqlite3* db = nullptr;
  const int flags = access | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 0);
    return db;
  }
  sqlite3_close_v2(db);
  return nullptr;
}

// Whether another connection holds the file at `path`.  A connection of its
// own asks the engine for the file to itself, at once: any read or write of
// another keeps it out.  The transaction is empty and rolled back, so
// nothing is written (a journal that another member left is refused by
// the guarded open, as at every open of the engine's).  A file that may
// only be read is asked whether a writer has it to itself.
bool HeldElsewhere(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  for (const int access : {SQLITE_OPEN_READWRITE, SQLITE_OPEN_READONLY}) {
    sqlite3* db = OpenPlain(name, access);
    if (!db && access == SQLITE_OPEN_READWRITE) continue;
    if (!db) return false;
    int rc = access == SQLITE_OPEN_READWRITE ? sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr)
                                             : sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                                                            nullptr);
    if (rc == SQLITE_OK && !sqlite3_get_autocommit(db)) (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return true;
    if (primary == SQLITE_OK) return false;
    // Refused for writing (a file this user may only read): asked as a reader.
  }
  return false;
}

}  // namespace busyfiles

bool vyioKeepsReadersOut(const QString& path) {
  sqlite3* db = busyfiles::OpenPlain(QFile::encodeName(path), SQLITE_OPEN_READONLY);
  if (!db) return false;
  const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return (rc & 0xFF) == SQLITE_BUSY;
}

QString vyioBusyFileAmong(const QStringList& dataFilePaths) {
  for (const QString& path : dataFilePaths)
    if (!path.isEmpty() && busyfiles::HeldElsewhere(path)) return path;
  return {};
}
