#include "core/records/qzcursorbase.h"

#include "vycommon/xio.h"

qzCursorBase::~qzCursorBase() = default;

ccStatus<vyioStatus::Status> qzCursorBase::FetchRecord(const vyioDataFile& file, ccRecData& record) {
  qzData copy(record);
  qzCursorBase cursor(&copy, file, record.TableID(), 0);
  const vyioStatus::Status status = cursor.FetchEQ(false);
  ccStatus<vyioStatus::Status> result(status);
  // The read goes into the copy only: callers ask whether the record exists
  // and keep the edits they have not saved yet.
  if (status == vyioStatus::Success) return result;
  xio_rec_def definition;
  xio_get_rec_def(file.FileNum(), record.TableID(), definition, 1);
  result.Add(ccError(699, ccError::Error, QStringLiteral("Could not read ") + definition.name, QString()));
  return result;
}
