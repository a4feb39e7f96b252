// The log window's filter: a job's entries, narrowed by one searched
// property and by the advanced search conditions.
//
//   "JobID"           join 0, operation 0: the job (a whole number)
//   <property>        join 1, operation 0: the searched value (may be left out)
//   "#C3CONDITION#"   join 1, operation 0: the conditions XML (may be left out)
//
// A searched text of the form "%text%" matches entries whose property holds
// the text (ASCII letters without regard to case; "%#ESC#" stands for a "%"
// of the text); any other text must equal the property.  A date matches that
// day, a time that second of the day.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

#include <QString>

namespace vyCorrLogSearch {

inline constexpr char kJobItem[] = "JobID";
inline constexpr char kConditionsItem[] = "#C3CONDITION#";

// Whether a filter has the log window's shape (see above); its searched
// property, empty when it has none, and whether it has conditions.
bool IsSearchFilter(vyMiddleLayer::IFilterItemCollection* filter, QString* property = nullptr,
                    bool* hasConditions = nullptr);
// The condition a searched value puts on its property's column;
// E_INVALIDARG for a property that cannot be searched, DISP_E_TYPEMISMATCH
// for a value of another kind than its column.
HRESULT ValueCondition(const QString& property, const VARIANT& value, short table, vyioConditionList* condition);
// How deep the groups of the conditions XML may nest: far deeper than a
// person groups conditions, and shallow enough that a group inside a group
// is always tested and let go without running out of stack.
inline constexpr int kMostNestedGroups = 32;
// The conditions XML as conditions on the table's columns, joined and
// grouped as it says; E_INVALIDARG when it does not read, names a column the
// table lacks, or its parentheses do not balance, or a condition opens or
// closes a negative number of them or more than there are conditions, or
// more are open at a time than there are conditions (so that the groups it
// makes are never more than its conditions, whatever counts it asks for) or
// than kMostNestedGroups.
HRESULT XmlConditions(const QString& xml, short fileNum, short table, vyioConditionList* conditions);

}  // namespace vyCorrLogSearch

// The translator of the log window's filter.
class CCorrLogEntrySearchFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
