// The commitment change-order detail data source: the lines of commitment
// change orders (table 25 of the document file "QZD", opened by its name
// alone) with their document contacts, read and written by property, walked
// in one of four sorts, narrowed to one commitment change order, one change
// request, or the other change orders' lines of one commitment, and locked.
#pragma once

#include "dataaccess/Alterstore_i.h"
#include "dataaccess/commitment/CommitmentCODetailBookmark.h"
#include "dataaccess/commitment/CommitmentCODetailFilterTranslators.h"
#include "dataaccess/commitment/CommitmentCODetailPropertyHandler.h"
#include "dataaccess/framework/DocumentDataSource.h"

#include <span>

// The class's own dual interface: no members of its own.
struct ICommitmentCODetailDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<ICommitmentCODetailDataSource> = MakeGuid("8DEED662-353D-4690-99AD-7B3788DAA318");
VY_DISPATCH_TABLE(ICommitmentCODetailDataSource)

// The commitment change-order detail filters, by filter id.
enum CommitmentCODetailFilters : long {
  CommitmentCODetailFilterNone = -1,
  CommitmentCODetailFilterCommitmentCO = 0,
  CommitmentCODetailFilterChangeRequest = 1,
  CommitmentCODetailFilterCommitmentItem = 2,
};

class CCommitmentCODetailDataSource
    : public CDocumentDataSource<CCommitmentCODetailDataSource, ICommitmentCODetailDataSource,
                                 &CLSID_CommitmentCODetailDataSource, CCommitmentCODetailPropertyHandler,
                                 CCommitmentCODetailBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCODetailDataSource";
  static constexpr char kClassName[] = "CCommitmentCODetailDataSource";
  static constexpr short kTable = 25;
  static constexpr bool kOpensWholeFile = true;
  static constexpr long kMessageNotInitialized = 120;
  static constexpr long kDocumentKind = 13;
  static constexpr char kIdColumn[] = "CCDID";
  static constexpr char kJobColumn[] = "CCDJID";
  static constexpr char kParentColumn[] = "CCDCCID";

  ~CCommitmentCODetailDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators = FilterTranslatorList<CCommitmentCODetailForCommitmentCOFilterTranslator,
                                                 CCommitmentCODetailForChangeRequestIDFilterTranslator,
                                                 CCommitmentCODetailForCommitmentItemFilterTranslator>;
};
