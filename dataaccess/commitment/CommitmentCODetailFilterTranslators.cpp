/*
 * Turns a caller's filter on commitment change-order details into a key range or a row condition
 * on the cursor filter. The two single-number translators only decide, from the sort, whether a
 * range is possible, and leave the rest to NarrowByNumber. The third reads its two values itself
 * and builds its condition whatever the sort is.
 */
#include "dataaccess/commitment/CommitmentCODetailFilterTranslators.h"

#include "dataaccess/framework/FilterValues.h"
#include "vycommon/cursor.h"

using namespace vyCommitmentCODetailFilters;

HRESULT CCommitmentCODetailForCommitmentCOFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter,
                                                                      long sort, vyioCursor* cursor,
                                                                      CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByNumber(filter, sort == kSortCommitmentCO, "CCDCCID", cursor, cursorFilter);
}

HRESULT CCommitmentCODetailForChangeRequestIDFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter,
                                                                         long sort, vyioCursor* cursor,
                                                                         CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByNumber(filter, sort == kSortChangeRequest, "CCDCRID", cursor, cursorFilter);
}

HRESULT CCommitmentCODetailForCommitmentItemFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter,
                                                                        long, vyioCursor* cursor,
                                                                        CCursorFilter* cursorFilter) {
  QString commitment;
  long commitmentCO = 0;
  // Both values are read before the cursor filter is touched, so a value that fails to read leaves
  // the filter as it was.
  HRESULT hr = vyFilterValues::Text(filter, 0, &commitment);
  if (SUCCEEDED(hr)) hr = vyFilterValues::Number(filter, 1, &commitmentCO);
  if (FAILED(hr)) return hr;
  cursorFilter->ResetConditions(cursor);
  const ccCondField otherCommitmentCO(cursor->File(), cursor->TableID(), QStringLiteral("CCDCCID"));
  // The overloaded operators build a condition list here, not a bool. For commitment "SC-1" and
  // change order 12, a row of SC-1 on change order 13 stays and one on 12 drops out.
  cursorFilter->PutConditions(vyFilterValues::Equals(*cursor, "CCDC", commitment) &&
                              (otherCommitmentCO != static_cast<double>(commitmentCO)));
  return S_OK;
}
