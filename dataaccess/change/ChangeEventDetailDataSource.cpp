/*
 * Gives the change-event-detail data source its sorts and its two filter shapes, each list built
 * once on first use and handed out by reference or span.
 */
#include "dataaccess/change/ChangeEventDetailDataSource.h"

#include "dataaccess/change/ChangeEventDetailFilterTranslators.h"
#include "dataaccess/framework/Registration.h"

#include <array>

CChangeEventDetailDataSource::~CChangeEventDetailDataSource() { CloseTable(); }

QString CChangeEventDetailDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_ChangeEventDetailDataSource, "ChangeEventDetailDataSource",
                               "Brackwater Change Management ChangeEventDetailDataSource Class");
}

const SortMap& CChangeEventDetailDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 55, {"ChangeEventID", "ID"});
    // The two named sorts take their numbers from the constants the filter translators test, so
    // both sides stay in step. Sort 55 also begins with ChangeEventID but is not the one tested
    // there.
    AddSort(map, vyChangeEventDetailFilters::kSortChangeEventSequence, {"ChangeEventID", "Sequence", "ID"});
    AddSort(map, vyChangeEventDetailFilters::kSortCommitmentNumber, {"CommittmentNumber"});
    return map;
  }();
  return sorts;
}

std::span<const CComBSTR> CChangeEventDetailDataSource::FilterTemplates() {
  // Order matters: entry 0 pairs with the change-event translator and entry 1 with the commitment
  // translator.
  static const std::array<CComBSTR, 2> templates{
      MakeFilterTemplate({{"ChangeEventID", 0}}),
      MakeFilterTemplate({{"CommittmentNumber", 0}}),
  };
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CChangeEventDetailDataSource);
VY_OBJECT_ENTRY(CChangeEventDetailBookmark);
