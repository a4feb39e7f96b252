// Another program's transaction on a data file, for the tests of what a
// program does while its files are held: a connection of its own to the
// file that began a transaction of one of the kinds another program (a
// report, a backup, a person's sqlite3) leaves open, and holds it until it
// goes.  The storage engine keeps the locks of two connections of one
// process apart as it keeps those of two processes, so the program under
// test meets it as it meets another program's; OtherProcessHolds holds it
// from a process of its own, whose owner and name the system can tell (for
// the test programs that link the layer, which says them).
#pragma once

#include "testsupport/holdkinds.h"
#include "vycommon/filemodes.h"

#include <QString>

#include <memory>

struct sqlite3;
class QProcess;

namespace vytest {

class OtherProgramsHold {
 public:
  explicit OtherProgramsHold(const QString& path, Hold kind = Hold::Exclusive);
  // Lets go of the file (a write is rolled back: it changed nothing).
  ~OtherProgramsHold();
  OtherProgramsHold(const OtherProgramsHold&) = delete;
  OtherProgramsHold& operator=(const OtherProgramsHold&) = delete;

  // Whether it holds the file (the transaction began).
  bool Holds() const { return holds_; }

 private:
  sqlite3* db_ = nullptr;
  bool holds_ = false;
};

// The same hold from a process of its own (the test support's
// vy_fileholder), which lets go when this goes.
class OtherProcessHolds {
 public:
  OtherProcessHolds(const QString& path, Hold kind);
  ~OtherProcessHolds();
  OtherProcessHolds(const OtherProcessHolds&) = delete;
  OtherProcessHolds& operator=(const OtherProcessHolds&) = delete;

  bool Holds() const { return holds_; }
  // The holding process's id.
  qint64 Pid() const;
  // How a program names the holding process, "vy_fileholder of ann
  // (process 4242)", and its hold, "... is reading it" (or writing).
  QString Words() const;
  QString HoldsIt() const;

 private:
  std::unique_ptr<QProcess> process_;
  Hold kind_;
  bool holds_ = false;
};

inline QString OtherProcessHolds::Words() const {
  return QStringLiteral("vy_fileholder of %1 (process %2)").arg(vyioModes::RunningUserName()).arg(Pid());
}

inline QString OtherProcessHolds::HoldsIt() const {
  return Words() + (kind_ == Hold::Read ? QStringLiteral(" is reading it") : QStringLiteral(" is writing it"));
}

}  // namespace vytest
