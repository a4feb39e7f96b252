// The restricted mode of a change event, and the values that only the
// transactions and the save write.
#include "business/changeevents/ChangeEvent.h"

#include "business/changeevents/PlainAccessors.h"

namespace {
const CComBSTR& QZJobIDName() {
  static const CComBSTR name(QStringLiteral("QZJobID"));
  return name;
}
const CComBSTR& ContractName() {
  static const CComBSTR name(QStringLiteral("Contract"));
  return name;
}
}  // namespace

HRESULT CChangeEvent::SetRestricted(EnumRestrictedModeType mode) {
  restrictedMode_ = mode;
  return S_OK;
}

HRESULT CChangeEvent::GetRestricted(EnumRestrictedModeType* mode) {
  if (mode) *mode = restrictedMode_;
  return S_OK;
}

// An event made from a request for information keeps its job; one made
// inside a change order keeps its job and contract.
HRESULT CChangeEvent::DoRestrictedModeUpdate() {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::DoRestrictedModeUpdate()", [&] {
    if (restrictedMode_ == RM_RFI_RESTRICTED || restrictedMode_ == RM_CHANGE_ORDER_RESTRICTED) {
      (void)UpdateReadOnlyStatus(QZJobIDName(), true);
    }
    if (restrictedMode_ == RM_CHANGE_ORDER_RESTRICTED) (void)UpdateReadOnlyStatus(ContractName(), true);
    return S_OK;
  });
}

HRESULT CChangeEvent::LockDownQZJobID() {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::LockDownQZJobID()",
                                                 [&] { return UpdateReadOnlyStatus(QZJobIDName(), true); });
}

// A refused check is reported and the date is still stored: the date comes
// from the change order, whose approval stands whatever the event's state.
HRESULT CChangeEvent::put_ProceedOrApprovalDate(DATE date) {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_ProceedOrApprovalDate()", [&] {
    const CComBSTR name(QStringLiteral("ProceedOrApprovalDate"));
    (void)BeforePropertyPut(name, changeevents::ProposedValue<DATE_DomainPropertyPolicies>(date));
    auto* typed = dynamic_cast<CDomainProperty<DATE_DomainPropertyPolicies>*>(GetDomainProperty(name));
    return typed ? typed->PutTypedValue(date, true) : E_UNEXPECTED;
  });
}

// The sequence is given only by the numbering; the actual statuses and
// dates only by the transactions and the save.
HRESULT CChangeEvent::put_Sequence(LONG) { return E_NOTIMPL; }
HRESULT CChangeEvent::put_ActualEstimateStatus(EnumCEEstimateStatusType) { return E_NOTIMPL; }
HRESULT CChangeEvent::put_ActualRevenueStatus(EnumCEStatusType) { return E_NOTIMPL; }
HRESULT CChangeEvent::put_ActualEstimateSentDate(DATE) { return E_NOTIMPL; }
HRESULT CChangeEvent::put_ActualRevenueSentDate(DATE) { return E_NOTIMPL; }
HRESULT CChangeEvent::put_EstimateTransactionsSent(LONG) { return E_NOTIMPL; }

HRESULT CChangeEvent::get_EstimateTransactionsSent(LONG* sent) {
  if (sent) *sent = estimateTransactionsSent_;
  return S_OK;
}
