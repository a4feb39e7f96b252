#include "dataaccess/pricingview/CEPricingViewFilterTranslator.h"

#include "ccledger/conditions.h"
#include "dataaccess/pricingview/CEPricingViewCursor.h"
#include "vycommon/cursor.h"

HRESULT CCEPricingViewMethodFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                        vyioCursor* cursor, CCursorFilter* cursorFilter) {
  CComVariant value;
  HRESULT hr = GetFilterItemValue(filter, 0, &value);
  if (FAILED(hr)) return hr;
  CComVariant whole;
  if (FAILED(VariantChangeType(&whole, &value, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
  const long method = whole.lVal;
  const QString column = QStringLiteral("VMETHOD");
  if (sort == kMethodNameSort) {
    const CComVariant bound(method);
    cursorFilter->StartRange(cursor, column);
    cursorFilter->PutRange(cursor, column, bound, bound, true);
  } else {
    cursorFilter->StartConditions(cursor);
    cursorFilter->PutConditions(ccCondField(cursor->File(), CCEPricingViewCursor::kTable, column) ==
                                static_cast<double>(method));
  }
  return S_OK;
}
