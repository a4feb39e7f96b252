/*
 * Narrows the commitment change orders to one commitment, or to one number on one commitment. Each
 * translator compares the sort with the one sort it can use for a key range and otherwise sets a
 * row condition.
 */
#include "dataaccess/commitment/CommitmentCOFilterTranslators.h"

#include "dataaccess/framework/FilterValues.h"

using namespace vyCommitmentCOFilters;

HRESULT CCommitmentCOForCommitmentFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                              vyioCursor* cursor, CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByText(filter, sort == kSortCommitmentNumberSortAs, "CCC", cursor, cursorFilter);
}

HRESULT CCommitmentCOForCommitmentNumberFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter,
                                                                    long sort, vyioCursor* cursor,
                                                                    CCursorFilter* cursorFilter) {
  QString commitment;
  QString number;
  HRESULT hr = vyFilterValues::Text(filter, 0, &commitment);
  if (SUCCEEDED(hr)) hr = vyFilterValues::Text(filter, 1, &number);
  if (FAILED(hr)) return hr;
  // A range on both columns needs the index that starts with both. Sort 65 starts with the
  // commitment but has "CCSORTN" second, so it takes the row condition below.
  if (sort == kSortCommitmentNumber) {
    // The pairs stand in the index's key order, commitment first and then number.
    vyFilterValues::PutKeyRange(cursorFilter, cursor, {{"CCC", CComVariant(commitment)}, {"CCNUM", CComVariant(number)}});
  } else {
    cursorFilter->ResetConditions(cursor);
    cursorFilter->PutConditions(vyFilterValues::Equals(*cursor, "CCC", commitment) &&
                                vyFilterValues::Equals(*cursor, "CCNUM", number));
  }
  return S_OK;
}
