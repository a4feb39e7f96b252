#include "dataaccess/addon/AddonFilterTranslators.h"

#include "ccledger/conditions.h"
#include "vycommon/cursor.h"

namespace {

constexpr short kAddonTable = 20;

// The value of the filter's item at `position` as a whole number.
HRESULT ItemNumber(vyMiddleLayer::IFilterItemCollection* filter, long position, long* number) {
  CComVariant value;
  HRESULT hr = GetFilterItemValue(filter, position, &value);
  if (FAILED(hr)) return hr;
  CComVariant whole;
  hr = VariantChangeType(&whole, &value, 0, VT_I4);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  *number = whole.lVal;
  return S_OK;
}

ccConditions Equals(const vyioCursor& cursor, const char* column, long value) {
  return ccCondField(cursor.File(), kAddonTable, QString::fromLatin1(column)) == static_cast<double>(value);
}

}  // namespace

HRESULT CAddonChangeEventFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                     vyioCursor* cursor, CCursorFilter* cursorFilter) {
  long changeEvent = 0;
  const HRESULT hr = ItemNumber(filter, 0, &changeEvent);
  if (FAILED(hr)) return hr;
  if (sort == vyAddonFilters::kSortChangeEventSequence) {
    const CComVariant bound(changeEvent);
    cursorFilter->StartRange(cursor, QStringLiteral("ACEID"));
    cursorFilter->PutRange(cursor, QStringLiteral("ACEID"), bound, bound, true);
  } else {
    cursorFilter->StartConditions(cursor);
    cursorFilter->PutConditions(Equals(*cursor, "ACEID", changeEvent));
  }
  return S_OK;
}

HRESULT CAddonJobFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long, vyioCursor* cursor,
                                             CCursorFilter* cursorFilter) {
  long job = 0;
  long changeEvent = 0;
  HRESULT hr = ItemNumber(filter, 0, &job);
  if (SUCCEEDED(hr)) hr = ItemNumber(filter, 1, &changeEvent);
  if (FAILED(hr)) return hr;
  cursorFilter->StartConditions(cursor);
  ccConditions conditions = Equals(*cursor, "AJOBID", job);
  conditions.Add(Equals(*cursor, "ACEID", changeEvent), 1);
  cursorFilter->PutConditions(conditions);
  return S_OK;
}
