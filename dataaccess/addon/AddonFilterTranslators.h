// The add-on data source's filters as conditions and ranges on its cursor:
// the add-ons of one change event, and the add-ons of one change event of
// one job.  Their values are read by position (the recognised filter text
// fixes the order) and must be whole numbers: a value that is not is
// refused, so that a filter never selects rows by a meaningless id.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

namespace vyAddonFilters {
// The sort on whose index the change event leads (change event, sequence).
inline constexpr long kSortChangeEventSequence = 38;
}  // namespace vyAddonFilters

// Filter 0: ("ChangeEventID"): a range on index 38, else a condition.
class CAddonChangeEventFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 1: ("QZJobID", "ChangeEventID" joined with and): conditions.
class CAddonJobFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
