// The change-event data source: the change events (table 18 of the document
// file "QZD") with their document contacts, notes and file links, read and
// written by property, walked in one of five sorts, narrowed by change order,
// job, status and contract, and locked.  It registers "QZD" with the suite's
// data-file manager.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/change/ChangeEventFilterTranslators.h"
#include "dataaccess/change/ChangeEventBookmark.h"
#include "dataaccess/change/ChangeEventCursor.h"
#include "dataaccess/change/ChangeEventPropertyHandler.h"
#include "dataaccess/framework/DocumentDataSource.h"

#include <span>

// The class's own dual interface: no members of its own.
struct IChangeEventDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<IChangeEventDataSource> = MakeGuid("C41DB2AF-8A07-49A0-9422-C09CD74F3ACB");
VY_DISPATCH_TABLE(IChangeEventDataSource)

// The change-event filters, by filter id.
enum ChangeEventFilters : long {
  ChangeEventFilterNone = -1,
  ChangeEventFilterChangeOrder = 0,
  ChangeEventFilterJobChangeOrderStatus = 1,
  ChangeEventFilterJobChangeOrderContractStatus = 2,
  ChangeEventFilterJob = 3,
};

class CChangeEventDataSource
    : public CDocumentDataSource<CChangeEventDataSource, IChangeEventDataSource, &CLSID_ChangeEventDataSource,
                                 CChangeEventPropertyHandler, CChangeEventBookmark, CChangeEventCursor> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventDataSource";
  static constexpr char kClassName[] = "CChangeEventDataSource";
  static constexpr short kTable = CChangeEventCursor::kTable;
  static constexpr bool kOpensWholeFile = false;
  static constexpr long kMessageNotInitialized = 102;
  static constexpr long kDocumentKind = CChangeEventCursor::kDocumentKind;
  static constexpr char kIdColumn[] = "CEID";
  static constexpr char kJobColumn[] = "CEJOBID";
  static constexpr char kParentColumn[] = "";

  ~CChangeEventDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators =
      FilterTranslatorList<CCEChangeOrderFilterTranslator, CCEJobChangeOrderStatusFilterTranslator,
                           CCEJobChangeOrderContractStatusFilterTranslator, CCEJobIDFilterTranslator>;
};
