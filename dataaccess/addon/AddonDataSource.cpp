/*
 * Supplies what the shared data-source templates take from the add-on class: its registry script,
 * sorts, filter templates and a cursor on its table. The sorts and templates are built on first
 * use and then shared by all instances.
 */
#include "dataaccess/addon/AddonDataSource.h"

#include "dataaccess/addon/AddonFilterTranslators.h"
#include "dataaccess/framework/Registration.h"

#include <array>

// Closes the table here, while the base classes that make up the data source still exist.
CAddonDataSource::~CAddonDataSource() { CloseTable(); }

QString CAddonDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_AddonDataSource, "AddonDataSource",
                               "Brackwater Change Management AddonDataSource Class");
}

const SortMap& CAddonDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 37, {"QZJobID", "ChangeEventID", "Sequence"});
    AddSort(map, 38, {"ChangeEventID", "Sequence"});
    return map;
  }();
  return sorts;
}

std::span<const CComBSTR> CAddonDataSource::FilterTemplates() {
  // In the order of the filter ids, and of FilterTranslators in the header: 0 by change event, 1
  // by job and change event.
  static const std::array<CComBSTR, 2> templates{
      MakeFilterTemplate({{"ChangeEventID", 0}}),
      MakeFilterTemplate({{"QZJobID", 0}, {"ChangeEventID", 1}}),
  };
  return templates;
}


std::unique_ptr<vyioCursor> CAddonDataSource::MakeCursor(short index) {
  return std::make_unique<vyioCursor>(File(), kTable, index);
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CAddonDataSource);
VY_OBJECT_ENTRY(CAddonBookmark);
