/*
 * Selects, filters and orders the rows behind a look-up container. Caller collections are first
 * resolved to column ids and stored values; SortedRows then lets the store select what it can,
 * checks OR joins and linked criteria on the rows that came back, and sorts last. Key searches and
 * OR filters share the same equality test, so both agree on what counts as a match.
 */
#include "suite/lookup/rowcontainer.h"

namespace vysuite::lookup {
namespace {

// Orders two stored values: numbers by value, texts as the data file's keys
// compare them (case-sensitive) or, for sorting, without regard to case.
int compare(const vyioValue* a, const vyioValue* b, Qt::CaseSensitivity texts = Qt::CaseInsensitive) {
  // A missing value sorts before a present one, and two missing values are equal.
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  if (a->kind == vyioValue::Kind::Text || b->kind == vyioValue::Kind::Text) return a->text.compare(b->text, texts);
  // Integers and reals meet as doubles, so 2 and 2.0 compare equal.
  const double x = a->kind == vyioValue::Kind::Real ? a->real : double(a->integer);
  const double y = b->kind == vyioValue::Kind::Real ? b->real : double(b->integer);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Drops the rows that a linked criterion does not hold.
HRESULT KeepLinked(const QString& folder, const RowLink& link, const vyioValue& value, std::vector<jc::Row>& rows) {
  HRESULT hr = S_OK;
  const auto linked = jc::TableStore(folder, jc::TableNamed(link.table))
                          .Select({{QString::fromLatin1(link.name), value}}, &hr);
  if (FAILED(hr)) return hr;
  const QString via = QString::fromLatin1(link.via);
  // A row stays if at least one linked row shares its via value; the linked table is read once for
  // all rows.
  std::erase_if(rows, [&](const jc::Row& row) {
    return std::none_of(linked.begin(), linked.end(), [&](const jc::Row& other) {
      return compare(row.Value(via), other.Value(via), Qt::CaseSensitive) == 0;
    });
  });
  return S_OK;
}

}  // namespace

bool RowFilter::Holds(const jc::Row& row, const jc::Table& table) const {
  bool holds = true;
  for (size_t i = 0; i < criteria.size(); ++i) {
    const bool held = Matches(row, table, {criteria[i]});
    // Joins have no precedence: A, OR B, AND C means (A or B) and C. With A false, B true and C
    // false, holds runs false, true, false. The first item's own join is ignored.
    holds = i == 0 ? held : (orJoined[i] ? holds || held : holds && held);
  }
  return holds;
}

RowSnapshot SortedRows(const QString& folder, const RowClass& rowClass, const RowFilter& filter,
                       const QStringList& sort, HRESULT* result, IUnknown* manager) {
  const jc::Table& table = jc::TableNamed(rowClass.table);
  auto rows = SelectReadable(folder, manager, table, filter.StoreCriteria(), result);
  if (filter.HasAlternatives())
    std::erase_if(rows, [&](const jc::Row& row) { return !filter.Holds(row, table); });
  // A failure stops further linked checks, yet a snapshot is still returned, so callers must test
  // *result before using the rows.
  for (const auto& [link, value] : filter.linked)
    if (SUCCEEDED(*result)) *result = KeepLinked(folder, *link, value, rows);
  // The sort is stable, so rows equal in every sort column keep the order the store gave them.
  if (!sort.isEmpty())
    std::stable_sort(rows.begin(), rows.end(), [&](const jc::Row& a, const jc::Row& b) {
      for (const QString& column : sort)
        if (const int order = compare(a.Value(column), b.Value(column))) return order < 0;
      return false;
    });
  return std::make_shared<const std::vector<jc::Row>>(std::move(rows));
}

HRESULT SortColumns(vyComUtils::IStringCollection* sort, const jc::Table& table, QStringList* columns) {
  long count = 0;
  HRESULT hr = sort->get_Count(&count);
  for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
    CComBSTR name;
    if (FAILED(hr = sort->Item(i, &name))) return hr;
    const QString column = KeyColumn(table, name.ToQString());
    if (column.isEmpty()) return E_INVALIDARG;
    *columns << column;
  }
  return hr;
}

HRESULT FilterCriteria(vyMiddleLayer::IFilterItemCollection* filter, const jc::Table& table, RowFilter* criteria,
                       const RowLink* link) {
  long count = 0;
  HRESULT hr = filter->get_Count(&count);
  for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
    CComPtr<vyMiddleLayer::IFilterItem> item;
    if (FAILED(hr = filter->Item(i, &item)) || !item) return FAILED(hr) ? hr : E_FAIL;
    CComBSTR name;
    CComVariant value;
    long join = vyMiddleLayer::FILTER_JOIN_AND;
    if (FAILED(hr = item->get_PropertyName(&name)) || FAILED(hr = item->get_Value(&value)) ||
        FAILED(hr = item->get_JoinType(&join)))
      return hr;
    const QString column = KeyColumn(table, name.ToQString());
    const auto stored = ValueOf(value);
    if (!stored) return E_INVALIDARG;
    // The link is tried only when the table has no such column. Joined with OR it falls through to
    // the refusal below, because linked criteria are held in addition to the rest.
    if (column.isEmpty() && link && name.ToQString().compare(QLatin1String(link->name), Qt::CaseInsensitive) == 0 &&
        join != vyMiddleLayer::FILTER_JOIN_OR) {
      criteria->linked.emplace_back(link, *stored);
      continue;
    }
    if (column.isEmpty()) return E_INVALIDARG;
    // Both lists must grow together, since RowFilter::Holds pairs them by index.
    criteria->criteria.emplace_back(column, *stored);
    criteria->orJoined.push_back(join == vyMiddleLayer::FILTER_JOIN_OR);
  }
  return hr;
}

bool Matches(const jc::Row& row, const jc::Table& table, const jc::Criteria& criteria) {
  for (const auto& [column, value] : criteria) {
    const jc::Column* described = table.Find(column);
    // The value is converted to the column's stored form before comparing; one that has no such
    // form matches no row.
    const auto stored = described ? jc::StoredValue(*described, value) : std::nullopt;
    if (!stored || compare(row.Value(column), &*stored, Qt::CaseSensitive) != 0) return false;
  }
  return true;
}

}  // namespace vysuite::lookup
