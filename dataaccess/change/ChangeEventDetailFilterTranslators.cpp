/*
 * Hands each detail filter to the shared helper for its value type, number or text, with the
 * column to compare and a flag that says whether the current sort is the one suited to a range.
 */
#include "dataaccess/change/ChangeEventDetailFilterTranslators.h"

#include "dataaccess/framework/FilterValues.h"

using namespace vyChangeEventDetailFilters;

HRESULT CCEDetailChangeEventFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                        vyioCursor* cursor, CCursorFilter* cursorFilter) {
  // The flag is true under sort 43 and false under the others, 55 included.
  return vyFilterValues::NarrowByNumber(filter, sort == kSortChangeEventSequence, "CDCEID", cursor, cursorFilter);
}

HRESULT CCEDetailCommitmentFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                       vyioCursor* cursor, CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByText(filter, sort == kSortCommitmentNumber, "CDCMNUM", cursor, cursorFilter);
}
