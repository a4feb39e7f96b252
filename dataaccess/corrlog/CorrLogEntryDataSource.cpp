/*
 * Supplies the tables that describe the correspondence-log data source: its registry script, its
 * sorts and its filter template. Sort numbers do double duty, since MakeCursor takes the index
 * from the number modulo kDescending and the direction from its size.
 */
#include "dataaccess/corrlog/CorrLogEntryDataSource.h"

#include "dataaccess/framework/Registration.h"

#include <array>

namespace {

// The log window's sortable columns and the index (job, column, id) of each
// (the document file's dictionary, core/records/qzdcorrlogtable.cpp).
struct ColumnSort {
  // Must stay below kDescending (100), or IndexOfSort would give another index.
  long index;
  const char* property;
};
constexpr ColumnSort kColumnSorts[] = {
    {3, "Time"},         {4, "FileName"},    {5, "FromXML"},     {6, "ToXML"},    {7, "CcXML"},
    {8, "Subject"},      {9, "Status"},      {10, "DueBy"},      {11, "Urgency"}, {12, "CompletedOn"},
    {13, "Resolution"},  {14, "Type"},       {15, "SentVia"},    {16, "Comments"}, {17, "SpecSection"}};

}  // namespace

// Closes the table while the derived object is still whole, before any base destructor runs.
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
    AddSort(map, kJobDateSort + kDescending, {"JobID", "Date", "ID", kDescendingName});
    // Each column gives two sorts on one index: "Subject" is 8 ascending and 108 descending, and
    // 108 % 100 leads back to index 8.
    for (const ColumnSort& column : kColumnSorts) {
      AddSort(map, column.index, {"JobID", column.property, "ID"});
      AddSort(map, column.index + kDescending, {"JobID", column.property, "ID", kDescendingName});
    }
    return map;
  }();
  return sorts;
}

std::span<const CComBSTR> CCorrLogEntryDataSource::FilterTemplates() {
  // FindFilterId tries this template before the search shape, which a lone job item would also
  // fit.
  static const std::array<CComBSTR, 1> templates{MakeFilterTemplate({{"JobID", 0}})};
  return templates;
}

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CCorrLogEntryDataSource);
VY_OBJECT_ENTRY(CCorrLogEntryBookmark);
