// vy_fileholder PATH KIND: another program that holds a data file (see
// heldfiles.h) until its input ends.  Says "held" once it does.
#include "testsupport/holdkinds.h"

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) return 1;
  if (!vytest::BeginHold(db, static_cast<vytest::Hold>(std::atoi(argv[2])))) return 1;
  std::puts("held");
  std::fflush(stdout);
  char drained[64];
  while (::read(STDIN_FILENO, drained, sizeof drained) > 0) {
  }
  (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return 0;
}
