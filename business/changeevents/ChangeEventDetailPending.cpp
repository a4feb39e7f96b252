// The members of IChangeEventDetail whose rules are not built yet (amounts
// and totals, job-cost coding, vendor and commitment, status, estimates and
// transactions): each answers E_NOTIMPL and changes nothing.
#include "business/changeevents/ChangeEventDetail.h"

// Answers each of these interface members with E_NOTIMPL, a failure code that FAILED catches, so a
// caller that checks its results sees the call as refused. The parameters are unnamed and unread:
// null pointers are not checked and no setter's value reaches a property. No events run, no
// transaction is recorded and no totals are recalculated.
HRESULT CChangeEventDetail::put_QZJobID(LONG) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_ContractItem(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_SpecSection(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_Description(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_ProductionUnitDescription(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_CommittmentNumber(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_VendorContact(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_PhaseCodeItem(BSTR) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::SetDetailReadOnly(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::AddContactsToJobContactCollection(IUnknown*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::DoesCommitmentMatchVendor(BSTR, BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PrefillCommitmentNumber() { return E_NOTIMPL; }
HRESULT CChangeEventDetail::ResetContractItemReadOnlyStatus() { return E_NOTIMPL; }
// The out pointer is not cleared, so after the failure it still holds what the caller put there
// and must not be used or released as a result. The same holds for the other members here that
// take one.
HRESULT CChangeEventDetail::GetLightChangeEvent(ILightChangeEvent**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::GetLightChangeOrder(ILightChangeOrder**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::GetChangeEventNumberFromID(LONG, BSTR*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::RemoveCommitmentCOLink(ICommitmentCODetail**) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::ValidateContractItemForPrefill(VARIANT, EnumQZCIValidation*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::PrefillFromUnitPriceContractItem(VARIANT) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::get_CommitmentCONumber(BSTR*) { return E_NOTIMPL; }
HRESULT CChangeEventDetail::put_UnitPriceContractItem(VARIANT_BOOL) { return E_NOTIMPL; }
