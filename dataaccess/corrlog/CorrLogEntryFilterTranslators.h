// The entry data source's one filter, the entries of one job: a range on the
// index when the sort's index leads with the job, else a row condition.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

// Filter 0: ("JobID"), a whole number compared with "CLJOBID".
class CCorrLogEntryJobIDFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
