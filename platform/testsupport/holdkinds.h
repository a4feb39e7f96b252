// The kinds of transaction another program leaves open on a data file (a
// report, a backup, a person's sqlite3), for the held files of the tests
// (heldfiles.h) and the holding program they start (vy_fileholder).
#pragma once

struct sqlite3;

namespace vytest {

enum class Hold {
  Read,       // BEGIN and a SELECT left open: no one may commit a write
  Immediate,  // BEGIN IMMEDIATE: no one else may begin a write
  Exclusive,  // BEGIN EXCLUSIVE: no one else may even read
};
// "a read transaction", for the tests' messages.
const char* HoldWords(Hold kind);
// Begins a transaction of `kind` on the connection, without waiting;
// false when it could not.
bool BeginHold(sqlite3* db, Hold kind);

}  // namespace vytest
