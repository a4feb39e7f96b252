// The change events of a change order: the set of linked change events and
// the set of those taken off it, adding and removing one, and the coupling
// of the order's status, number, contract item and estimates to them.
#include "business/changeorders/ChangeOrder.h"

HRESULT CChangeOrder::GetRemovedChangeEventSet(IChangeEventMemoryContainer**) { return E_NOTIMPL; }
HRESULT CChangeOrder::GetChangeEventSet(IChangeEventMemoryContainer**) { return E_NOTIMPL; }
HRESULT CChangeOrder::RemoveChangeEvent(LONG, vyMiddleLayerBusiness::IPersistentObject**) { return E_NOTIMPL; }
HRESULT CChangeOrder::AddChangeEvent(LONG, AddChangeEventStatusEnum*, vyComUtils::IStringCollection*) {
  return E_NOTIMPL;
}
HRESULT CChangeOrder::CanAddExistingChangeEvents(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeOrder::CanAddNewChangeEvents(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeOrder::ChangeEventsEstimateStatusRange(VARIANT_BOOL*, VARIANT_BOOL*, VARIANT_BOOL*, VARIANT_BOOL*) {
  return E_NOTIMPL;
}
HRESULT CChangeOrder::SetChangeEventEstimates(EnumCEEstimateStatusType, DATE) { return E_NOTIMPL; }
HRESULT CChangeOrder::SetTransactionManagers(IUnknown*, IUnknown*) { return E_NOTIMPL; }
HRESULT CChangeOrder::UpdateTotal() { return E_NOTIMPL; }
HRESULT CChangeOrder::GetChangeEventPrefills(vyComUtils::IPairCollection**) { return E_NOTIMPL; }
HRESULT CChangeOrder::AddNewChangeEvent(vyMiddleLayerBusiness::IPersistentObject*, AddChangeEventStatusEnum*) {
  return E_NOTIMPL;
}
HRESULT CChangeOrder::GetIncompleteChangeEvents(vyComUtils::IStringCollection*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeOrder::CanEditChangeEvents(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CChangeOrder::GetUnsentEstimates(vyComUtils::IStringCollection*) { return E_NOTIMPL; }
HRESULT CChangeOrder::put_ContractItem(BSTR) { return E_NOTIMPL; }
HRESULT CChangeOrder::_AddChangeEvent(IUnknown*, AddChangeEventStatusEnum*, long) { return E_NOTIMPL; }
HRESULT CChangeOrder::GetCEStatus(EnumCEStatusType*, QZChangeOrderStatusEnum, VARIANT_BOOL, VARIANT_BOOL) {
  return E_NOTIMPL;
}
HRESULT CChangeOrder::GetChangeOrderIDAndStatusPrefillValue(VARIANT*) { return E_NOTIMPL; }
HRESULT CChangeOrder::UpdateAllChangeEventsStatus() { return E_NOTIMPL; }
HRESULT CChangeOrder::UpdateAllChangeEventsChangeOrderNumber() { return E_NOTIMPL; }
HRESULT CChangeOrder::IsValid(VARIANT_BOOL*, IValidationFailure**) { return E_NOTIMPL; }
