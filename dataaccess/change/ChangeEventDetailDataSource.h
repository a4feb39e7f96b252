// The change-event-detail data source: the cost lines of change events
// (table 19 of the document file "QZD") with their document contacts, read
// and written by property, walked in one of four sorts, narrowed to one
// change event or one commitment number, and locked.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/change/ChangeEventDetailFilterTranslators.h"
#include "dataaccess/change/ChangeEventDetailBookmark.h"
#include "dataaccess/change/ChangeEventDetailPropertyHandler.h"
#include "dataaccess/framework/DocumentDataSource.h"

#include <span>

// The class's own dual interface: no members of its own.
struct IChangeEventDetailDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<IChangeEventDetailDataSource> = MakeGuid("3B161680-4454-4EC7-97A6-2921A6046FA5");
VY_DISPATCH_TABLE(IChangeEventDetailDataSource)

// The change-event-detail filters, by filter id.
enum ChangeEventDetailFilters : long {
  ChangeEventDetailFilterNone = -1,
  ChangeEventDetailFilterChangeEvent = 0,
  ChangeEventDetailFilterCommitment = 1,
};

class CChangeEventDetailDataSource
    : public CDocumentDataSource<CChangeEventDetailDataSource, IChangeEventDetailDataSource,
                                 &CLSID_ChangeEventDetailDataSource, CChangeEventDetailPropertyHandler,
                                 CChangeEventDetailBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventDetailDataSource";
  static constexpr char kClassName[] = "CChangeEventDetailDataSource";
  static constexpr short kTable = 19;
  static constexpr bool kOpensWholeFile = false;
  static constexpr long kMessageNotInitialized = 108;
  static constexpr long kDocumentKind = 10;
  static constexpr char kIdColumn[] = "CDID";
  static constexpr char kJobColumn[] = "CDJOBID";
  static constexpr char kParentColumn[] = "CDCEID";

  ~CChangeEventDetailDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators =
      FilterTranslatorList<CCEDetailChangeEventFilterTranslator, CCEDetailCommitmentFilterTranslator>;
};
