// The change-event data source's filters as conditions and ranges on its
// cursor: by change order; by job, change order and one of four statuses;
// the same with a contract (a call-back supplies each record's contract);
// by job.  Their values are read by position: the recognised filter text
// fixes the order.  A missing number is taken as 0, a missing contract as
// the empty text.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

namespace vyChangeEventFilters {
// The sort whose index leads with the change order ("CECOID", "CEID").
inline constexpr long kSortChangeOrder = 46;
// The call-back of the contract condition: the text the record's contract
// is compared by, given the cursor's owner (the data source's filtering).
int ContractCallback(vyioCursor* cursor, QString& text);
}  // namespace vyChangeEventFilters

// Filter 0: ("ChangeOrderID"): a range on index 46, else a condition.
class CCEChangeOrderFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 1: four statuses (or), job and change order (and).
class CCEJobChangeOrderStatusFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 2: as filter 1, and the contract is the given one or empty.
class CCEJobChangeOrderContractStatusFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 3: ("QZJobID").
class CCEJobIDFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
