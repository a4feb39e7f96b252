/*
 * Builds a key range in three passes. KeyFields reads which fields make up the key, GreatestValue
 * sets the upper bound of each field to its type's maximum where it has one, and the conditions
 * then narrow the named fields to a single value. The finished range is stored under the handle
 * from xr_init_ranges, which passes to the caller.
 */
#include "core/lookups/qzrangefilter.h"

#include "core/fieldcoreconstants.h"
#include "vycommon/ranges.h"
#include "vycommon/values.h"
#include "vycommon/xio.h"

#include <QStringList>
#include <cmath>
#include <map>

namespace {

constexpr short kRangeLevel = 1;
constexpr short kGreatestYear = 9999;
constexpr short kGreatestMonth = 12;
constexpr short kGreatestDay = 31;
constexpr short kEveryTimePart = -1;
constexpr double kGreatestItem = -1.0;

// The key's fields in key order (the index's, or with no index the whole
// record's), with their definitions.
std::vector<std::pair<short, xio_fld_def>> KeyFields(short file, short table, short index) {
  // The numbers stay empty when the definition can't be read, so the range is then set up with no
  // key fields. A record with firstField 10 and fieldCount 3 gives 10, 11 and 12.
  std::vector<short> numbers;
  if (index != 0) {
    xio_key_def key;
    if (xio_get_key_def(file, table, index, key) == 0) numbers = key.fields;
  } else {
    xio_rec_def record;
    if (xio_get_rec_def(file, table, record) == 0) {
      for (short n = 0; n < record.fieldCount; ++n) numbers.push_back(static_cast<short>(record.firstField + n));
    }
  }
  std::vector<std::pair<short, xio_fld_def>> fields;
  for (short number : numbers) {
    xio_fld_def def;
    if (xio_get_fld_def(file, number, def) == 0) fields.emplace_back(number, def);
  }
  return fields;
}

// The greatest value of a field's type, as the layer's high key takes it;
// false for a type whose high key stays open.
bool GreatestValue(const xio_fld_def& field, x_value_def& value) {
  value.Clear();
  switch (static_cast<vyioFieldType>(field.type)) {
    // A field with 4 digits gets 10^4 - 1 = 9999.
    case vyioFieldType::Number: value.number = std::pow(10.0, field.digits) - 1; return true;
    case vyioFieldType::Bool: value.word = 1; return true;
    case vyioFieldType::Date: value.date = {kGreatestMonth, kGreatestDay, kGreatestYear}; return true;
    case vyioFieldType::Time:
      value.time = {kEveryTimePart, kEveryTimePart, kEveryTimePart, kEveryTimePart};
      return true;
    case vyioFieldType::Choice:
    case vyioFieldType::ItemList:
    case vyioFieldType::SSNum: value.number = kGreatestItem; return true;
    default: return false;
  }
}

}  // namespace

int ConstructRangeFilter(short commandId, short fileNumber, short tableId, short indexId,
                         std::vector<RangeFilterVal>& conditions) {
  const auto fields = KeyFields(fileNumber, tableId, indexId);
  xr_setup_def setup;
  setup.commandId = commandId;
  setup.fileNum = fileNumber;
  setup.table = tableId;
  setup.index = indexId;
  QStringList names;
  for (const auto& [number, def] : fields) names << def.name;
  setup.fields = names.join(u',');
  const short handle = xr_init_ranges(setup);
  if (handle == 0) return 0;
  (void)xr_set_level(handle, kRangeLevel);
  xr_range_def range;
  // This pass must come before the conditions, which overwrite the upper bound of their own
  // fields.
  for (const auto& [number, def] : fields) {
    x_value_def greatest;
    if (GreatestValue(def, greatest)) (void)xr_put_field(handle, range.to, number, greatest);
  }
  // Writing the same value to both ends leaves only records equal to it. A condition with a null
  // value is skipped, so its field keeps the open bounds.
  for (const RangeFilterVal& condition : conditions) {
    if (!condition.value) continue;
    const short field = xio_num(fileNumber, kFieldByName, tableId, condition.column);
    const vyioXval value(*condition.value);
    (void)xr_put_field(handle, range.from, field, value);
    (void)xr_put_field(handle, range.to, field, value);
  }
  range.defined = 1;
  (void)xr_put_range(handle, range);
  return handle;
}
