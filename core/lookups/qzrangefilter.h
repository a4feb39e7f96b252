// A key range that lets a cursor see only the records whose named columns
// hold given values, every other key field open over its whole range.  The
// caller attaches the handle to its cursor or source and ends it
// (xr_term_ranges) when done.
#pragma once

#include "mfc/afxstr.h"

#include <vector>

class vyData;

struct RangeFilterVal {
  CString column;
  const vyData* value;  // not owned
};

// The range handle; 0 when the range could not be set up.  With index 0 the
// fields of the whole record make the key.
int ConstructRangeFilter(short commandId, short fileNumber, short tableId, short indexId,
                         std::vector<RangeFilterVal>& conditions);
