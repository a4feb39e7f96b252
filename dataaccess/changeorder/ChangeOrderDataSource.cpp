/*
 * Supplies what is particular to change orders: the registry script, the sorts and the filter
 * template. The sort numbers are repeated in LeadsWithJob of the filter translators, so a new sort
 * led by the job must be added there as well to be narrowed by a range.
 */
#include "dataaccess/changeorder/ChangeOrderDataSource.h"

#include "dataaccess/framework/Registration.h"

#include <array>

CChangeOrderDataSource::~CChangeOrderDataSource() { CloseTable(); }

QString CChangeOrderDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_ChangeOrderDataSource, "ChangeOrderDataSource",
                               "Brackwater Change Management ChangeOrderDataSource Class");
}

const SortMap& CChangeOrderDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 39, {"QZJobID", "ID"});
    AddSort(map, 44, {"QZJobID", "NumberSortAs", "ID"});
    AddSort(map, 45, {"QZJobID", "Number", "ID"});
    return map;
  }();
  return sorts;
}

// The template's place in the array is its filter id, matching ChangeOrderFilterJob and the order
// of FilterTranslators.
std::span<const CComBSTR> CChangeOrderDataSource::FilterTemplates() {
  static const std::array<CComBSTR, 1> templates{MakeFilterTemplate({{"QZJobID", 0}})};
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CChangeOrderDataSource);
VY_OBJECT_ENTRY(CChangeOrderBookmark);
