// What the filter translators of the table data sources read from a filter
// and put on the cursor filter.  A filter's values are read by position (the
// recognised filter text fixes the order) and must be of the kind their
// column holds: a value that cannot be made a whole number (or a text) is
// refused with DISP_E_TYPEMISMATCH, so that a filter never selects rows by a
// meaningless value.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

#include <QString>
#include <initializer_list>
#include <utility>

namespace vyFilterValues {

// The value of the filter's item at `position` as a whole number, or as text.
[[nodiscard]] HRESULT Number(vyMiddleLayer::IFilterItemCollection* filter, long position, long* number);
[[nodiscard]] HRESULT Text(vyMiddleLayer::IFilterItemCollection* filter, long position, QString* text);

// The condition that a column of the cursor's table equals a value.
ccConditions Equals(const vyioCursor& cursor, const char* column, long value);
ccConditions Equals(const vyioCursor& cursor, const char* column, const QString& value);

// A range on the cursor's index over its leading key fields, each from its
// value to the same value.
void PutKeyRange(CCursorFilter* cursorFilter, vyioCursor* cursor,
                 std::initializer_list<std::pair<const char*, CComVariant>> fields);

// The first item's value narrows the rows to those whose `column` equals it:
// a range when the sort's index leads with the column (`onIndex`), else a
// row condition.  The value is taken as a whole number, or as text.
[[nodiscard]] HRESULT NarrowByNumber(vyMiddleLayer::IFilterItemCollection* filter, bool onIndex, const char* column,
                                     vyioCursor* cursor, CCursorFilter* cursorFilter);
[[nodiscard]] HRESULT NarrowByText(vyMiddleLayer::IFilterItemCollection* filter, bool onIndex, const char* column,
                                   vyioCursor* cursor, CCursorFilter* cursorFilter);

}  // namespace vyFilterValues
