// The change event's cost transactions: the managers the caller hands in,
// the proposals of the next send, the gathering of the children's
// transaction data, the estimate and revenue sends through both sets'
// handlers, the sending and recording that a save runs, and the reversals
// that a delete sends.  Revenue is sent only when the event's revenue is
// complete.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/addons/IAddon.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/shared/OleDates.h"
#include "business/shared/TransactionBatches.h"
#include "core/suite/qztiming.h"
#include "suite/CostrailLookups.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace {

using changeevents::MemberAs;
using changeevents::StoredValue;
namespace policies = changeevents::policies;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kChangeEventTransactionsSource[] = "changeeventtransactions";

using changeevents::Name;

using oledate::Now;

// A revenue date within 1e-5 of 0 is no date.
bool IsNoRevenueDate(DATE date) { return std::fabs(date) < 1e-5; }

// A persist flag as given: a missing argument persists.
bool Persists(const VARIANT& persist) {
  if (persist.vt == VT_EMPTY || persist.vt == VT_ERROR) return true;
  CComVariant flag;
  if (FAILED(VariantChangeType(&flag, &persist, 0, VT_BOOL))) return true;
  return flag.boolVal != VARIANT_FALSE;
}

// Calls `step(member)` for every member of a child set; a member without
// the interface gives E_FAIL.
template <class I, class Step>
HRESULT WalkAs(IUnknown* set, Step&& step) {
  CComPtr<IPersistentObjectSet> members = MemberAs<IPersistentObjectSet>(set);
  if (!members) return E_FAIL;
  return changeevents::WalkMembers(members, [&](IPersistentObject* member) {
    CComPtr<I> typed = MemberAs<I>(member);
    return typed ? step(typed.p) : E_FAIL;
  });
}

// The transaction handlers of the detail set and of the add-on set; a set
// without one, or that is no such set, gives none.
void HandlersOf(IUnknown* details, IUnknown* addons, CComPtr<ICETransactionHandler> (&handlers)[2]) {
  if (CComPtr<ICEDetailMemoryContainer> set = MemberAs<ICEDetailMemoryContainer>(details)) {
    (void)set->GetTransactionHandler(&handlers[0]);
  }
  if (CComPtr<IAddonMemoryContainer> set = MemberAs<IAddonMemoryContainer>(addons)) {
    (void)set->GetTransactionHandler(&handlers[1]);
  }
}

}  // namespace

HRESULT CChangeEvent::SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) {
  const qzTiming timing("CChangeEvent::SetTransactionManagers", kChangeEventTransactionsSource);
  if (!jobCost) return E_INVALIDARG;
  if (!contracts && IsContractsInstalled()) return E_INVALIDARG;
  jcTransactionManager_ = jobCost;
  cnTransactionManager_ = contracts;
  return S_OK;
}

HRESULT CChangeEvent::ProposeRevenueSendDate(DATE date, VARIANT persist) {
  const qzTiming timing("CChangeEvent::ProposeRevenueSendDate", kChangeEventTransactionsSource);
  proposedRevenueSendDate_ = date;
  persistRevenueSendDate_ = Persists(persist);
  return S_OK;
}

HRESULT CChangeEvent::ProposeEstimateSendDate(DATE date, VARIANT persist) {
  const qzTiming timing("CChangeEvent::ProposeEstimateSendDate", kChangeEventTransactionsSource);
  proposedEstimateSendDate_ = date;
  persistEstimateSendDate_ = Persists(persist);
  return S_OK;
}

// An approved estimate is not taken back to pending.
HRESULT CChangeEvent::ProposeEstimateStatus(EnumCEEstimateStatusType status) {
  const qzTiming timing("CChangeEvent::ProposeEstimateStatus", kChangeEventTransactionsSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_EstimateStatus()", [&] {
    EnumCEEstimateStatusType actual = CEES_UNKNOWN;
    ThrowIfFailed(StoredValue<policies::EstimateStatus>(*this, "ActualEstimateStatus", &actual));
    if (actual == CEES_APPROVED && status == CEES_PENDING) return S_OK;
    (void)PopulateTransactions(TRAN_POPULATE_FOR_CHANGE);
    proposedEstimateStatus_ = status;
    const CComVariant value(static_cast<LONG>(actual));
    StoreDirect("ActualEstimateStatus", value);
    FirePropertyUpdateEvent(Name("ActualEstimateStatus"), VARIANT_TRUE, value);
    return S_OK;
  });
}

HRESULT CChangeEvent::PopulateTransactions(EnumTransactionPopuateFor purpose) {
  const qzTiming timing("CChangeEvent::PopulateTransactions", kChangeEventTransactionsSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PopulateTransactions()", [&] {
    HRESULT hr = WalkAs<IChangeEventDetail>(
        Details(), [&](IChangeEventDetail* detail) { return detail->PopulateTransactionMap(purpose); });
    if (SUCCEEDED(hr)) {
      hr = WalkAs<IAddon>(Addons(), [&](IAddon* addon) { return addon->PopulateTransactionMap(purpose); });
    }
    return hr;
  });
}

// Whether a send would post anything: an approved estimate whose proposed
// status leaves approval, or revenue posted whose status moved on, always
// would; otherwise the handlers say whether their data changed.
HRESULT CChangeEvent::HasTransactionDataChanged(VARIANT_BOOL* estimates, VARIANT_BOOL* revenue) {
  const qzTiming timing("CChangeEvent::HasTransactionDataChanged", kChangeEventTransactionsSource);
  if (!estimates || !revenue) return E_INVALIDARG;
  *estimates = VARIANT_FALSE;
  *revenue = VARIANT_FALSE;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::HasTransactionDataChanged()", [&] {
    CComPtr<ICETransactionHandler> handlers[2];
    HandlersOf(Details(), Addons(), handlers);
    const auto askHandlers = [&handlers](EnumCETransactionType type, VARIANT_BOOL* changed) {
      for (ICETransactionHandler* handler : {handlers[0].p, handlers[1].p}) {
        if (handler && *changed != VARIANT_TRUE) (void)handler->HasTransactionDataChanged(type, changed);
      }
    };
    EnumCEEstimateStatusType estimateStatus = CEES_UNKNOWN;
    ThrowIfFailed(StoredValue<policies::EstimateStatus>(*this, "ActualEstimateStatus", &estimateStatus));
    if (estimateStatus == CEES_APPROVED) {
      if (proposedEstimateStatus_ != CEES_UNKNOWN && proposedEstimateStatus_ != CEES_APPROVED) {
        *estimates = VARIANT_TRUE;
      } else {
        askHandlers(CE_TRANTYPE_EST, estimates);
      }
    }
    EnumCEStatusType revenueStatus = CES_UNKNOWN;
    ThrowIfFailed(StoredValue<policies::Status>(*this, "ActualRevenueStatus", &revenueStatus));
    if (revenueStatus == CES_APPROVED_POSTED) {
      EnumCEStatusType status = CES_UNKNOWN;
      ThrowIfFailed(StoredValue<policies::Status>(*this, "Status", &status));
      if (status != CES_APPROVED_POSTED) {
        *revenue = VARIANT_TRUE;
      } else {
        askHandlers(CE_TRANTYPE_REVENUE, revenue);
      }
    }
    return S_OK;
  });
}

// The proposal (taken), the date last sent, the event's date, or now.
DATE CChangeEvent::TakeEstimateSendDate() {
  if (proposedEstimateSendDate_ != 0.0) {
    const DATE date = proposedEstimateSendDate_;
    proposedEstimateSendDate_ = 0.0;
    return date;
  }
  DATE date = 0.0;
  if (SUCCEEDED(StoredValue<policies::Date>(*this, "ActualEstimateSentDate", &date)) && date != 0.0) return date;
  if (SUCCEEDED(StoredValue<policies::Date>(*this, "Date", &date)) && date != 0.0) return date;
  return Now();
}

// The proposal (taken); else the date of the event's change order, or now
// when it has none; else the event's date; else now.
DATE CChangeEvent::TakeRevenueSendDate() {
  if (!IsNoRevenueDate(proposedRevenueSendDate_)) {
    const DATE date = proposedRevenueSendDate_;
    proposedRevenueSendDate_ = 0.0;
    return date;
  }
  LONG changeOrder = 0;
  ThrowIfFailed(StoredValue<policies::Long>(*this, "ChangeOrderID", &changeOrder));
  DATE date = 0.0;
  if (changeOrder != 0) return SUCCEEDED(GetChangeOrderDate(changeOrder, &date)) && !IsNoRevenueDate(date) ? date : Now();
  if (SUCCEEDED(StoredValue<policies::Date>(*this, "Date", &date)) && !IsNoRevenueDate(date)) return date;
  return Now();
}

// The status a revenue send enters: the one last set, else the event's
// status; an approval not yet posted enters as the status before it.
HRESULT CChangeEvent::ResolveRevenueStatusToSend() {
  if (revenueStatus_ == CES_UNKNOWN) ThrowIfFailed(StoredValue<policies::Status>(*this, "Status", &revenueStatus_));
  if (revenueStatus_ != CES_APPROVED_NOT_RELEASED && revenueStatus_ != CES_APPROVED_RELEASED) return S_OK;
  if (FAILED(BeforePropertyGet(Name("PreApprovedRevenueStatus")))) return S_OK;
  ThrowIfFailed(StoredValue<policies::Status>(*this, "PreApprovedRevenueStatus", &revenueStatus_));
  if (revenueStatus_ == CES_UNKNOWN) revenueStatus_ = CES_NOT_ISSUED;
  return S_OK;
}

// Hands every handler what a send needs and runs `send` on the detail
// set's handler, then on the add-on set's; the transactions each sent are
// added to `count`, and a failing send ends the walk.
HRESULT CChangeEvent::SendThroughHandlers(LONG* count, DATE date, BSTR* warnings,
                                          const std::function<HRESULT(ICETransactionHandler*, BSTR*)>& send) {
  long level = 0, method = 0;
  CComPtr<IUnknown> job;
  if (SUCCEEDED(GetJobObject(&job)) && job) {
    if (CComQIPtr<Costrail::IJCJob> jcJob(job.p); jcJob) {
      (void)jcJob->get_BillingLevel(&level);
      (void)jcJob->get_BillingMethod(&method);
    }
  }
  CComBSTR jcJob, contract;
  ThrowIfFailed(StoredValue<policies::Text>(*this, "JCJobID", &jcJob));
  ThrowIfFailed(StoredValue<policies::Text>(*this, "Contract", &contract));
  (void)put_Contract(contract);
  LONG id = 0, changeOrder = 0;
  ThrowIfFailed(StoredValue<policies::Long>(*this, "ID", &id));
  ThrowIfFailed(StoredValue<policies::Long>(*this, "ChangeOrderID", &changeOrder));
  CComPtr<ICETransactionHandler> handlers[2];
  HandlersOf(Details(), Addons(), handlers);
  HRESULT last = S_OK;
  for (ICETransactionHandler* handler : {handlers[0].p, handlers[1].p}) {
    if (!handler) continue;
    (void)handler->put_ChangeOrderIndex(changeOrder);
    (void)handler->put_Job(jcJob);
    (void)handler->put_RequestIndex(id);
    (void)handler->put_TransactionDate(date);
    (void)handler->put_BillingLevel(level);
    (void)handler->put_BillingMethod(method);
    (void)handler->SetTransactionManagers(jcTransactionManager_, cnTransactionManager_);
    last = send(handler, warnings);
    LONG sent = 0;
    (void)handler->get_JCTransactionsSent(&sent);
    *count += sent;
    if (FAILED(last)) break;
  }
  return last;
}

HRESULT CChangeEvent::SendEstimateTransactions(LONG* count, VARIANT* warnings) {
  const qzTiming timing("CChangeEvent::SendEstimateTransactions", kChangeEventTransactionsSource);
  if (!warnings || !count) return E_INVALIDARG;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SendEstimateTransactions()", [&] {
    EnumCEEstimateStatusType reversal = CEES_UNKNOWN;
    ThrowIfFailed(StoredValue<policies::EstimateStatus>(*this, "ActualEstimateStatus", &reversal));
    if (proposedEstimateStatus_ == CEES_UNKNOWN) proposedEstimateStatus_ = reversal;
    const DATE date = TakeEstimateSendDate();
    CComBSTR text;
    const HRESULT hr = SendThroughHandlers(count, date, &text, [&](ICETransactionHandler* handler, BSTR* more) {
      return handler->SendEstimateTransactions(reversal, proposedEstimateStatus_, more);
    });
    (void)CComVariant(text.ToQString()).Detach(warnings);
    // The save that follows records the date actually used.
    if (SUCCEEDED(hr) && *count != 0) proposedEstimateSendDate_ = date;
    return hr;
  });
}

HRESULT CChangeEvent::SendRevenueTransactions(LONG* count, VARIANT* warnings) {
  const qzTiming timing("CChangeEvent::SendRevenueTransactions", kChangeEventTransactionsSource);
  if (!warnings || !count) return E_INVALIDARG;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SendRevenueTransactions()", [&] {
    EnumCEStatusType reversal = CES_UNKNOWN;
    ThrowIfFailed(StoredValue<policies::Status>(*this, "ActualRevenueStatus", &reversal));
    ThrowIfFailed(ResolveRevenueStatusToSend());
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL complete = VARIANT_FALSE;
    ThrowIfFailed(IsRevenueComplete(&failure, &complete));
    if (complete != VARIANT_TRUE) return S_OK;
    const DATE date = TakeRevenueSendDate();
    CComBSTR text;
    const HRESULT hr = SendThroughHandlers(count, date, &text, [&](ICETransactionHandler* handler, BSTR* more) {
      return handler->SendRevenueTransactions(reversal, revenueStatus_, more);
    });
    (void)CComVariant(text.ToQString()).Detach(warnings);
    if (SUCCEEDED(hr) && *count != 0) proposedRevenueSendDate_ = date;
    return hr;
  });
}

// What a save sends and records: the children's transaction data gathered,
// the estimate sent into batches written in the save's own transaction,
// then the send's status and date recorded in the event and its children.
// Without a job-cost manager nothing can be sent, and nothing is.
HRESULT CChangeEvent::SendAndRecordTransactions() {
  static constexpr char kMethod[] = "CChangeEvent::BeforeSave()";
  if (!jcTransactionManager_) return S_OK;
  (void)PopulateTransactions(TRAN_POPULATE_FOR_CHANGE);
  CComPtr<IUnknown> group;
  (void)get_TransactionGroupInitializer(&group);
  CTransactionBatches batches(jcTransactionManager_, cnTransactionManager_, group);
  HRESULT hr = batches.Open();
  if (FAILED(hr)) return hr;
  LONG count = 0;
  DATE sentDate = 0.0;
  ThrowIfFailed(StoredValue<policies::Date>(*this, "ActualEstimateSentDate", &sentDate));
  if (sentDate != 0.0 || proposedEstimateSendDate_ != 0.0) {
    CComVariant warnings;
    hr = SendEstimateTransactions(&count, &warnings);
    if (FAILED(hr)) {
      return ReportError<IChangeEvent>(hr, QStringLiteral("CChangeEvent::BeforeSave: SendEstimateTransactions failed "),
                                       kMethod);
    }
  }
  LONG revenueCount = 0;
  CComVariant revenueWarnings;
  hr = SendRevenueTransactions(&revenueCount, &revenueWarnings);
  if (FAILED(hr)) {
    return ReportError<IChangeEvent>(hr, QStringLiteral("CChangeEvent::BeforeSave: SendRevenueTransactions failed"),
                                     kMethod);
  }
  hr = batches.Commit();
  if (FAILED(hr)) return hr;
  estimateTransactionsSent_ = count;
  RecordEstimateSend();
  RecordRevenueSend();
  persistEstimateSendDate_ = true;
  persistRevenueSendDate_ = true;
  return S_OK;
}

// The status and date of an estimate send, in the event and as prefills of
// both sets (so every present and later child has them).
void CChangeEvent::RecordEstimateSend() {
  if (proposedEstimateSendDate_ == 0.0) return;
  const auto record = [this](const char* name, const CComVariant& value) {
    (void)BeforePropertyPut(Name(name), value);
    StoreDirect(name, value);
    FirePropertyUpdateEvent(Name(name), VARIANT_TRUE, value);
  };
  record("ActualEstimateStatus", CComVariant(static_cast<LONG>(proposedEstimateStatus_)));
  const bool sent = proposedEstimateStatus_ == CEES_PENDING || proposedEstimateStatus_ == CEES_APPROVED;
  if (!sent) record("ActualEstimateSentDate", CComVariant(0.0, VT_DATE));
  if (sent && persistEstimateSendDate_) record("ActualEstimateSentDate", CComVariant(proposedEstimateSendDate_, VT_DATE));
  CComVariant flag;
  flag.vt = VT_BOOL;
  flag.boolVal = sent ? VARIANT_TRUE : VARIANT_FALSE;
  PrefillChildSets("HaveEstimatesBeenSent", flag);
  proposedEstimateStatus_ = CEES_UNKNOWN;
  proposedEstimateSendDate_ = 0.0;
}

// What a delete sends: the reversals that the deleted children queued, into
// batches written in the delete's own transaction, so that the reversals
// and the removal of the event reach the files together or not at all.  An
// estimate is reversed only when one was sent.  Without a job-cost manager,
// or without a contracts manager where Contracts is installed, nothing is
// sent.  A batch left open by a failure is abandoned.
HRESULT CChangeEvent::ReverseTransactionsOnDelete() {
  static constexpr char kMethod[] = "CChangeEvent::BeforeDelete()";
  if (!jcTransactionManager_ || (!cnTransactionManager_ && IsContractsInstalled())) return S_OK;
  CComPtr<IUnknown> group;
  (void)get_TransactionGroupInitializer(&group);
  CTransactionBatches batches(jcTransactionManager_, cnTransactionManager_, group);
  HRESULT hr = batches.Open();
  if (FAILED(hr)) return hr;
  DATE sentDate = 0.0;
  ThrowIfFailed(StoredValue<policies::Date>(*this, "ActualEstimateSentDate", &sentDate));
  if (sentDate != 0.0) {
    LONG count = 0;
    CComVariant warnings;
    hr = SendEstimateTransactions(&count, &warnings);
    if (FAILED(hr)) {
      return ReportError<IChangeEvent>(hr, QStringLiteral("CChangeEvent::BeforeDelete: SendEstimateTransactions failed"),
                                       kMethod);
    }
  }
  LONG count = 0;
  CComVariant warnings;
  hr = SendRevenueTransactions(&count, &warnings);
  if (FAILED(hr)) {
    return ReportError<IChangeEvent>(hr, QStringLiteral("CChangeEvent::BeforeDelete: SendRevenueTransactions failed"),
                                     kMethod);
  }
  return batches.Commit();
}

// The status and date of a revenue send: the status entered, the status
// before an approval, and whether revenue now stands sent in every child.
void CChangeEvent::RecordRevenueSend() {
  if (IsNoRevenueDate(proposedRevenueSendDate_)) return;
  const auto record = [this](const char* name, const CComVariant& value) {
    (void)BeforePropertyPut(Name(name), value);
    StoreDirect(name, value);
  };
  const CComVariant status(static_cast<LONG>(revenueStatus_));
  const bool approved = revenueStatus_ == CES_APPROVED_NOT_RELEASED || revenueStatus_ == CES_APPROVED_RELEASED ||
                        revenueStatus_ == CES_APPROVED_POSTED;
  if (!approved) record("PreApprovedRevenueStatus", status);
  record("ActualRevenueStatus", status);
  const bool sent = !(revenueStatus_ == CES_UNKNOWN || revenueStatus_ == CES_NOT_ISSUED ||
                      revenueStatus_ == CES_DENIED || revenueStatus_ == CES_VOIDED);
  if (!sent) record("ActualRevenueSentDate", CComVariant(0.0, VT_DATE));
  if (sent && persistRevenueSendDate_) record("ActualRevenueSentDate", CComVariant(proposedRevenueSendDate_, VT_DATE));
  CComVariant flag;
  flag.vt = VT_BOOL;
  flag.boolVal = sent ? VARIANT_TRUE : VARIANT_FALSE;
  PrefillChildSets("HasRevenueBeenSent", flag);
  revenueStatus_ = CES_UNKNOWN;
  proposedRevenueSendDate_ = 0.0;
}
