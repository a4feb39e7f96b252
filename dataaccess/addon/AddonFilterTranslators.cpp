/*
 * Turns the two add-on filters into restrictions on ACEID and AJOBID. One value goes through the
 * shared narrowing helper, which is told whether the sort suits a range; two values become a
 * joined condition whatever the sort.
 */
#include "dataaccess/addon/AddonFilterTranslators.h"

#include "dataaccess/framework/FilterValues.h"

HRESULT CAddonChangeEventFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                     vyioCursor* cursor, CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByNumber(filter, sort == vyAddonFilters::kSortChangeEventSequence, "ACEID", cursor,
                                        cursorFilter);
}

HRESULT CAddonJobFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long, vyioCursor* cursor,
                                             CCursorFilter* cursorFilter) {
  long job = 0;
  long changeEvent = 0;
  HRESULT hr = vyFilterValues::Number(filter, 0, &job);
  // Both values are read before cursorFilter is touched, so a refused one leaves its present
  // conditions as they were.
  if (SUCCEEDED(hr)) hr = vyFilterValues::Number(filter, 1, &changeEvent);
  if (FAILED(hr)) return hr;
  cursorFilter->ResetConditions(cursor);
  cursorFilter->PutConditions(vyFilterValues::Equals(*cursor, "AJOBID", job) &&
                              vyFilterValues::Equals(*cursor, "ACEID", changeEvent));
  return S_OK;
}
