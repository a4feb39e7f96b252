// The members of IChangeEvent whose rules are not built yet: each answers
// E_NOTIMPL and changes nothing, so that a caller learns plainly that the
// operation is not available rather than getting a half-done change.
#include "business/changeevents/ChangeEvent.h"

// The status and the change-order link.

// The job, contract and read-only rules.

// Totals and cost transactions.
HRESULT CChangeEvent::HasTransactionDataChanged(VARIANT_BOOL*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEvent::AreAnyEstimatesMissing(VARIANT_BOOL*) { return E_NOTIMPL; }

// Completeness.

// Rules that population, saving and deleting call.
