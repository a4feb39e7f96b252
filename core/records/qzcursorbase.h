// The I/O cursor of the module's records: a ccCursor over a record buffer.
#pragma once

#include "ccledger/cursor.h"
#include "ccledger/status.h"
#include "core/records/qzdata.h"

class qzCursorBase : public ccCursor {
 public:
  qzCursorBase(qzData* record, const vyioDataFile& file, short tableId, short indexId)
      : ccCursor(record, file, tableId, indexId) {}
  ~qzCursorBase() override;

  // Reads the record whose key (in its table's index 0) the given record
  // holds, without lock, into a copy: the given record is left as it is.
  // Any other status than 0 comes with error 699 "Could not read <table name>".
  static ccStatus<vyioStatus::Status> FetchRecord(const vyioDataFile& file, ccRecData& record);
};
