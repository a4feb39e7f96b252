// The commitment change-order data source's filters: the change orders of one
// commitment, and the change order with one number on one commitment.  Both
// take text values and become a range on the index that leads with their
// columns, else a row condition.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

namespace vyCommitmentCOFilters {
// The sorts whose indexes lead with the commitment ("CCC", "CCSORTN", "CCID")
// and with the commitment and the number ("CCC", "CCNUM", "CCID").
inline constexpr long kSortCommitmentNumberSortAs = 65;
inline constexpr long kSortCommitmentNumber = 75;
}  // namespace vyCommitmentCOFilters

// Filter 0: ("Commitment").
class CCommitmentCOForCommitmentFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 1: ("Commitment", "Number" joined with and).
class CCommitmentCOForCommitmentNumberFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
