/*
 * Supplies what the document data source needs to know about change events: the sorts by number,
 * each with its key properties in order, and the recognised filter shapes. Both lists are built on
 * first use and then shared by all instances.
 */
#include "dataaccess/change/ChangeEventDataSource.h"

#include "dataaccess/change/ChangeEventFilterTranslators.h"
#include "dataaccess/framework/Registration.h"

#include <array>

CChangeEventDataSource::~CChangeEventDataSource() { CloseTable(); }

QString CChangeEventDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_ChangeEventDataSource, "ChangeEventDataSource",
                               "Brackwater ChangeManagement ChangeEventDataSource Class");
}

const SortMap& CChangeEventDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 46, {"ChangeOrderID", "ID"});
    AddSort(map, 53, {"QZJobID", "Number", "ID"});
    AddSort(map, 56, {"QZJobID", "NumberSortAs", "ID"});
    AddSort(map, 54, {"QZJobID", "Sequence"});
    return map;
  }();
  return sorts;
}

std::span<const CComBSTR> CChangeEventDataSource::FilterTemplates() {
  // The position here is the filter id and must match ChangeEventFilters and the FilterTranslators
  // list: entry 2, the one with Contract, belongs to
  // CCEJobChangeOrderContractStatusFilterTranslator. The four Status entries each take a position,
  // so QZJobID is value 4, counted from 0.
  static const std::array<CComBSTR, 4> templates{
      MakeFilterTemplate({{"ChangeOrderID", 0}}),
      MakeFilterTemplate({{"Status", 0}, {"Status", 2}, {"Status", 2}, {"Status", 2}, {"QZJobID", 1},
                          {"ChangeOrderID", 1}}),
      MakeFilterTemplate({{"Status", 0}, {"Status", 2}, {"Status", 2}, {"Status", 2}, {"QZJobID", 1},
                          {"ChangeOrderID", 1}, {"Contract", 1}}),
      MakeFilterTemplate({{"QZJobID", 0}}),
  };
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CChangeEventDataSource);
VY_OBJECT_ENTRY(CChangeEventBookmark);
