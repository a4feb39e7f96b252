// The commitment change-order handler's COM surface: the details' reports,
// the statuses, date, vendors and manager of the order, the sends, what a
// send leaves to read back, and cloning.
#include "business/shared/CCOTransactionHandler.h"

#include "business/Alterwise_i.h"
#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"
#include "suite/options.h"
#include "win/module.h"

// The method name is joined to the class name at compile time, so it must be a string literal. The
// macro declares a local named timing, so it can be used once per scope and lasts until that scope
// ends.
#define CCO_HANDLER_TIMING(method) qzTiming timing("CCCOTransactionHandler::" method, __FILE__)

namespace {

constexpr char kSendFailed[] = "CCCOTransactionHandler::SendTransactions() - Failed.";

}  // namespace

// Payables counts as installed only when the call returns exactly 1. The answer is taken once and
// kept for this handler's lifetime.
CCCOTransactionHandler::CCCOTransactionHandler() : payablesInstalled_(xa_appl_installed("AP") == 1) {}

// Id 0 takes the branch that also empties the links, taxes, detail set and vendors. A destructor
// has no way to return the result, so it is dropped.
CCCOTransactionHandler::~CCCOTransactionHandler() { (void)DeleteTransactions(0); }

QString CCCOTransactionHandler::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CCOTransactionHandler, "CCOTransactionHandler",
                                     "Brackwater Change Management CCOTransactionHandler Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HRESULT CCCOTransactionHandler::Report(HRESULT hr, const char* text, const char* method) {
  return ReportError<ICCOTransactionHandler>(hr, QString::fromLatin1(text), method);
}

// ---- the details' reports

HRESULT CCCOTransactionHandler::StoreTransactionData(LONG index, EnumTransactionItemType itemType,
                                                     EnumTransactionPropertyType propertyType,
                                                     EnumTransactionGroupType group, VARIANT* oldValue,
                                                     VARIANT* newValue) {
  CCO_HANDLER_TIMING("StoreTransactionData");
  static constexpr char kMethod[] = "CCCOTransactionHandler::StoreTransactionData";
  static constexpr char kFailed[] = "CCCOTransactionHandler::StoreTransactionData() - Failed.";
  // Id 0 is refused because DeleteTransactions takes 0 to mean the whole handler, not one detail.
  // The item type is passed on unchecked.
  if (index == 0 || propertyType == TRAN_PROPTYPE_UNKNOWN || group == TRAN_GROUPTYPE_UNKNOWN)
    return Report(E_INVALIDARG, kFailed, kMethod);
  try {
    const HRESULT hr = map_.StoreTransactionData(index, itemType, propertyType, group, oldValue, newValue);
    return FAILED(hr) ? Report(hr, kFailed, kMethod) : hr;
  } catch (...) {
    // No exception may cross the COM boundary, so it becomes a failure code here.
    return Report(E_ABORT, "CCCOTransactionHandler::StoreTransactionData() - Unhandled Exception.", kMethod);
  }
}

HRESULT CCCOTransactionHandler::SetIgnoreOldData(LONG value) {
  CCO_HANDLER_TIMING("SetIgnoreOldData");
  const HRESULT hr = map_.SetIgnoreOldData(value);
  return FAILED(hr) ? Report(hr, "CCCOTransactionHandler::SetIgnoreOldData() - Failed.",
                             "CCCOTransactionHandler::SetIgnoreOldData")
                    : hr;
}

HRESULT CCCOTransactionHandler::SetIgnoreNewData(LONG value) {
  CCO_HANDLER_TIMING("SetIgnoreNewData");
  const HRESULT hr = map_.SetIgnoreNewData(value);
  return FAILED(hr) ? Report(hr, "CCCOTransactionHandler::SetIgnoreNewData() - SetIgnoreNewData() Failed.",
                             "CCCOTransactionHandler::SetIgnoreNewData")
                    : hr;
}

HRESULT CCCOTransactionHandler::DeleteTransactions(LONG itemId) {
  CCO_HANDLER_TIMING("DeleteTransactions");
  // The count is reset for a single detail too, and whether or not the map then succeeds.
  transactionsSent_ = 0;
  const HRESULT hr = map_.DeleteTransactions(itemId);
  // Only a full delete drops what earlier sends left to read back; deleting one detail leaves its
  // link and tax in place. The statuses, date and manager survive both. The map's failure is
  // reported only after this clean-up, so the clean-up happens either way.
  if (itemId == 0) {
    commitmentItemLinks_.clear();
    nonCostedTaxesSent_.clear();
    commitmentDetails_.Release();
    newVendor_.Empty();
    oldVendor_.Empty();
  }
  return FAILED(hr) ? Report(hr, "CCCOTransactionHandler::DeleteTransactions() - Failed.",
                             "CCCOTransactionHandler::DeleteTransactions")
                    : hr;
}

HRESULT CCCOTransactionHandler::ClearNewTransactionData() {
  CCO_HANDLER_TIMING("ClearNewTransactionData");
  transactionsSent_ = 0;
  return map_.ClearNewData();
}

HRESULT CCCOTransactionHandler::HasTransactionDataChanged(VARIANT_BOOL* changed) {
  CCO_HANDLER_TIMING("HasTransactionDataChanged");
  if (!changed)
    return Report(E_INVALIDARG, "CCCOTransactionHandler::HasTransactionDataChanged() - Failed.",
                  "CCCOTransactionHandler::HasTransactionDataChanged");
  *changed = VARIANT_FALSE;
  // One changed detail settles the answer, so the walk stops there. Only S_OK from HasChanged
  // counts as a change, the same test SendKey uses.
  for (const auto& [key, rows] : map_.Keys()) {
    if (map_.HasChanged(rows.get(), 0) == S_OK) {
      *changed = VARIANT_TRUE;
      break;
    }
  }
  return S_OK;
}

// ---- the order's context

HRESULT CCCOTransactionHandler::get_TransactionDate(DATE* date) {
  // A null pointer is tolerated and still answers S_OK, unlike in the read-back methods below,
  // which refuse it.
  if (date) *date = transactionDate_;
  return S_OK;
}

HRESULT CCCOTransactionHandler::put_TransactionDate(DATE date) {
  transactionDate_ = date;
  return S_OK;
}

HRESULT CCCOTransactionHandler::get_TransactionsSent(LONG* sent) {
  if (sent) *sent = transactionsSent_;
  return S_OK;
}

// The count belongs to the handler and callers can only read it.
HRESULT CCCOTransactionHandler::put_TransactionsSent(LONG) { return E_NOTIMPL; }

HRESULT CCCOTransactionHandler::SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                                     EnumCCOTransactionStatusType newStatus) {
  // The pair steers the next send: equal statuses limit it to details whose rows changed, while
  // different ones let unchanged details through as well. See SendKey.
  transactionsSent_ = 0;
  oldStatus_ = oldStatus;
  newStatus_ = newStatus;
  return S_OK;
}

HRESULT CCCOTransactionHandler::GetTransactionStatus(EnumCCOTransactionStatusType* status) {
  if (status) *status = newStatus_;
  return S_OK;
}

HRESULT CCCOTransactionHandler::SetVendor(BSTR oldVendor, BSTR newVendor) {
  CCO_HANDLER_TIMING("SetVendor");
  oldVendor_ = oldVendor;
  newVendor_ = newVendor;
  return S_OK;
}

HRESULT CCCOTransactionHandler::SetTransactionManagers(IUnknown* jobCostManager) {
  CCO_HANDLER_TIMING("SetTransactionManagers");
  // The query accepts any interface of the manager object. A null argument or an object without
  // the interface ends in the error below, and the manager set earlier stays in use.
  CComQIPtr<Costledge::IJCTransactionManager> manager(jobCostManager);
  if (!manager)
    return Report(E_INVALIDARG, "CCCOTransactionHandler::SetTransactionManagers() - Failed.",
                  "CCCOTransactionHandler::SetTransactionManagers");
  jcManager_ = manager;
  return S_OK;
}

// ---- what a send leaves to read back

HRESULT CCCOTransactionHandler::GetCommitmentItemLink(LONG detailId, short* commitmentItem, LONG* itemIndex) {
  if (!commitmentItem || !itemIndex) return E_INVALIDARG;
  *commitmentItem = 0;
  *itemIndex = 0;
  // A detail without a link is not an error: the caller gets S_OK with both values 0.
  if (const auto found = commitmentItemLinks_.find(detailId); found != commitmentItemLinks_.end()) {
    *commitmentItem = found->second.commitmentItem;
    *itemIndex = found->second.itemIndex;
  }
  return S_OK;
}

// Links are keyed by detail, so this counts details rather than distinct items: two details linked
// to the same item count as 2.
HRESULT CCCOTransactionHandler::CountNewCommitmentItems(LONG* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<LONG>(commitmentItemLinks_.size());
  return S_OK;
}

HRESULT CCCOTransactionHandler::GetNonCostedTax(LONG detailId, double* nonCostedTax, VARIANT_BOOL* sent) {
  if (!nonCostedTax || !sent)
    return Report(E_INVALIDARG, "CCCOTransactionHandler::GetNonCostedTax() - Invalid arg.",
                  "CCCOTransactionHandler::GetNonCostedTax");
  *nonCostedTax = 0.0;
  *sent = VARIANT_FALSE;
  // The flag separates a detail whose sent tax was 0.0 from one for which no tax is recorded; the
  // amount is 0.0 in both cases.
  if (const auto found = nonCostedTaxesSent_.find(detailId); found != nonCostedTaxesSent_.end()) {
    *nonCostedTax = found->second;
    *sent = VARIANT_TRUE;
  }
  return S_OK;
}

// ---- sending

HRESULT CCCOTransactionHandler::SendTransactions(BSTR* warnings) {
  CCO_HANDLER_TIMING("SendTransactions");
  static constexpr char kMethod[] = "CCCOTransactionHandler::SendTransactions";
  // The count must start from 0 here, because it decides below whether the manager's transactions
  // are closed.
  transactionsSent_ = 0;
  // This has to come before any work: AddWarnings reads and frees whatever the pointer holds, so
  // it must not start out as garbage.
  if (warnings) *warnings = nullptr;
  if (!jcManager_) return Report(E_INVALIDARG, kSendFailed, kMethod);
  try {
    // The first failing detail ends the send. Details handled before it are not undone here, and
    // CloseTransactions is not reached.
    for (const auto& [key, rows] : map_.Keys())
      if (const HRESULT hr = SendKey(key, rows.get(), warnings); FAILED(hr)) return hr;
    if (transactionsSent_ > 0) (void)jcManager_->CloseTransactions();
    return S_OK;
  } catch (...) {
    return ReportMiddleLayerError<ICCOTransactionHandler>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
  }
}

// Sends one detail through the same SendKey path, but neither resets transactionsSent_ nor calls
// CloseTransactions as SendTransactions does.
HRESULT CCCOTransactionHandler::SendTransaction(LONG detailId, BSTR* warnings) {
  CCO_HANDLER_TIMING("SendTransaction");
  static constexpr char kMethod[] = "CCCOTransactionHandler::SendTransaction";
  if (warnings) *warnings = nullptr;
  if (!jcManager_) return Report(E_INVALIDARG, kSendFailed, kMethod);
  try {
    const auto& keys = map_.Keys();
    const auto found = keys.find(detailId);
    // A detail that has no stored rows has nothing to send, which is a success.
    if (found == keys.end()) return S_OK;
    return SendKey(detailId, found->second.get(), warnings);
  } catch (...) {
    return ReportMiddleLayerError<ICCOTransactionHandler>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
  }
}

HRESULT CCCOTransactionHandler::SendKey(long key, const TransactionItemList* rows, BSTR* warnings) {
  if (!rows) return S_OK;
  // With a status change the comparison is skipped and the rows go on even if unchanged. With
  // equal statuses, only rows for which HasChanged gives S_OK go on.
  if (oldStatus_ == newStatus_ && map_.HasChanged(rows, 0) != S_OK) return S_OK;
  const HRESULT hr = _GenerateTransactionData(key, *rows, warnings);
  // The failure is reported here, so both callers return it as it is. Other success codes are
  // flattened to S_OK.
  return FAILED(hr) ? Report(hr, kSendFailed, "CCCOTransactionHandler::SendTransactions") : S_OK;
}

HRESULT CCCOTransactionHandler::UpdateCommitmentChanges(DATE completionDate) {
  CCO_HANDLER_TIMING("UpdateCommitmentChanges");
  static constexpr char kMethod[] = "CCCOTransactionHandler::UpdateCommitmentChanges";
  // Having no manager means there is nothing to apply, so this succeeds where the sends would
  // refuse.
  if (!jcManager_) return S_OK;
  try {
    // A date of 0.0 stands for "none given" and leaves the manager's completion date untouched.
    if (completionDate != 0.0) {
      CComBSTR job;
      if (jcNew_) (void)jcNew_->get_Job(&job);
      // The date goes in before the changes are applied; if it is refused, nothing is applied.
      if (const HRESULT hr = jcManager_->put_CompletionDate(job, completionDate); FAILED(hr)) return hr;
    }
    const HRESULT hr = jcManager_->ApplyCommitmentChanges();
    return FAILED(hr) ? hr : S_OK;
  } catch (...) {
    return ReportMiddleLayerError<ICCOTransactionHandler>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
  }
}

void CCCOTransactionHandler::AddWarnings(BSTR* warnings, const CComBSTR& more) const {
  // A null pointer means the caller wants no warnings. Returning on empty text avoids adding a
  // blank line.
  if (!warnings || more.Length() == 0) return;
  QString all = *warnings ? CComBSTR(*warnings).ToQString() : QString();
  // The separator goes only between texts: "A" followed by "B" gives "A", a line break and "B",
  // while a first warning stands alone.
  if (!all.isEmpty()) all += QLatin1Char('\n');
  all += more.ToQString();
  // The old string is already part of the joined text, so it can be freed before the pointer is
  // replaced. SysFreeString accepts null, which covers the first warning. The caller owns the new
  // string.
  SysFreeString(*warnings);
  *warnings = SysAllocStringFromQString(all);
}

// ---- cloning: the rows only

HRESULT CCCOTransactionHandler::Clone(IUnknown** clone) {
  // The clone gets no statuses, date, vendors, links or taxes from this handler. It has no
  // job-cost manager either, so SetTransactionManagers must be called on it before it can send.
  CCO_HANDLER_TIMING("Clone");
  static constexpr char kMethod[] = "CCCOTransactionHandler::Clone";
  if (!clone) return E_POINTER;
  *clone = nullptr;
  try {
    CComObject<CCCOTransactionHandler>* made = nullptr;
    HRESULT hr = CComObject<CCCOTransactionHandler>::CreateInstance(&made);
    if (FAILED(hr) || !made)
      return Report(FAILED(hr) ? hr : E_FAIL, "CCCOTransactionHandler::Clone() - CreateInstance failed.", kMethod);
    // A fresh CComObject starts with no references. From the query on, this pointer holds the only
    // one, so each later early return destroys the half-made clone.
    CComPtr<IUnknown> unknown;
    hr = made->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown) {
      // No reference was obtained, so nothing else would free the object.
      delete made;
      return Report(FAILED(hr) ? hr : E_FAIL, "CCCOTransactionHandler::Clone() - QueryInterface failed.", kMethod);
    }
    CComQIPtr<vyFactoryManager::IObjectInitializer> initializer(GetFactoryManager());
    if (!initializer)
      return Report(E_FAIL, "CCCOTransactionHandler::Clone() - failed to retrieve from the factory manager", kMethod);
    if (hr = initializer->InitObject(unknown); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::Clone() - InitObject failed.", kMethod);
    // The clone makes its objects through the same factory manager.
    if (!made->GetFactoryManager()) (void)made->SetFactoryManager(GetFactoryManager());
    // Rows are copied last, and the output pointer is set only after that succeeds, so a caller
    // never receives a partly filled clone. Detach then passes the reference to the caller, who
    // must release it.
    if (FAILED(hr = made->map_.CopyRowsFrom(map_)))
      return Report(E_ABORT, "CCCOTransactionHandler::Clone() - Caught Exception.", kMethod);
    *clone = unknown.Detach();
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::Clone() - Caught Exception.", kMethod);
  }
}
