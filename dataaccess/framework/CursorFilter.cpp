/*
 * Turns a filter collection into conditions and a key range held by the data file, and attaches
 * them to a cursor. Apply drives the work: it drops the previous filter, hands this object to the
 * translator to be filled, and ends in AttachTo. ResetConditions must come before PutConditions,
 * and SetRange before PutRangeField. These filling methods return nothing; the first failure is
 * kept and AttachTo reports it. A handle of 0 means that there is no such part.
 */
#include "dataaccess/framework/CursorFilter.h"

#include "com/ptr.h"
#include "vyComErrorImpl.h"
#include "vycommon/cursor.h"
#include "vycommon/xio.h"

// The VARIANT is initialized, not cleared, so pass one that owns nothing. It is left empty when
// the item cannot be fetched.
HRESULT GetFilterItemValue(vyMiddleLayer::IFilterItemCollection* filter, long position, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  if (!filter) return E_INVALIDARG;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  const HRESULT hr = filter->Item(position, &item);
  if (FAILED(hr)) return hr;
  return item->get_Value(value);
}

namespace {

// VT_EMPTY, VT_BOOL and VT_DATE are left out because VariantChangeType would accept them: an empty
// bound would silently become 0.
bool IsNumber(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
      return true;
    default:
      return false;
  }
}

}  // namespace

CCursorFilter::CCursorFilter() = default;

CCursorFilter::~CCursorFilter() { Reset(); }

// Zeroing the handles keeps a second call, or the destructor, from ending them twice.
void CCursorFilter::Reset() {
  if (conditionHandle_ != 0) xc_term_conditions(conditionHandle_, true);
  if (rangeHandle_ != 0) xr_term_ranges(rangeHandle_);
  conditionHandle_ = 0;
  rangeHandle_ = 0;
  range_ = xr_range_def();
  failure_ = S_OK;
}

// Later failures often only follow from the first. When SetRange fails, PutRangeField finds no
// handle and fails too, but the caller still gets the code and text from SetRange.
void CCursorFilter::Fail(HRESULT hr, const QString& why) {
  if (SUCCEEDED(failure_)) failure_ = ErrorNoClass(hr, why);
}

void CCursorFilter::ResetConditions(vyioCursor* cursor, vyioConditionList::Callback callback) {
  if (conditionHandle_ != 0) xc_term_conditions(conditionHandle_, true);
  conditionHandle_ = 0;
  if (!cursor) return Fail(E_POINTER, QStringLiteral("The filter has no cursor to put conditions on."));
  xc_init_def setup;
  setup.fileNum = cursor->File().FileNum();
  setup.table = cursor->TableID();
  setup.cursor = cursor;
  setup.callback = std::move(callback);
  conditionHandle_ = xc_init_conditions(setup, true);
  if (conditionHandle_ == 0) Fail(E_FAIL, QStringLiteral("The data file could not set up the filter's conditions."));
}

// The handle is tested first, so the data file is never given a handle of 0.
void CCursorFilter::PutConditions(ccConditions conditions) {
  if (conditionHandle_ == 0 || xc_put_conditions(conditionHandle_, conditions) != 0) {
    Fail(E_FAIL, QStringLiteral("The data file could not take the filter's conditions."));
  }
}

void CCursorFilter::SetRange(vyioCursor* cursor, const QString& fields) {
  if (rangeHandle_ != 0) xr_term_ranges(rangeHandle_);
  rangeHandle_ = 0;
  if (!cursor) return Fail(E_POINTER, QStringLiteral("The filter has no cursor to put a range on."));
  xr_setup_def setup;
  setup.fileNum = cursor->File().FileNum();
  setup.table = cursor->TableID();
  // The range is tied to the index the cursor has now, so the index must be chosen before this
  // call.
  setup.index = cursor->IndexID();
  setup.fields = fields;
  rangeHandle_ = xr_init_ranges(setup);
  if (rangeHandle_ == 0) Fail(E_FAIL, QStringLiteral("The data file could not set up the filter's range."));
}

// Call it once for each key field, with `last` set on the final one; only that call hands the
// collected range to the data file.
void CCursorFilter::PutRangeField(vyioCursor* cursor, const QString& field, const VARIANT& from, const VARIANT& to,
                                  bool last) {
  if (!cursor || rangeHandle_ == 0) {
    return Fail(E_FAIL, QStringLiteral("The filter's range was not set up before its field \"%1\".").arg(field));
  }
  const short number = xio_num(cursor->File().FileNum(), 2, cursor->TableID(), field);
  x_value_def value;
  // The first pass puts the lower bound into the range's `from` key, the second the upper bound
  // into its `to` key.
  for (const auto& [bound, key] : {std::pair<const VARIANT*, xr_key_def*>{&from, &range_.from},
                                   std::pair<const VARIANT*, xr_key_def*>{&to, &range_.to}}) {
    if (bound->vt == VT_BSTR) {
      if (SysStringLen(bound->bstrVal) > kLongestTextBound) {
        return Fail(E_INVALIDARG, QStringLiteral("A bound of the filter on \"%1\" is longer than %2 characters.")
                                      .arg(field)
                                      .arg(kLongestTextBound));
      }
      value.text = QStringFromBSTR(bound->bstrVal);
    } else {
      CComVariant numeric;
      // Numbers of every accepted type are passed as a double, so a VT_I4 of 7 goes in as 7.0.
      if (!IsNumber(bound->vt) || FAILED(VariantChangeType(&numeric, bound, 0, VT_R8))) {
        return Fail(DISP_E_TYPEMISMATCH, QStringLiteral("A bound of the filter on \"%1\" is neither a number nor a text.")
                                             .arg(field));
      }
      value.number = numeric.dblVal;
    }
    if (xr_put_field(rangeHandle_, *key, number, value) != 0) {
      return Fail(E_FAIL, QStringLiteral("The data file has no key field \"%1\" for the filter.").arg(field));
    }
  }
  range_.defined = 1;
  if (last && xr_put_range(rangeHandle_, range_) != 0) {
    Fail(E_FAIL, QStringLiteral("The data file could not take the filter's range."));
  }
}

HRESULT CCursorFilter::Apply(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                             CFilterTranslator* translator) {
  Reset();
  if (!cursor) return E_POINTER;
  // The old filter comes off before the translation, so a missing translator or a failed
  // translation does not leave it on the cursor.
  cursor->DetachCondition(0);
  cursor->DetachRange();
  if (!translator) return E_INVALIDARG;
  const HRESULT hr = translator->Translate(filter, sort, cursor, this);
  if (FAILED(hr)) {
    Reset();
    return hr;
  }
  // A translator may answer success although a filling method failed; AttachTo still finds the
  // kept failure.
  return AttachTo(cursor);
}

HRESULT CCursorFilter::AttachTo(vyioCursor* cursor) {
  if (!cursor) return E_POINTER;
  if (FAILED(failure_)) {
    // Copied first, because Reset sets the kept failure back to S_OK.
    const HRESULT hr = failure_;
    Reset();
    return hr;
  }
  // A part without a handle is skipped, so a filter with neither part attaches nothing and
  // succeeds.
  if (conditionHandle_ != 0 &&
      cursor->AttachCondition(conditionHandle_, true, false, vyioCursor::ConditionAnd) != vyioStatus::Success) {
    return ErrorNoClass(E_FAIL, QStringLiteral("The filter's conditions could not be attached to the cursor."));
  }
  if (rangeHandle_ != 0 && cursor->AttachRange(rangeHandle_) != vyioStatus::Success) {
    return ErrorNoClass(E_FAIL, QStringLiteral("The filter's range could not be attached to the cursor."));
  }
  return S_OK;
}
