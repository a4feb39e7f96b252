// Fills the data files and settings of a data folder from a small
// plain-text fixture, for tests, demonstrations and the sample company:
//
//   # a comment; blank lines are skipped
//   [costcodes]
//   JobID | ExtraID | CostCodeID | Description | CostType
//   J-100 |         | 01-100     | Concrete    | 1
//
// A section names a table; its first line names the columns that the rows
// below give, separated by "|"; cells are trimmed.  Columns not named keep
// their empty values.  A row whose key is on file already replaces it.
//
// The tables are those of the job-cost file and the address book
// (tables.h), a table of another declared kind of data file named by the
// kind's code and the table's name ("[QZM.JOB]": its key is the table's
// primary key; its text, number and yes/no columns can be given), and three
// of the folder's settings, kept in its control file:
//   [company]      Name                                       the company's name
//   [keyformats]   Code | Width | Punctuation | Capitals | RightJustify
//   [customlists]  List | Items                               items separated by ","
//
// Every row goes in, or none: all rows are checked first and then written
// in one transaction of the data files; the settings are written after it.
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
