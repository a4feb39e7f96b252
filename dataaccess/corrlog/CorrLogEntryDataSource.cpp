#include "dataaccess/corrlog/CorrLogEntryDataSource.h"

#include "dataaccess/framework/Registration.h"

#include <array>

CCorrLogEntryDataSource::~CCorrLogEntryDataSource() { CloseTable(); }

QString CCorrLogEntryDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CorrLogEntryDataSource, "CorrLogEntryDataSource",
                               "Brackwater Correspondence Log CorrLogEntryDataSource Class");
}

const SortMap& CCorrLogEntryDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, kIdSort, {"ID"});
    AddSort(map, kJobDateSort, {"JobID", "Date", "ID"});
    AddSort(map, kJobSort, {"JobID", "ID"});
    return map;
  }();
  return sorts;
}

std::span<const CComBSTR> CCorrLogEntryDataSource::FilterTemplates() {
  static const std::array<CComBSTR, 1> templates{MakeFilterTemplate({{"JobID", 0}})};
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CCorrLogEntryDataSource);
VY_OBJECT_ENTRY(CCorrLogEntryBookmark);
