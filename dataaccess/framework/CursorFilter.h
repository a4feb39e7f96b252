// The cursor filter: what a data source's current filter leaves of its
// cursor's rows, as a key range on the cursor's index or as a set of row
// conditions, built by a filter translator and attached to the cursor.
//
//   filter.Apply(filterItems, sort, cursor, translator);   // resets, translates, attaches
//
// A translator uses either a range (SetRange, then one PutRangeField per key
// field, the last with `last` true) or conditions (ResetConditions, then
// PutConditions).  A set-up or a bound that the data-file layer cannot take
// makes the application fail, so that a filter is never silently not applied.
#pragma once

#include "ccledger/conditions.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "vycommon/conditions.h"
#include "vycommon/ranges.h"

class vyioCursor;
class CCursorFilter;

// Turns one kind of filter into a range or conditions on a cursor.
class CFilterTranslator {
 public:
  virtual ~CFilterTranslator() = default;
  virtual HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                            CCursorFilter* cursorFilter) = 0;
};

// The translator of "no filter".
class CNoOpFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection*, long, vyioCursor*, CCursorFilter*) override { return S_OK; }
};

// The value of a filter's item at a position (items are read by position,
// the property name is not compared).
HRESULT GetFilterItemValue(vyMiddleLayer::IFilterItemCollection* filter, long position, VARIANT* value);

class CCursorFilter {
 public:
  CCursorFilter();
  ~CCursorFilter();
  CCursorFilter(const CCursorFilter&) = delete;
  CCursorFilter& operator=(const CCursorFilter&) = delete;

  // Ends the condition set and the range; both handles become 0.
  void Reset();
  void Clear() { Reset(); }

  // Starts a new condition set for the cursor's file and table (the range is
  // left alone); the call-back supplies the text of call-back conditions.
  void ResetConditions(vyioCursor* cursor, vyioConditionList::Callback callback = {});
  void StartConditions(vyioCursor* cursor, vyioConditionList::Callback callback = {}) {
    ResetConditions(cursor, std::move(callback));
  }
  void PutConditions(ccConditions conditions);

  // Starts a new range on the cursor's current index over the named key
  // fields (comma-separated).
  void SetRange(vyioCursor* cursor, const QString& fields);
  void StartRange(vyioCursor* cursor, const QString& fields) { SetRange(cursor, fields); }
  // Puts one key field's bounds; `last` closes the range.  A number bound
  // (any numeric type) or a text bound of at most 81 characters; any other
  // bound fails the filter.
  void PutRangeField(vyioCursor* cursor, const QString& field, const VARIANT& from, const VARIANT& to, bool last);
  void PutRange(vyioCursor* cursor, const QString& field, const VARIANT& low, const VARIANT& high, bool apply) {
    PutRangeField(cursor, field, low, high, apply);
  }

  // Resets, runs the translator and attaches the result to the cursor; the
  // first failure is answered (with the cursor left without this filter).
  HRESULT Apply(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                CFilterTranslator* translator);
  // Attaches the condition set and the range that are set up.
  HRESULT AttachTo(vyioCursor* cursor);

  short ConditionHandle() const { return conditionHandle_; }
  short RangeHandle() const { return rangeHandle_; }
  const xr_range_def& Range() const { return range_; }

 private:
  void Fail(HRESULT hr, const QString& why);
  static constexpr int kLongestTextBound = 81;

  short conditionHandle_ = 0;
  short rangeHandle_ = 0;
  xr_range_def range_;
  HRESULT failure_ = S_OK;
};
