/*
 * Finds the file name that belongs to a code, joins it to the folder and opens the path resolved
 * from both.
 */
#include "suite/folderfile.h"

#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

namespace vysuite {

vyioStatus::Status FolderDataFile::OpenIn(const QString& folder, const QString& code, bool create) {
  const QString name = vyioFileKinds::FileName(code);
  if (name.isEmpty()) return vyioStatus::FileNotFound;
  return OpenPath(vyPath::ResolveExisting(vyPath::Join(folder, name)), code, create);
}

}  // namespace vysuite
