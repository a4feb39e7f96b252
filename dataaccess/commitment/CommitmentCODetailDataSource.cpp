/*
 * Supplies the registry script, sorts and filter templates of the commitment change-order lines.
 * Filters are known by their index, so the templates, the enum and the translator list have to
 * stay in the same order.
 */
#include "dataaccess/commitment/CommitmentCODetailDataSource.h"

#include "dataaccess/framework/Registration.h"

#include <array>

CCommitmentCODetailDataSource::~CCommitmentCODetailDataSource() { CloseTable(); }

QString CCommitmentCODetailDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CommitmentCODetailDataSource, "CommitmentCODetailDataSource",
                               "CommitmentCODetailDataSource Class");
}

const SortMap& CCommitmentCODetailDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    // This key does not include ID, so it leaves the order open among lines with the same
    // commitment and item.
    AddSort(map, 67, {"Commitment", "CommitmentItem"});
    AddSort(map, vyCommitmentCODetailFilters::kSortChangeRequest, {"ChangeRequestID", "CommitmentCOID"});
    AddSort(map, vyCommitmentCODetailFilters::kSortCommitmentCO, {"CommitmentCOID", "ID"});
    return map;
  }();
  return sorts;
}

// The third template is for a commitment's lines on change orders other than the given one, and
// its CommitmentCOID is the only item with a third value. No item number takes part in it.
std::span<const CComBSTR> CCommitmentCODetailDataSource::FilterTemplates() {
  static const std::array<CComBSTR, 3> templates{
      MakeFilterTemplate({{"CommitmentCOID", 0}}),
      MakeFilterTemplate({{"ChangeRequestID", 0}}),
      MakeFilterTemplate({{"Commitment", 0}, {"CommitmentCOID", 1, 1}}),
  };
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CCommitmentCODetailDataSource);
VY_OBJECT_ENTRY(CCommitmentCODetailBookmark);
