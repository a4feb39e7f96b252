// The pricing-view filter (filter 0, one item "ViewMethod") as a key range
// on index 1, which leads with "VMETHOD", or as a condition on any other
// index.  A method that is not a whole number is refused.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

class CCEPricingViewMethodFilterTranslator : public CFilterTranslator {
 public:
  // The index (and sort) whose key leads with "VMETHOD".
  static constexpr long kMethodNameSort = 1;

  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
