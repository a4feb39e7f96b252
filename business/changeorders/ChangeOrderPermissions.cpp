// The user rights of a change order and the read-only states that follow
// from its status, its posting and those rights.
#include "business/changeorders/ChangeOrder.h"

#include "business/AlterwiseConstants.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "core/suite/qztiming.h"
#include "suite/vyAuthInterfaces.h"

namespace {

using namespace changeorder;
using changeevents::StoredValue;

constexpr char kChangeOrderPermissionsSource[] = "changeorderpermissions";

// Reads a text property of the order. A failed read leaves through ThrowIfFailed, so an empty
// result means an empty value and not an error.
QString StoredText(CChangeOrder& order, const char* name) {
  CComBSTR text;
  ThrowIfFailed(StoredValue<Text>(order, name, &text));
  return text.ToQString();
}

// Callers compare the result with VARIANT_TRUE or VARIANT_FALSE and not with a C++ bool, because
// VARIANT_TRUE is -1.
VARIANT_BOOL StoredFlag(CChangeOrder& order, const char* name) {
  VARIANT_BOOL flag = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<Flag>(order, name, &flag));
  return flag;
}

}  // namespace

// Builds the key under which the security manager knows a task: task 12 becomes "QZ:12".
QString CChangeOrder::QZFeatureID(long task) { return QStringLiteral("QZ:%1").arg(task); }

// Without a security manager nobody holds a right: the answer is no.
HRESULT CChangeOrder::HasTask(long task, VARIANT_BOOL* allowed) {
  *allowed = VARIANT_FALSE;
  // The answer is set to no before this point, so a missing manager ends as a plain no with S_OK
  // and not as an error.
  ISecurity* security = GetSecurityManager();
  if (!security) return S_OK;
  const HRESULT hr =
      security->HasAccess(CComBSTR(QZFeatureID(task)), CComBSTR(QString::fromLatin1(vyAuthInterfaces::kTaskRight)), allowed);
  // Other success codes are folded into S_OK; callers read the answer from allowed, not from the
  // result.
  return FAILED(hr) ? hr : S_OK;
}

// Each use defines one permission method; the methods differ only in their task, and #Name puts
// the method's own name into the timing and the error report.
#define CO_PERMISSION(Name, task)                                                         \
  HRESULT CChangeOrder::Name(VARIANT_BOOL* allowed) {                                     \
    const qzTiming timing("CChangeOrder::" #Name, kChangeOrderPermissionsSource);                               \
    return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::" #Name "()",           \
                                                   [&] { return HasTask(task, allowed); }); \
  }
CO_PERMISSION(PermissionForChangeRequest, kChangeRequestTask)
CO_PERMISSION(PermissionForChangeRequestToApproved, kChangeRequestToApprovedTask)
CO_PERMISSION(PermissionForPostApproved, kPostApprovedTask)
CO_PERMISSION(PermissionForReleaseToAccounting, kReleaseToAccountingTask)
#undef CO_PERMISSION

HRESULT CChangeOrder::CanPostApproved(VARIANT_BOOL* can) {
  // The null test has to come first, since HasTask writes through the pointer without testing it.
  if (!can) return E_POINTER;
  return PermissionForPostApproved(can);
}

HRESULT CChangeOrder::CanReleaseToAccounting(VARIANT_BOOL* can) {
  if (!can) return E_POINTER;
  return PermissionForReleaseToAccounting(can);
}

// The change events of a saved, post-approved order need the right to edit
// approved change events.
HRESULT CChangeOrder::CanEditApprovedChangeEvents(VARIANT_BOOL* can) {
  const qzTiming timing("CChangeOrder::CanEditApprovedChangeEvents", kChangeOrderPermissionsSource);
  *can = VARIANT_TRUE;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::CanEditApprovedChangeEvents()", [&] {
    // An unsaved order, or one whose PostApproved is not set, keeps the yes given above and asks
    // for no right. The flag is read from the order's property, not from postApprovedAtLastSave_.
    if (!GetPersisted() || StoredFlag(*this, "PostApproved") != VARIANT_TRUE) return S_OK;
    // HasTask writes no before it asks, so a failed check ends as no even for a caller that drops
    // the result.
    return PermissionForChangeRequestToApproved(can);
  });
}

// Answers from the state noted when a persisted order was populated or when its row was last
// written, so an edit of PostApproved that is not yet saved does not show here.
HRESULT CChangeOrder::GetWasPostApprovedAtLastSave(VARIANT_BOOL* was) {
  if (!was) return E_POINTER;
  *was = postApprovedAtLastSave_;
  return S_OK;
}

HRESULT CChangeOrder::ContractInUseForApprovedCO(VARIANT_BOOL* inUse) {
  const qzTiming timing("CChangeOrder::ContractInUseForApprovedCO", kChangeOrderPermissionsSource);
  if (!inUse) return E_INVALIDARG;
  *inUse = VARIANT_FALSE;
  // An order that was not posted at its last save answers no without looking at its contract.
  if (postApprovedAtLastSave_ != VARIANT_TRUE) return S_OK;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::ContractInUseForApprovedCO()", [&] {
    return IsContractInUse(inUse, CComBSTR(StoredText(*this, "ContractID")));
  });
}

// Contracts are available to an order of a job billed through Contracts
// while Contracts is installed; a failed look-up answers no.
HRESULT CChangeOrder::IsContractAvailable(VARIANT_BOOL* available) {
  const qzTiming timing("CChangeOrder::IsContractAvailable", kChangeOrderPermissionsSource);
  if (!available) return E_POINTER;
  *available = VARIANT_FALSE;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::IsContractAvailable()", [&] {
    long job = 0;
    ThrowIfFailed(GetQZJobID(&job));
    long method = 0;
    // The job is tested first, so an order without one makes no billing look-up. Only a failed
    // billing look-up counts as no; a failed read of the job id above is returned as an error.
    if (job > 0 && SUCCEEDED(GetJobBillingMethod(&method)) && method == kContractsBillingMethod &&
        IsContractsInstalled()) {
      *available = VARIANT_TRUE;
    }
    return S_OK;
  });
}

HRESULT CChangeOrder::IsContractItemAvailable(VARIANT_BOOL* available) { return IsContractAvailable(available); }

HRESULT CChangeOrder::get_ChangeOrderReadOnlyStatus(QZChangeManagementObjectReadOnlyStatusEnum* status) {
  if (!status) return E_POINTER;
  // The specific reasons are tested before the general one. AfterCommittedSave sets these flags
  // along with the read-only state, so testing GetReadOnly first would report such an order as
  // READONLY_OTHER.
  if (functionSecurity_) {
    *status = qzcorosREADONLY_FUNCTION_SECURITY;
  } else if (recordInUse_) {
    *status = qzcorosREADONLY_RECORD_IN_USE;
  } else {
    *status = GetReadOnly() ? qzcorosREADONLY_OTHER : qzcorosNOT_READONLY;
  }
  return S_OK;
}

HRESULT CChangeOrder::LockDownQZJobID() {
  const qzTiming timing("CChangeOrder::LockDownQZJobID", kChangeOrderPermissionsSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::LockDownQZJobID()",
                                                 [&] { return SetPropertyLocked("QZJobID", true); });
}

// On a new order the contract is editable only while it is empty: writing a
// non-empty contract locks it.
HRESULT CChangeOrder::GetContractIDFieldReadOnlyStatus(bool* readOnly) {
  *readOnly = true;
  // A saved order, or one closed by function security, keeps the read-only answer set above.
  if (functionSecurity_ || GetPersisted()) return S_OK;
  VARIANT_BOOL available = VARIANT_FALSE;
  ThrowIfFailed(IsContractAvailable(&available));
  if (available == VARIANT_TRUE) *readOnly = !StoredText(*this, "ContractID").isEmpty();
  return S_OK;
}

HRESULT CChangeOrder::SetContractItemReadOnlyStatus(VARIANT_BOOL* persisted) {
  const qzTiming timing("CChangeOrder::SetContractItemReadOnlyStatus", kChangeOrderPermissionsSource);
  // Leaving here means that the call below, which can also unlock, never reopens ContractItem on a
  // read-only order.
  if (GetReadOnly()) return S_OK;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::SetContractItemReadOnlyStatus()", [&] {
    VARIANT_BOOL available = VARIANT_FALSE;
    ThrowIfFailed(IsContractItemAvailable(&available));
    const bool postedAtSave = *persisted == VARIANT_TRUE && postApprovedAtLastSave_ == VARIANT_TRUE;
    // Any one of three conditions locks the item: no contracts available, no contract chosen, or a
    // saved order that was posted at its last save. With contracts available and a contract
    // chosen, a saved but unposted order keeps the item editable.
    const bool readOnly = available != VARIANT_TRUE || StoredText(*this, "ContractID").isEmpty() || postedAtSave;
    return SetPropertyLocked("ContractItem", readOnly);
  });
}

// The number locks once the order has been saved as posted. The result of the lock is dropped, so
// a failure there does not make AfterSave fail and roll back the save.
HRESULT CChangeOrder::SetNumberFieldReadOnlyStatus(VARIANT_BOOL* persisted) {
  const qzTiming timing("CChangeOrder::SetNumberFieldReadOnlyStatus", kChangeOrderPermissionsSource);
  if (GetReadOnly()) return S_OK;
  (void)SetPropertyLocked("Number", *persisted == VARIANT_TRUE && postApprovedAtLastSave_ == VARIANT_TRUE);
  return S_OK;
}

// Without the right to edit approved change events the user can change neither the posting nor the
// status. This method only adds locks; it lifts none when the right is held.
HRESULT CChangeOrder::SetPropertyStatusBasedOnAbilityToEditApprovedRequests() {
  const qzTiming timing("CChangeOrder::SetPropertyStatusBasedOnAbilityToEditApprovedRequests", kChangeOrderPermissionsSource);
  return RunReported<CChangeOrder, IChangeOrder>(
      "CChangeOrder::SetPropertyStatusBasedOnAbilityToEditApprovedRequests()", [&] {
        VARIANT_BOOL can = VARIANT_TRUE;
        (void)CanEditApprovedChangeEvents(&can);
        if (can != VARIANT_FALSE) return S_OK;
        ThrowIfFailed(SetPropertyLocked("PostApproved", true));
        return SetPropertyLocked("Status", true);
      });
}

// Marks the order read-only, then announces that state for each property. The first failure ends
// the loop with the order already marked. The reason is not recorded here: callers set
// functionSecurity_ or recordInUse_ themselves, and get_ChangeOrderReadOnlyStatus reports it from
// those.
HRESULT CChangeOrder::_SetObjectandPropertiesReadOnly() {
  const qzTiming timing("CChangeOrder::_SetObjectandPropertiesReadOnly", kChangeOrderPermissionsSource);
  SetReadOnly(true);
  for (auto& [name, property] : DomainProperties()) {
    if (const HRESULT hr = UpdateReadOnlyStatus(name.m_str, true); FAILED(hr)) return hr;
  }
  return S_OK;
}

// Every listener hears each property's current read-only state again.
HRESULT CChangeOrder::RefreshProperties() {
  const qzTiming timing("CChangeOrder::RefreshProperties", kChangeOrderPermissionsSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::RefreshProperties()", [&] {
    for (auto& [name, property] : DomainProperties()) {
      // Listeners get no refresh for these three. BeforeSave writes the posting date and time, and
      // AfterObjectPopulated locks the total price.
      if (name == u"PostApprovedDate" || name == u"PostApprovedTime" || name == u"TotalPrice") continue;
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      CComVariant value;
      // The value comes back with the state but is not used. A failure here or in the update below
      // ends the walk, leaving the remaining properties unannounced.
      ThrowIfFailed(GetProperty(name.m_str, &readOnly, &value));
      ThrowIfFailed(UpdateReadOnlyStatus(name.m_str, readOnly == VARIANT_TRUE));
    }
    return S_OK;
  });
}
