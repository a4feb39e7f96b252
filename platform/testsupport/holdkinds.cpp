/*
 * Gives each kind of hold its wording for messages and the SQL that begins it.
 */
#include "testsupport/holdkinds.h"

#include <sqlite3.h>

namespace vytest {

const char* HoldWords(Hold kind) {
  switch (kind) {
    case Hold::Read: return "a read transaction";
    case Hold::Immediate: return "BEGIN IMMEDIATE";
    case Hold::Exclusive: return "BEGIN EXCLUSIVE";
  }
  return "";
}

bool BeginHold(sqlite3* db, Hold kind) {
  switch (kind) {
    case Hold::Read:
      // The read takes the transaction's lock, which stays with it.
      return sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Takes the write lock at once, where a plain BEGIN would take none until its first statement.
    case Hold::Immediate: return sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    case Hold::Exclusive: return sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Reached by a number that names no kind, such as 7 cast from vy_fileholder's argument.
  return false;
}

}  // namespace vytest
