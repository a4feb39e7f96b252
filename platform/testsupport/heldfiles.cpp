#include "testsupport/heldfiles.h"

#include <QFile>

#include <sqlite3.h>

namespace vytest {

OtherProgramsWrite::OtherProgramsWrite(const QString& path) {
  // Never waits: the test holds the file, no one else.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK)
    return;
  holds_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

OtherProgramsWrite::~OtherProgramsWrite() {
  if (holds_) (void)sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

}  // namespace vytest
