/*
 * Compares the sort with kMethodNameSort and leaves the narrowing to NarrowByNumber, which is told
 * whether the index key leads with "VMETHOD".
 */
#include "dataaccess/pricingview/CEPricingViewFilterTranslator.h"

#include "dataaccess/framework/FilterValues.h"

HRESULT CCEPricingViewMethodFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                        vyioCursor* cursor, CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByNumber(filter, sort == kMethodNameSort, "VMETHOD", cursor, cursorFilter);
}
