/*
 * Keeps the process's key ranges in a map of handles behind one mutex, and turns the values put
 * for key fields into bounds per column. A caller takes a handle, fills the key images of its own
 * range definition with xr_put_field and hands them over with xr_put_range; until then the
 * handle's bounds limit nothing. Each xr_put_range replaces the bounds whole, and
 * vyioRangeBoundsOf gives out a copy, so a reader compares versions to learn that its copy is out
 * of date.
 */
#include "vycommon/ranges.h"

#include "vycommon/fieldvalue.h"
#include "vycommon/openfile.h"

#include <mutex>

namespace {

struct Range {
  xr_setup_def setup;
  // Weak, so that a range does not keep its file open; once the file is gone, putting fields or
  // ranges answers 1.
  std::weak_ptr<vyioOpenFile> file;
  short level = 0;
  vyioRangeBounds bounds;
};

std::mutex& RangesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<short, Range>& Ranges() {
  static std::map<short, Range> ranges;
  return ranges;
}

// One counter serves all ranges, so a handle that is freed and given out again does not repeat a
// version. The first number is 1, which leaves 0 for bounds that were never filled.
quint64 NextVersion() {
  static std::atomic<quint64> version{0};
  return ++version;
}

// Choices, item lists and social-security numbers take -1 (and nothing
// else) for their greatest value in a high key: no bound.
bool IsGreatestOfItsKind(const vyioFieldInfo& field, const x_value_def& value) {
  const bool kind = field.type == vyioFieldType::Choice || field.type == vyioFieldType::ItemList ||
                    field.type == vyioFieldType::SSNum;
  return kind && value.number == -1.0 && value.word == 0 && value.text.isEmpty();
}

// The stored form of a value record's member for a field of a kind.  A high
// key filled with the greatest date or time keeps it (no such date or time
// exists as a value).
vyioValue StoredValue(const vyioFieldInfo& field, const x_value_def& value) {
  // A negative hour marks the greatest time. It is stored as 8640001, one more than the hundredths
  // of a second in a day, so it sorts after every real time.
  if (field.type == vyioFieldType::Time && value.time.hour < 0)
    return vyioValue::FromInteger(24LL * 3600 * 100 + 1);
  // Dates are stored here as year, month and day digits. The day is not looked at, so any day in
  // December 9999 becomes 99991231.
  if (field.type == vyioFieldType::Date && value.date.year >= 9999 && value.date.month >= 12)
    return vyioValue::FromInteger(99991231);
  auto typed = vyioValueForField(field);
  vyioValue stored;
  typed->SetVal(vyioXval(value));
  typed->Store(stored);
  return stored;
}

}  // namespace

short xr_init_ranges(const xr_setup_def& setup) {
  auto file = vyioFileTable::Find(setup.fileNum);
  if (!file || !file->Dictionary().Table(setup.table)) return 0;
  std::lock_guard lock(RangesMutex());
  static short last = 0;
  // The search goes on from the last handle given, so a freed one is not reused until the count
  // has passed 32767 and begun again at 1. That many tries visit each handle once; when all are
  // taken the answer is 0, which is therefore never a handle.
  for (int tries = 0; tries < 32767; ++tries) {
    last = static_cast<short>(last >= 32767 ? 1 : last + 1);
    if (Ranges().count(last)) continue;
    Range range;
    range.setup = setup;
    range.file = file;
    range.bounds.table = setup.table;
    range.bounds.version = NextVersion();
    Ranges()[last] = std::move(range);
    return last;
  }
  return 0;
}

short xr_set_level(short handle, short level) {
  std::lock_guard lock(RangesMutex());
  auto it = Ranges().find(handle);
  if (it == Ranges().end()) return 1;
  it->second.level = level;
  return 0;
}

short xr_put_field(short handle, xr_key_def& key, short field, const x_value_def& value) {
  std::shared_ptr<vyioOpenFile> file;
  {
    std::lock_guard lock(RangesMutex());
    auto it = Ranges().find(handle);
    if (it == Ranges().end()) return 1;
    // The lock covers only the lookup: the key image belongs to the caller, and the shared pointer
    // keeps the file alive during the conversion.
    file = it->second.file.lock();
  }
  const vyioFieldInfo* info = file ? file->Dictionary().Field(field) : nullptr;
  if (!info) return 1;
  if (IsGreatestOfItsKind(*info, value)) {
    // Erasing also drops a value put earlier for the field, which would otherwise stay as a bound.
    // The function cannot tell a low key from a high one, so the field is left open in either.
    key.fields.erase(field);
    return 0;
  }
  key.fields[field] = StoredValue(*info, value);
  return 0;
}

short xr_put_range(short handle, const xr_range_def& range) {
  std::lock_guard lock(RangesMutex());
  auto it = Ranges().find(handle);
  if (it == Ranges().end()) return 1;
  auto file = it->second.file.lock();
  if (!file) return 1;
  vyioRangeBounds bounds;
  bounds.table = it->second.setup.table;
  bounds.version = NextVersion();
  if (range.defined) {
    // Gathers both keys by field number: from {1: 5} and to {1: 9, 2: 3} give field 1 between 5
    // and 9, and field 2 at most 3.
    std::map<short, vyioRangeBounds::Bound> byField;
    for (const auto& [field, value] : range.from.fields) {
      auto& bound = byField[field];
      bound.hasLow = true;
      bound.low = value;
    }
    for (const auto& [field, value] : range.to.fields) {
      auto& bound = byField[field];
      bound.hasHigh = true;
      bound.high = value;
    }
    for (auto& [field, bound] : byField) {
      const vyioFieldInfo* info = file->Dictionary().Field(field);
      // A field that is unknown or belongs to another table is dropped without an error, and the
      // call still answers 0.
      if (!info || info->table != bounds.table) continue;
      bound.column = info->name;
      bounds.bounds.push_back(std::move(bound));
    }
  }
  it->second.bounds = std::move(bounds);
  return 0;
}

short xr_term_ranges(short handle) {
  std::lock_guard lock(RangesMutex());
  return Ranges().erase(handle) ? 0 : 1;
}

bool vyioRangeBoundsOf(short handle, vyioRangeBounds& bounds) {
  std::lock_guard lock(RangesMutex());
  auto it = Ranges().find(handle);
  if (it == Ranges().end()) return false;
  bounds = it->second.bounds;
  return true;
}
