// A step of the data-file layer that a person may wait on, said while it
// runs: a file made by an earlier version brought up to date as a writer
// opens it, when that builds SQL indexes over the rows it holds.  The
// program that shows windows sets the reporter that says it (a busy cursor
// and a line); without one nothing is said.
//
//   const vyioLongStep step(QStringLiteral("Bringing log.qzl up to date"));
//   ... the work ...
#pragma once

#include <QString>

#include <functional>

class vyioLongStep {
 public:
  // Called with the step's text as it starts, and with an empty text as it
  // ends.
  using Reporter = std::function<void(const QString& doing)>;
  // Sets the process's reporter; the one set before (empty when none).
  static Reporter SetReporter(Reporter reporter);

  explicit vyioLongStep(const QString& doing);
  ~vyioLongStep();
  vyioLongStep(const vyioLongStep&) = delete;
  vyioLongStep& operator=(const vyioLongStep&) = delete;

 private:
  bool said_ = false;
};
