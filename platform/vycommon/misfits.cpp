#include "vycommon/misfits.h"

#include "vycommon/dictionary.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether a stored value is one that its column holds: numbers in number
// columns (whole ones in a column of whole numbers, finite ones in any).
// A text longer than its column is read whole, and so written back whole.
// Only a number column looks at its value, so that texts of other columns
// stay undecoded.
bool CellFits(const vyioFieldInfo& field, const vyioStoredRecord& values, size_t column) {
  if (field.type != vyioFieldType::Number) return true;
  const vyioValue& value = values[column];
  switch (value.kind) {
    case vyioValue::Kind::Null:
    case vyioValue::Kind::Integer: return true;
    case vyioValue::Kind::Real: return field.real && std::isfinite(value.real);
    case vyioValue::Kind::Text: return false;
  }
  return false;
}

vyioValue ReadAs(size_t column, const vyioStoredRecord& buffer, const std::vector<vyData*>& bound) {
  vyioValue value = buffer[column];
  if (bound[column]) bound[column]->Store(value);
  return value;
}

}  // namespace

std::vector<size_t> vyioMisfits::Find(const std::vector<vyioFieldInfo>& fields, const vyioStoredRecord& values,
                                      const std::vector<size_t>& blobs, const std::vector<vyData*>& bound) {
  std::vector<size_t> misfits;
  auto blob = blobs.begin();  // in column order
  for (size_t c = 0; c < values.size(); ++c) {
    if (blob != blobs.end() && *blob == c) {
      ++blob;
      misfits.push_back(c);
    } else if (!CellFits(fields[c], values, c) || (bound[c] && !bound[c]->Holds(values[c]))) {
      misfits.push_back(c);
    }
  }
  return misfits;
}

void vyioMisfits::Keep(qint64 row, const std::vector<size_t>& columns, const vyioStoredRecord& buffer,
                       const std::vector<vyData*>& bound) {
  row_ = row;
  kept_.clear();
  for (size_t column : columns) kept_.push_back(Kept{column, ReadAs(column, buffer, bound)});
}

std::vector<bool> vyioMisfits::Unchanged(qint64 row, const vyioStoredRecord& buffer) const {
  std::vector<bool> unchanged;
  if (row != row_ || kept_.empty()) return unchanged;
  unchanged.assign(buffer.size(), false);
  bool any = false;
  for (const Kept& kept : kept_) {
    const vyioValue& now = buffer[kept.column];
    if (now.kind == kept.readAs.kind && vyioCompare(now, kept.readAs) == 0) unchanged[kept.column] = any = true;
  }
  if (!any) unchanged.clear();
  return unchanged;
}
