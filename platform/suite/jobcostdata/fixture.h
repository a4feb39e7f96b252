// Fills the job-cost file and the address book of a data folder from a small
// plain-text fixture, for tests and demonstrations:
//
//   # a comment; blank lines are skipped
//   [costcodes]
//   JobID | ExtraID | CostCodeID | Description | CostType
//   J-100 |         | 01-100     | Concrete    | 1
//
// A section names a table (tables.h); its first line names the columns that
// the rows below give, separated by "|"; cells are trimmed.  Columns not
// named keep their empty values.  A row whose key is on file already
// replaces it.  Every row goes in, or none: all rows are checked first and
// then written in one transaction of both files.
#pragma once

#include <QString>

namespace vysuite::jc {

struct FixtureResult {
  bool loaded = false;
  int rows = 0;    // rows written
  QString error;   // "line N: ..." when not loaded
};

class FixtureLoader {
 public:
  explicit FixtureLoader(QString folder) : folder_(std::move(folder)) {}

  [[nodiscard]] FixtureResult LoadText(const QString& text) const;
  [[nodiscard]] FixtureResult LoadFile(const QString& path) const;

 private:
  QString folder_;
};

}  // namespace vysuite::jc
