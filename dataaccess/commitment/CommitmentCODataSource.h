// The commitment change-order data source: the commitment change orders
// (table 24 of the document file "QZD", opened by its name alone) with their
// document contacts, notes and file links, read and written by property,
// walked in one of three sorts, narrowed to one commitment or one number on
// one commitment, and locked.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/commitment/CommitmentCOBookmark.h"
#include "dataaccess/commitment/CommitmentCOFilterTranslators.h"
#include "dataaccess/commitment/CommitmentCOPropertyHandler.h"
#include "dataaccess/framework/DocumentDataSource.h"

#include <span>

// The class's own dual interface: no members of its own.
struct ICommitmentCODataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<ICommitmentCODataSource> = MakeGuid("F9486B39-C920-476F-A6AF-5906046F3861");
VY_DISPATCH_TABLE(ICommitmentCODataSource)

// The commitment change-order filters, by filter id.
enum CommitmentCOFilters : long {
  CommitmentCOFilterNone = -1,
  CommitmentCOFilterCommitment = 0,
  CommitmentCOFilterCommitmentNumber = 1,
};

class CCommitmentCODataSource
    : public CDocumentDataSource<CCommitmentCODataSource, ICommitmentCODataSource, &CLSID_CommitmentCODataSource,
                                 CCommitmentCOPropertyHandler, CCommitmentCOBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCODataSource";
  static constexpr char kClassName[] = "CCommitmentCODataSource";
  static constexpr short kTable = 24;
  static constexpr bool kOpensWholeFile = true;
  static constexpr long kMessageNotInitialized = 118;
  static constexpr long kDocumentKind = 12;
  static constexpr char kIdColumn[] = "CCID";
  static constexpr char kJobColumn[] = "CCJOB";
  static constexpr char kParentColumn[] = "";

  ~CCommitmentCODataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators =
      FilterTranslatorList<CCommitmentCOForCommitmentFilterTranslator, CCommitmentCOForCommitmentNumberFilterTranslator>;
};
