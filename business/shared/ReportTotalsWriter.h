// How one change event's totals reach the report-totals storage: the change
// of each stored kind onto the change orders concerned, and the event's own
// current totals.
#pragma once

#include "com/types.h"

struct ICETotals;
struct IReportTotalsDataSource;

// Where the change event stood at its last save and stands now.
struct ReportTotalsPosition {
  LONG initialChangeOrder = 0;  // 0: on no change order
  LONG currentChangeOrder = 0;
  LONG changeEvent = 0;  // 0: the event's own totals are not written
};

// A change order the event stays on moves by the change since the last
// save; one it left loses the initial totals and one it joined gains the
// current totals; the event's own totals are replaced.  The writes stand or
// fall together: the first failure is returned and the change-order
// adjustments made before it are taken back.
[[nodiscard]] HRESULT WriteReportTotals(IReportTotalsDataSource* source, const ReportTotalsPosition& position,
                                        ICETotals* totals);
