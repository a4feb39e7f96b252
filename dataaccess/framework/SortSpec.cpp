/*
 * Compares a caller's collection of property names with one accepted sort, and fills the map of
 * such sorts.
 */
#include "dataaccess/framework/SortSpec.h"

bool CSortSpec::Matches(vyComUtils::IStringCollection* sort) const {
  if (!sort) return false;
  long count = 0;
  if (FAILED(sort->get_Count(&count)) || count != static_cast<long>(properties_.size())) return false;
  for (long index = 0; index < count; ++index) {
    CComBSTR name;
    // Order counts: "ID", "Number" does not match a sort of "Number", "ID".
    if (FAILED(sort->Item(index, &name)) || !(name == properties_[static_cast<size_t>(index)])) return false;
  }
  return true;
}

void AddSort(SortMap& map, long sortValue, std::initializer_list<const char*> properties) {
  auto* spec = new CSortSpec(sortValue);
  for (const char* property : properties) spec->AddProperty(QString::fromLatin1(property));
  // A sort value added twice keeps the later spec.
  map[sortValue] = CSpecRef<CSortSpec>(spec);
}
