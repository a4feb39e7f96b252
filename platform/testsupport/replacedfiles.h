// A file put back at its name as a copy, as a member of the group or a
// restore from a backup does it: the same bytes written into a new file
// beside it, which is then renamed over the name.  The file the name held
// is kept open, so that a test can tell whether anything was written into
// it after it was replaced.
#pragma once

#include <QByteArray>
#include <QString>

namespace vytest {

class ReplacedFile {
 public:
  // Replaces the file at `path`; Done tells whether it was.
  explicit ReplacedFile(const QString& path);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  bool Done() const { return done_; }
  // Whether the file the name held still holds the bytes it held then.
  bool Untouched() const;

 private:
  QByteArray Bytes() const;

  int held_ = -1;  // the file the name held
  QByteArray before_;
  bool done_ = false;
};

}  // namespace vytest
