#include "vycommon/conditionsql.h"

#include "vycommon/conditions.h"

#include <algorithm>
#include <cmath>

namespace {

const char* OperatorSql(short op) {
  switch (op) {
    case XC_EQ: return " = ";
    case XC_NE: return " <> ";
    case XC_LT: return " < ";
    case XC_LE: return " <= ";
    case XC_GT: return " > ";
    case XC_GE: return " >= ";
    default: return nullptr;
  }
}

vyioSqlTest Both(const vyioSqlTest& a, const char* joiner, const vyioSqlTest& b) {
  vyioSqlTest joined{'(' + a.sql + ')' + joiner + '(' + b.sql + ')', a.values};
  joined.values.insert(joined.values.end(), b.values.begin(), b.values.end());
  return joined;
}

vyioSqlTest And(const vyioSqlTest& a, const vyioSqlTest& b) {
  if (a.IsNever() || b.IsNever()) return vyioSqlTest::Never();
  if (a.IsAlways()) return b;
  if (b.IsAlways()) return a;
  return Both(a, " AND ", b);
}

vyioSqlTest Or(const vyioSqlTest& a, const vyioSqlTest& b) {
  if (a.IsAlways() || b.IsAlways()) return vyioSqlTest::Always();
  if (a.IsNever()) return b;
  if (b.IsNever()) return a;
  return Both(a, " OR ", b);
}

// Whether SQLite orders texts against this one as QString does: UTF-8 bytes
// follow code points, UTF-16 units do not beyond U+D7FF.
bool OrdersAlike(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0xD800; });
}

}  // namespace

vyioConditionSql vyioConditionSql::Compare(const QByteArray& column, short op, const vyioValue& right) {
  if (op == XC_CONTAINS) {
    // SQLite's lower() folds the ASCII letters alone, as Passes does.
    const QByteArray head = "CASE WHEN typeof(" + column + ") IN ('real','blob') THEN 1 ELSE ";
    const QByteArray holds = "instr(lower(CAST(ifnull(" + column + ",'') AS TEXT)), lower(?)) > 0";
    const vyioValue bound = vyioValue::FromText(right.AsText());
    return {vyioSqlTest{head + '(' + holds + ") END", {bound}}, vyioSqlTest{head + "NOT (" + holds + ") END", {bound}}};
  }
  const char* opSql = OperatorSql(op);
  if (!opSql) return Failing();  // Passes knows no such comparison either
  QByteArray comparison;
  QByteArray unknownKinds;
  vyioValue bound;
  if (right.kind == vyioValue::Kind::Text || right.kind == vyioValue::Kind::Null) {
    // Passes compares the record's value as text: an empty value reads "",
    // an integer its decimal digits as SQLite writes them too.  A real's
    // text differs ("5" against "5.0"), and a blob is no text.
    bound = vyioValue::FromText(right.AsText());
    if (op != XC_EQ && op != XC_NE && !OrdersAlike(bound.text)) return Unknown();
    comparison = "CAST(ifnull(" + column + ",'') AS TEXT)" + opSql + "? COLLATE BINARY";
    unknownKinds = "'real','blob'";
  } else {
    // Passes compares numbers as doubles, an empty value as 0; SQLite reads
    // the numbers in a text otherwise than Passes does.
    bound = vyioValue::FromReal(right.AsReal());
    if (!std::isfinite(bound.real)) return Unknown();
    comparison = "CAST(ifnull(" + column + ",0) AS REAL)" + opSql + '?';
    unknownKinds = "'text','blob'";
  }
  const QByteArray head = "CASE WHEN typeof(" + column + ") IN (" + unknownKinds + ") THEN 1 ELSE ";
  return {vyioSqlTest{head + '(' + comparison + ") END", {bound}},
          vyioSqlTest{head + "NOT (" + comparison + ") END", {bound}}};
}

vyioConditionSql vyioConditionSql::OfTerm(const vyioConditionTerm& term, bool hasCallback, const ColumnOf& columnOf) {
  if (!term.raw) {
    const QByteArray column = columnOf(term.column);
    return column.isEmpty() ? Failing() : Compare(column, term.compare, term.value);
  }
  const xc_cond_def& def = term.def;
  if (def.source == XC_SOURCE_CALLBACK) return hasCallback ? Unknown() : Passing();
  const QByteArray column = columnOf(def.column);
  if (column.isEmpty()) return Failing();
  const bool numeric = def.fieldType == static_cast<short>(vyioFieldType::Number) ||
                       def.fieldType == static_cast<short>(vyioFieldType::Bool) ||
                       def.fieldType == static_cast<short>(vyioFieldType::Choice);
  return Compare(column, def.compare, numeric ? vyioValue::FromReal(def.number) : vyioValue::FromText(def.text));
}

vyioConditionSql vyioConditionSql::Joined(short connector, const vyioConditionSql& next) const {
  if (connector == XC_OR) return {Or(mayPass_, next.mayPass_), And(mayFail_, next.mayFail_)};
  return {And(mayPass_, next.mayPass_), Or(mayFail_, next.mayFail_)};
}

vyioConditionSql vyioConditionSql::OfList(const vyioConditionList& list, bool hasCallback, const ColumnOf& columnOf) {
  vyioConditionSql result = Passing();
  for (const auto& item : list.items_) {
    const vyioConditionSql next =
        item.group ? OfList(*item.group, hasCallback, columnOf) : OfTerm(item.term, hasCallback, columnOf);
    result = item.connector == XC_FIRST ? next : result.Joined(item.connector, next);
  }
  return result;
}

vyioConditionSql vyioConditionSql::Of(const std::vector<vyioAttachedCondition>& attached, const ColumnOf& columnOf) {
  vyioConditionSql result;
  for (const auto& condition : attached) {
    if (!condition.apply) continue;
    vyioConditionList list;
    bool hasCallback = false;
    // An ended set lets every record through, as it does for Passes.
    vyioConditionSql next = vyioConditionSetOf(condition.handle, list, hasCallback)
                                ? OfList(list, hasCallback, columnOf)
                                : Passing();
    if (condition.invert) next = next.Inverted();
    result = result.active_ ? result.Joined(condition.connector, next) : next;
  }
  return result;
}
