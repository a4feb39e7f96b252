// The change-event-detail data source's filters as ranges and conditions on
// its cursor: the details of one change event, and the details with one
// commitment number.  Each becomes a range on the index that leads with its
// column, else a row condition.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

namespace vyChangeEventDetailFilters {
// The sort whose index leads with the change event ("CDCEID", "CDSEQ", "CDID").
inline constexpr long kSortChangeEventSequence = 43;
// The sort whose index leads with the commitment number ("CDCMNUM").
inline constexpr long kSortCommitmentNumber = 74;
}  // namespace vyChangeEventDetailFilters

// Filter 0: ("ChangeEventID"), a whole number compared with "CDCEID".
class CCEDetailChangeEventFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 1: ("CommittmentNumber"), a text compared with "CDCMNUM".
class CCEDetailCommitmentFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
