#include "core/datafiles/qzdatafilenotopened.h"

#include "hqm/rcstring.h"
#include "suite/datafolder.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/filemodes.h"
#include "vycommon/paths.h"

namespace {

// Fieldcore: "Cannot Open Data File" (#file path#, #reason#).
constexpr UINT kStringDataFileNotOpened = 13031;

}  // namespace

QString qzDataFilePath(const QString& code) { return vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(code)); }

void qzShowDataFileNotOpened(const QString& path, vyioStatus::Status status) {
  hqmRCString message("Fieldcore");
  message.Set(kStringDataFileNotOpened, path, vysuite::WhyDataFileNotOpened(path, status));
  (void)message.Display(hqmStyleError);
}

bool qzDataFilesOpen(const QStringList& codes) {
  for (const QString& code : codes) {
    vyioDataFile file;
    vyioStatus::Status status = file.OpenPrenamed(code);
    // A file the user may read and not write opens, and refuses each
    // write later: the window would keep nothing of what is typed in it.
    if (status == vyioStatus::Success && !vyioModes::WhyNotWritable(file.Path()).isEmpty())
      status = vyioStatus::WriteProtected;
    if (status != vyioStatus::Success && status != vyioStatus::FileNotFound) {
      qzShowDataFileNotOpened(qzDataFilePath(code), status);
      return false;
    }
  }
  return true;
}
