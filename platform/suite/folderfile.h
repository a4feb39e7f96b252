// A data file opened by its code in a given folder (not the process's data
// folder).
#pragma once

#include "vycommon/datafile.h"

namespace vysuite {

class FolderDataFile : public vyioDataFile {
 public:
  using vyioDataFile::vyioDataFile;

  // Opens the file of `code` in `folder`; `create` makes a missing file with
  // its declared tables.  3 (no such file) for a code that names no kind.
  vyioStatus::Status OpenIn(const QString& folder, const QString& code, bool create);
};

}  // namespace vysuite
