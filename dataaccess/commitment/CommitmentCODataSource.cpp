/*
 * Supplies the registry script, sorts and filter templates of the commitment change orders. Two
 * sort numbers come from the constants in vyCommitmentCOFilters, so the sort map cannot drift from
 * other users of those constants.
 */
#include "dataaccess/commitment/CommitmentCODataSource.h"

#include "dataaccess/framework/Registration.h"

#include <array>

CCommitmentCODataSource::~CCommitmentCODataSource() { CloseTable(); }

QString CCommitmentCODataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CommitmentCODataSource, "CommitmentCODataSource", "CommitmentCODataSource Class");
}

// The map is built on the first call and kept, so the returned reference stays valid. ID ends each
// key and settles the order of rows with equal numbers.
const SortMap& CCommitmentCODataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, vyCommitmentCOFilters::kSortCommitmentNumberSortAs, {"Commitment", "NumberSortAs", "ID"});
    AddSort(map, vyCommitmentCOFilters::kSortCommitmentNumber, {"Commitment", "Number", "ID"});
    return map;
  }();
  return sorts;
}

// The order must match CommitmentCOFilters and FilterTranslators: index 1 is the commitment with a
// number.
std::span<const CComBSTR> CCommitmentCODataSource::FilterTemplates() {
  static const std::array<CComBSTR, 2> templates{
      MakeFilterTemplate({{"Commitment", 0}}),
      MakeFilterTemplate({{"Commitment", 0}, {"Number", 1}}),
  };
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CCommitmentCODataSource);
VY_OBJECT_ENTRY(CCommitmentCOBookmark);
