// The correspondence-log entry data source: the log's rows (table 26 of the
// document file "QZD") with their notes and file links, read and written by
// property, walked by id, by job, date and id (the log window's order), by
// job and id, or by job, any of the log window's columns and id, either way;
// narrowed to one job, and locked.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/corrlog/CorrLogEntryBookmark.h"
#include "dataaccess/corrlog/CorrLogEntryCursor.h"
#include "dataaccess/corrlog/CorrLogEntryFilterTranslators.h"
#include "dataaccess/corrlog/CorrLogEntryPropertyHandler.h"
#include "dataaccess/corrlog/CorrLogEntrySearchFilter.h"
#include "dataaccess/framework/DocumentDataSource.h"

#include <span>

// The class's own dual interface: no members of its own.
struct ICorrLogEntryDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<ICorrLogEntryDataSource> = MakeGuid("EF9963E2-B805-4AA1-83BE-116EE56D1CC4");
VY_DISPATCH_TABLE(ICorrLogEntryDataSource)

// The entry filters, by filter id: the job's entries, and the log window's
// search of them (CorrLogEntrySearchFilter.h).
enum CorrLogEntryFilters : long { CorrLogEntryFilterNone = -1, CorrLogEntryFilterJob = 0, CorrLogEntryFilterSearch = 1 };

class CCorrLogEntryDataSource
    : public CDocumentDataSource<CCorrLogEntryDataSource, ICorrLogEntryDataSource, &CLSID_CorrLogEntryDataSource,
                                 CCorrLogEntryPropertyHandler, CCorrLogEntryBookmark, CCorrLogEntryCursor> {
 public:
  using DocumentSource = CDocumentDataSource<CCorrLogEntryDataSource, ICorrLogEntryDataSource, &CLSID_CorrLogEntryDataSource,
                                             CCorrLogEntryPropertyHandler, CCorrLogEntryBookmark, CCorrLogEntryCursor>;
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CorrLogEntryDataSource";
  static constexpr char kClassName[] = "CCorrLogEntryDataSource";
  static constexpr short kTable = 26;
  static constexpr bool kOpensWholeFile = false;
  static constexpr long kMessageNotInitialized = 107;
  // The rows keep their contacts as contacts XML: the cursor writes no
  // document-contact rows for this kind (qzDocContact::CorrespondenceLogEntry).
  static constexpr long kDocumentKind = 23;
  static constexpr char kIdColumn[] = "CLID";
  static constexpr char kJobColumn[] = "CLJOBID";
  static constexpr char kParentColumn[] = "";
  // The sorts, each the index it runs on; a column sort (job, column, id)
  // runs on its column's index, and the same sort named with "#DESCENDING"
  // after it walks that index backwards, its value kDescending higher.
  static constexpr long kIdSort = 0;
  static constexpr long kJobDateSort = 1;
  static constexpr long kJobSort = 2;
  static constexpr long kDescending = 100;
  static constexpr char kDescendingName[] = "#DESCENDING";
  static constexpr short IndexOfSort(long sort) { return static_cast<short>(sort % kDescending); }
  static constexpr bool IsDescending(long sort) { return sort >= kDescending; }
  // Every sort but the one by id has the job as its first key.
  static constexpr bool LeadsWithJob(long sort) { return IndexOfSort(sort) != kIdSort; }

  ~CCorrLogEntryDataSource() override;

  std::unique_ptr<CCorrLogEntryCursor> MakeCursor(short sort) {
    std::unique_ptr<CCorrLogEntryCursor> cursor = DocumentSource::MakeCursor(IndexOfSort(sort));
    cursor->SetDescending(IsDescending(sort));
    return cursor;
  }

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators =
      FilterTranslatorList<CCorrLogEntryJobIDFilterTranslator, CCorrLogEntrySearchFilterTranslator>;
  // The job filter by its template; the search filter by its shape, since
  // it names any of the searched properties.
  bool FindFilterId(vyMiddleLayer::IFilterItemCollection* filter, long* filterId) {
    if (MatchFilterTemplate(filter, FilterTemplates(), filterId)) return true;
    if (!vyCorrLogSearch::IsSearchFilter(filter)) return false;
    *filterId = CorrLogEntryFilterSearch;
    return true;
  }
};
