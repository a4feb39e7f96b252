// The change-order data source: the change orders (table 22 of the document
// file "QZD") with their document contacts, notes and file links, read and
// written by property, walked in one of four sorts, narrowed to one job, and
// locked.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/changeorder/ChangeOrderBookmark.h"
#include "dataaccess/changeorder/ChangeOrderFilterTranslators.h"
#include "dataaccess/changeorder/ChangeOrderPropertyHandler.h"
#include "dataaccess/framework/DocumentDataSource.h"

#include <span>

// The class's own dual interface: no members of its own.
struct IChangeOrderDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<IChangeOrderDataSource> = MakeGuid("677C3095-C226-467E-A8E4-DA747E0FB644");
VY_DISPATCH_TABLE(IChangeOrderDataSource)

// The change-order filters, by filter id.
enum ChangeOrderFilters : long { ChangeOrderFilterNone = -1, ChangeOrderFilterJob = 0 };

class CChangeOrderDataSource
    : public CDocumentDataSource<CChangeOrderDataSource, IChangeOrderDataSource, &CLSID_ChangeOrderDataSource,
                                 CChangeOrderPropertyHandler, CChangeOrderBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrderDataSource";
  static constexpr char kClassName[] = "CChangeOrderDataSource";
  static constexpr short kTable = 22;
  static constexpr bool kOpensWholeFile = false;
  static constexpr long kMessageNotInitialized = 107;
  static constexpr long kDocumentKind = 11;
  static constexpr char kIdColumn[] = "COID";
  static constexpr char kJobColumn[] = "COJOBID";
  static constexpr char kParentColumn[] = "";

  ~CChangeOrderDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators = FilterTranslatorList<CChangeOrderJobIDFilterTranslator>;
};
