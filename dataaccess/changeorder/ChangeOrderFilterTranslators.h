// The change-order data source's one filter, the change orders of one job:
// a range on the index when the sort's index leads with the job, else a row
// condition.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

// Filter 0: ("QZJobID"), a whole number compared with "COJOBID".
class CChangeOrderJobIDFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
