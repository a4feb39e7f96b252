// The members of IChangeEventDetail whose rules are not built yet (amounts
// and totals, job-cost coding, vendor and commitment, status, estimates and
// transactions): each answers E_NOTIMPL and changes nothing.
#include "business/changeevents/ChangeEventDetail.h"

HRESULT CChangeEventDetail::SetTransactionHandler(ICETransactionHandler*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PopulateTransactionMap(EnumTransactionPopuateFor) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::ReverseTransactionData() { return E_NOTIMPL; }
