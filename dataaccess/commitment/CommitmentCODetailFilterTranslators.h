// The commitment change-order detail data source's filters: the details of
// one commitment change order, the details of one change request, and the
// details of one commitment that belong to other commitment change orders.
// The first two become a range on the index that leads with their column,
// else a row condition; the third is always a row condition.
#pragma once

#include "dataaccess/framework/CursorFilter.h"

namespace vyCommitmentCODetailFilters {
// The sorts whose indexes lead with the change request ("CCDCRID") and with
// the commitment change order ("CCDCCID").
inline constexpr long kSortChangeRequest = 68;
inline constexpr long kSortCommitmentCO = 70;
}  // namespace vyCommitmentCODetailFilters

// Filter 0: ("CommitmentCOID"), a whole number compared with "CCDCCID".
class CCommitmentCODetailForCommitmentCOFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 1: ("ChangeRequestID"), a whole number compared with "CCDCRID".
class CCommitmentCODetailForChangeRequestIDFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};

// Filter 2: ("Commitment", "CommitmentCOID"): the commitment is the given
// text and the commitment change order is not the given one.
class CCommitmentCODetailForCommitmentItemFilterTranslator : public CFilterTranslator {
 public:
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort, vyioCursor* cursor,
                    CCursorFilter* cursorFilter) override;
};
