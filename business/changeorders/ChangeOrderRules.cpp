// The setters of a change order that carry rules: the job and what follows
// it, the status and its posting and release rights, and the contract.
#include "business/changeorders/ChangeOrder.h"

#include "business/changeorders/ChangeOrderPolicies.h"
#include "core/suite/qztiming.h"

namespace {

using namespace changeorder;
using changeevents::PlainPut;
using changeevents::ProposedValue;
using changeevents::StoredValue;

constexpr char kChangeOrderRulesSource[] = "changeorderrules";
// The module's own message: posting needs the release right.
constexpr long kReleaseRightMissing = 113;

}  // namespace

// A new job brings its next number, contract, contacts and job-cost job.
HRESULT CChangeOrder::put_QZJobID(LONG job) {
  const qzTiming timing("CChangeOrder::put_QZJobID", kChangeOrderRulesSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::put_QZJobID()", [&] {
    LONG old = 0;
    ThrowIfFailed(StoredValue<Long>(*this, "QZJobID", &old));
    ThrowIfFailed(PlainPut<Long>(*this, "QZJobID", job));
    const bool changed = job != old;
    ThrowIfFailed(PrefillNumber(changed));
    ThrowIfFailed(PopulateContractIDField(changed));
    ThrowIfFailed(PrefillToField(changed));
    ThrowIfFailed(PrefillFromField(changed));
    return PrefillJCJobID();
  });
}

// Only an approved order may be posted, and only by a user with the post
// right; otherwise an editable PostApproved is cleared and locked.
HRESULT CChangeOrder::put_Status(QZChangeOrderStatusEnum status) {
  const qzTiming timing("CChangeOrder::put_Status", kChangeOrderRulesSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::put_Status()", [&] {
    ThrowIfFailed(PlainPut<OrderStatus>(*this, "Status", status));
    VARIANT_BOOL allowed = VARIANT_FALSE;
    ThrowIfFailed(PermissionForPostApproved(&allowed));
    if (status == qzcosAPPROVED && allowed == VARIANT_TRUE) {
      ThrowIfFailed(SetPropertyLocked("PostApproved", false));
    } else if (!IsPropertyLocked("PostApproved")) {
      ThrowIfFailed(UpdateNamed("PostApproved", changeorder::FlagValue(VARIANT_FALSE)));
      ThrowIfFailed(SetPropertyLocked("PostApproved", true));
    }
    return UpdateAllChangeEventsStatus();
  });
}

// A posted order is released to accounting, which needs the release right
// unless it is released already; the release is locked while posted.
HRESULT CChangeOrder::put_PostApproved(VARIANT_BOOL post) {
  static constexpr char kMethod[] = "CChangeOrder::put_PostApproved()";
  const qzTiming timing("CChangeOrder::put_PostApproved", kChangeOrderRulesSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    const CComBSTR name(u"PostApproved");
    ThrowIfFailed(BeforePropertyPut(name, ProposedValue<Flag>(post)));
    VARIANT_BOOL released = VARIANT_FALSE, allowed = VARIANT_FALSE;
    ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
    ThrowIfFailed(PermissionForReleaseToAccounting(&allowed));
    if (post == VARIANT_TRUE) {
      if (released != VARIANT_TRUE && allowed != VARIANT_TRUE)
        return ReportModuleError<IChangeOrder>(E_FAIL, kReleaseRightMissing, kMethod);
      if (released != VARIANT_TRUE) ThrowIfFailed(UpdateNamed("ReleaseToAccounting", changeorder::FlagValue(VARIANT_TRUE)));
      ThrowIfFailed(SetPropertyLocked("ReleaseToAccounting", true));
    } else if (post == VARIANT_FALSE && allowed == VARIANT_TRUE) {
      ThrowIfFailed(SetPropertyLocked("ReleaseToAccounting", false));
    }
    ThrowIfFailed(DirectWrite<Flag>(*this, "PostApproved", post));
    return UpdateAllChangeEventsStatus();
  });
}

HRESULT CChangeOrder::put_ReleaseToAccounting(VARIANT_BOOL release) {
  const qzTiming timing("CChangeOrder::put_ReleaseToAccounting", kChangeOrderRulesSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::put_ReleaseToAccounting()", [&] {
    ThrowIfFailed(PlainPut<Flag>(*this, "ReleaseToAccounting", release));
    return UpdateAllChangeEventsStatus();
  });
}

HRESULT CChangeOrder::put_ContractID(BSTR contract) {
  const qzTiming timing("CChangeOrder::put_ContractID", kChangeOrderRulesSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::put_ContractID()", [&] {
    ThrowIfFailed(PlainPut<Text>(*this, "ContractID", contract));
    VARIANT_BOOL persisted = GetPersisted() ? VARIANT_TRUE : VARIANT_FALSE;
    ThrowIfFailed(SetContractItemReadOnlyStatus(&persisted));
    bool readOnly = true;
    ThrowIfFailed(GetContractIDFieldReadOnlyStatus(&readOnly));
    return SetPropertyLocked("ContractID", readOnly);
  });
}

HRESULT CChangeOrder::get_EstimateTransactionDate(DATE* date) {
  if (!date) return E_POINTER;
  return changeevents::PlainGet<Date>(*this, "EstimateTransactionDate", date);
}

HRESULT CChangeOrder::put_EstimateTransactionDate(DATE date) {
  CComVariant value;
  value.vt = VT_DATE;
  value.date = date;
  if (const HRESULT hr = BeforePropertyPut(CComBSTR(u"EstimateTransactionDate"), value); FAILED(hr)) return hr;
  return changeorder::DirectWrite<Date>(*this, "EstimateTransactionDate", date);
}
