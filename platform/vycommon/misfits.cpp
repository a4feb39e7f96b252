#include "vycommon/misfits.h"

#include "vycommon/dictionary.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether a stored value is one that its number column holds: whole ones
// in a column of whole numbers, finite ones in any.  (Other columns hold
// every value: a text longer than its column is read whole, and so written
// back whole.)
bool NumberFits(const vyioFieldInfo& field, const vyioValue& value) {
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

void vyioMisfits::Load(const std::vector<vyioFieldInfo>& fields, const std::vector<size_t>& numberColumns,
                       const vyioStoredRecord& values, const std::vector<size_t>& blobs,
                       const std::vector<vyData*>& bound, std::vector<size_t>& misfits) {
  // Only number columns and bound values look at their cells, so that the
  // texts of other columns stay undecoded.
  misfits.clear();
  if (!blobs.empty()) misfits = blobs;
  const bool anyBlob = !blobs.empty();
  const auto isBlob = [&blobs](size_t c) { return std::binary_search(blobs.begin(), blobs.end(), c); };
  for (size_t c : numberColumns) {
    const vyioValue::Kind kind = values.Kind(c);
    if (kind == vyioValue::Kind::Null || kind == vyioValue::Kind::Integer) continue;  // the usual cells
    if (!NumberFits(fields[c], values[c]) && !(anyBlob && isBlob(c))) misfits.push_back(c);
  }
  const size_t columns = bound.size();
  for (size_t c = 0; c < columns; ++c) {
    vyData* value = bound[c];
    if (!value) continue;
    const vyioValue& cell = values[c];
    if (!value->Holds(cell) && !(anyBlob && isBlob(c))) misfits.push_back(c);
    value->Load(cell);
  }
  if (misfits.size() > 1) {
    std::sort(misfits.begin(), misfits.end());
    misfits.erase(std::unique(misfits.begin(), misfits.end()), misfits.end());
  }
}

void vyioMisfits::KeepEach(const std::vector<size_t>& columns, const vyioStoredRecord& buffer,
                           const std::vector<vyData*>& bound) {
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
