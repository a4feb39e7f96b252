// Another program's write of a data file, for the tests of what a program
// does while its files are held: a connection of its own to the file that
// began an exclusive transaction, as any long write of another program
// does, and holds it until it goes.  The storage engine keeps the locks of
// two connections of one process apart as it keeps those of two processes,
// so the program under test meets it as it meets another program's.
#pragma once

#include <QString>

struct sqlite3;

namespace vytest {

class OtherProgramsWrite {
 public:
  explicit OtherProgramsWrite(const QString& path);
  // Lets go of the file (the write is rolled back: it changed nothing).
  ~OtherProgramsWrite();
  OtherProgramsWrite(const OtherProgramsWrite&) = delete;
  OtherProgramsWrite& operator=(const OtherProgramsWrite&) = delete;

  // Whether it holds the file (the transaction began).
  bool Holds() const { return holds_; }

 private:
  sqlite3* db_ = nullptr;
  bool holds_ = false;
};

}  // namespace vytest
