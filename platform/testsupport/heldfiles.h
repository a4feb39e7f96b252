// Another program's transaction on a data file, for the tests of what a
// program does while its files are held: a connection of its own to the
// file that began a transaction of one of the kinds another program (a
// report, a backup, a person's sqlite3) leaves open, and holds it until it
// goes.  The storage engine keeps the locks of two connections of one
// process apart as it keeps those of two processes, so the program under
// test meets it as it meets another program's; OtherProcessHolds holds it
// from a process of its own, whose owner and name the system can tell (for
// the test programs that link the layer, which says them).
// OtherProcessHoldsLockFile holds a lock file (QLockFile) so, as another
// program holds the registry's hive or the event log while it writes.
#pragma once

#include "testsupport/holdkinds.h"
#include "vycommon/filemodes.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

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

// A holding program of the test support's (its name, and its arguments)
// in a process of its own, which holds once it says "held" and lets go,
// and ends, as its input ends: when this goes.
class HoldingProcess {
 public:
  HoldingProcess(const QString& program, const QStringList& arguments);
  ~HoldingProcess();
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;

  bool Holds() const { return holds_; }
  qint64 Pid() const;
  // How a program names the holding process: "vy_fileholder of ann
  // (process 4242)".
  QString Words() const;

 private:
  QString program_;
  std::unique_ptr<QProcess> process_;
  bool holds_ = false;
};

inline QString HoldingProcess::Words() const {
  return QStringLiteral("%1 of %2 (process %3)").arg(program_, vyioModes::RunningUserName()).arg(Pid());
}

// The same hold from a process of its own (the test support's
// vy_fileholder), which lets go when this goes.
class OtherProcessHolds {
 public:
  OtherProcessHolds(const QString& path, Hold kind);

  bool Holds() const { return process_.Holds(); }
  // The holding process's id.
  qint64 Pid() const { return process_.Pid(); }
  // How a program names the holding process, "vy_fileholder of ann
  // (process 4242)", and its hold, "... is reading it" (or writing).
  QString Words() const { return process_.Words(); }
  QString HoldsIt() const;

 private:
  HoldingProcess process_;
  Hold kind_;
};

// Another program (the test support's vy_lockholder) that holds the lock
// file at `path` until this goes, or for `letGoAfter` at most.
class OtherProcessHoldsLockFile {
 public:
  explicit OtherProcessHoldsLockFile(const QString& path,
                                     std::optional<std::chrono::milliseconds> letGoAfter = std::nullopt);

  bool Holds() const { return process_.Holds(); }
  qint64 Pid() const { return process_.Pid(); }
  // "vy_lockholder of ann (process 4242)".
  QString Words() const { return process_.Words(); }

 private:
  HoldingProcess process_;
};

inline QString OtherProcessHolds::HoldsIt() const {
  return Words() + (kind_ == Hold::Read ? QStringLiteral(" is reading it") : QStringLiteral(" is writing it"));
}

}  // namespace vytest
