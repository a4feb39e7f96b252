/*
 * Turns the values of a filter's items into typed values and puts them on a cursor filter as a key
 * range or a row condition. The narrowing functions read and convert the first item before they
 * touch the cursor filter, so a refused value leaves it as it was.
 */
#include "dataaccess/framework/FilterValues.h"

#include "vycommon/cursor.h"

namespace vyFilterValues {

namespace {

HRESULT ItemAs(vyMiddleLayer::IFilterItemCollection* filter, long position, VARTYPE type, CComVariant* typed) {
  CComVariant value;
  const HRESULT hr = GetFilterItemValue(filter, position, &value);
  if (FAILED(hr)) return hr;
  // Any failed conversion, overflow included, becomes DISP_E_TYPEMISMATCH: as VT_I4 the text "12"
  // gives 12, while 3000000000 is refused.
  if (FAILED(VariantChangeType(typed, &value, 0, type))) return DISP_E_TYPEMISMATCH;
  return S_OK;
}

}  // namespace

// `number` is written on success only.
HRESULT Number(vyMiddleLayer::IFilterItemCollection* filter, long position, long* number) {
  CComVariant whole;
  const HRESULT hr = ItemAs(filter, position, VT_I4, &whole);
  if (SUCCEEDED(hr)) *number = whole.lVal;
  return hr;
}

HRESULT Text(vyMiddleLayer::IFilterItemCollection* filter, long position, QString* text) {
  CComVariant typed;
  const HRESULT hr = ItemAs(filter, position, VT_BSTR, &typed);
  if (SUCCEEDED(hr)) *text = QStringFromBSTR(typed.bstrVal);
  return hr;
}

ccConditions Equals(const vyioCursor& cursor, const char* column, long value) {
  // A double holds every 32-bit whole number exactly, so the cast does not change the value
  // compared.
  return ccCondField(cursor.File(), cursor.TableID(), QString::fromLatin1(column)) == static_cast<double>(value);
}

ccConditions Equals(const vyioCursor& cursor, const char* column, const QString& value) {
  return ccCondField(cursor.File(), cursor.TableID(), QString::fromLatin1(column)) == value;
}

// The order of `fields` must be that of the index's leading keys.
void PutKeyRange(CCursorFilter* cursorFilter, vyioCursor* cursor,
                 std::initializer_list<std::pair<const char*, CComVariant>> fields) {
  QStringList names;
  for (const auto& field : fields) names << QString::fromLatin1(field.first);
  cursorFilter->SetRange(cursor, names.join(u','));
  size_t put = 0;
  for (const auto& [column, value] : fields) {
    // Lower and upper bound are the same value. The last argument is true for the final field
    // only: with two fields, false and then true.
    cursorFilter->PutRangeField(cursor, QString::fromLatin1(column), value, value, ++put == fields.size());
  }
}

namespace {

template <class Value>
void Narrow(bool onIndex, const char* column, const Value& value, vyioCursor* cursor, CCursorFilter* cursorFilter) {
  if (onIndex) {
    PutKeyRange(cursorFilter, cursor, {{column, CComVariant(value)}});
  } else {
    // Reset comes first, or it would discard the condition put next.
    cursorFilter->ResetConditions(cursor);
    cursorFilter->PutConditions(Equals(*cursor, column, value));
  }
}

}  // namespace

HRESULT NarrowByNumber(vyMiddleLayer::IFilterItemCollection* filter, bool onIndex, const char* column,
                       vyioCursor* cursor, CCursorFilter* cursorFilter) {
  long value = 0;
  const HRESULT hr = Number(filter, 0, &value);
  if (SUCCEEDED(hr)) Narrow(onIndex, column, value, cursor, cursorFilter);
  return hr;
}

// As NarrowByNumber, but the value is compared as text.
HRESULT NarrowByText(vyMiddleLayer::IFilterItemCollection* filter, bool onIndex, const char* column,
                     vyioCursor* cursor, CCursorFilter* cursorFilter) {
  QString value;
  const HRESULT hr = Text(filter, 0, &value);
  if (SUCCEEDED(hr)) Narrow(onIndex, column, value, cursor, cursorFilter);
  return hr;
}

}  // namespace vyFilterValues
