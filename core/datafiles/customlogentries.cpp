/*
 * Answers whether a record id occurs as a key in the custom log by probing one record type after
 * another until one matches. A local object holds the open file, so it is closed on each way out.
 * A type whose definition cannot be read counts as having no entry.
 */
#include "core/datafiles/customlogentries.h"

#include "vycommon/cursor.h"
#include "vycommon/xio.h"

namespace {

// The custom-log file opened for reading, closed when it goes.
class CLDataFile {
 public:
  CLDataFile() = default;
  ~CLDataFile() {
    // Zero stands for no open file, so an object that was never opened closes nothing.
    if (fileNum_) xio_close_file(fileNum_);
  }
  CLDataFile(const CLDataFile&) = delete;
  CLDataFile& operator=(const CLDataFile&) = delete;

  static bool Exists() { return xio_file_exists(QStringLiteral("QZL"), 0); }
  vyioStatus::Status Open() {
    return vyioStatus::Convert(xio_open_prenamed_file(QStringLiteral("QZL"), kFirst, kSecond, 1, 0, false, &fileNum_));
  }
  short FileNum() const { return fileNum_; }

 private:
  static constexpr short kFirst = 1;
  static constexpr short kSecond = 0;
  short fileNum_ = 0;
};

// Whether the first entry of a record type at or after the id has the id.
bool TypeHasEntry(short fileNum, short type, long recordId) {
  xio_rec_def record;
  if (xio_get_rec_def(fileNum, type, record) != vyioStatus::Success || record.marker != 0 || record.keyField == 0)
    return false;
  xio_fld_def key;
  if (xio_get_fld_def(fileNum, record.keyField, key) != vyioStatus::Success) return false;
  vyioDataFileReference file(fileNum);
  vyioCursor cursor(file, type, 0);
  vyNum<long> id(recordId);
  cursor.Clear();
  cursor.AttachColumn(key.name, id);
  // The fetch also succeeds on a later key, so the value read must be compared: for id 7 among
  // keys 5 and 9 it lands on 9, which is no match.
  return cursor.FetchGE(false) == vyioStatus::Success && id.Value() == recordId;
}

}  // namespace

vyioStatus::Status CustomLogEntriesExist(long recordId, bool& exists) {
  exists = false;
  if (!CLDataFile::Exists()) return vyioStatus::Success;
  CLDataFile log;
  const auto status = log.Open();
  if (status != vyioStatus::Success) return status;
  xio_file_def file;
  if (xio_get_def(log.FileNum(), file) != vyioStatus::Success) return status;
  for (short type = 1; type <= file.recordCount && !exists; ++type) exists = TypeHasEntry(log.FileNum(), type, recordId);
  return status;
}
