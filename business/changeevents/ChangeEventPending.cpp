// The members of IChangeEvent whose rules are not built yet: each answers
// E_NOTIMPL and changes nothing, so that a caller learns plainly that the
// operation is not available rather than getting a half-done change.
#include "business/changeevents/ChangeEvent.h"

// The status and the change-order link.
HRESULT CChangeEvent::GetChangeOrderDate(LONG, DATE*) { return E_NOTIMPL; }
HRESULT CChangeEvent::RelockContainedSets(VARIANT_BOOL*) { return E_NOTIMPL; }

// The job, contract and read-only rules.
HRESULT CChangeEvent::AddContactsToJobContactCollection(IUnknown*) { return E_NOTIMPL; }
HRESULT CChangeEvent::UpdateJobContactList() { return E_NOTIMPL; }

// Completeness.

// Rules that population, saving and deleting call.
HRESULT CChangeEvent::UpdateChangeOrderNumber() { return E_NOTIMPL; }
