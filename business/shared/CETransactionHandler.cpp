// The handler's COM surface: its context properties, the reports of the
// members, the managers, the two sends and cloning.
#include "business/shared/CETransactionHandler.h"

#include "business/Alterwise_i.h"
#include "core/datafiles/datafilemanagerhelper.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"
#include "suite/Pactrail.h"
#include "suite/options.h"
#include "win/module.h"

// The argument must be a string literal, because it is joined to the class name at compile time.
// The local has a fixed name, so use the macro once per scope, at the top of the method.
#define CE_HANDLER_TIMING(method) qzTiming timing("CCETransactionHandler::" method, __FILE__)

namespace {

// The statuses under which each send goes out.
bool EstimateStatusSent(long status) { return status == CEES_PENDING || status == CEES_APPROVED; }
// Send goes on with a key when either its reversal or its new status passes this test. A change
// from a status outside the list to CES_PENDING_1 therefore goes out, as does the way back, while
// a change between two statuses outside it is skipped.
bool RevenueStatusSent(long status) {
  return status == CES_PENDING_1 || status == CES_PENDING_2 || status == CES_PENDING_3 ||
         status == CES_APPROVED_POSTED;
}

// The cost types a send reads, kept while it runs: its items share few
// cost codes, and no cost code changes under it.
class SendCostTypes {
 public:
  // An empty map, as opposed to no map at all, is what switches CostTypeOf from reading each time
  // to keeping what it reads.
  explicit SendCostTypes(std::optional<std::map<std::pair<QString, QString>, long>>& kept) : kept_(kept) { kept_.emplace(); }
  // Runs on every way out of Send, early returns and exceptions included, so the next send reads
  // the cost types afresh.
  ~SendCostTypes() { kept_.reset(); }
  // A copy would drop the shared map when it died, while the first guard still relied on it.
  SendCostTypes(const SendCostTypes&) = delete;
  SendCostTypes& operator=(const SendCostTypes&) = delete;

 private:
  std::optional<std::map<std::pair<QString, QString>, long>>& kept_;
};

// A null out pointer is accepted: nothing is written and the getter still returns S_OK.
template <class T>
HRESULT Get(T* out, const T& value) {
  if (out) *out = value;
  return S_OK;
}

}  // namespace

// The installed check is made once per handler. Its result decides whether a contract manager is
// required and whether _Init makes contract transaction objects.
CCETransactionHandler::CCETransactionHandler() : contractsInstalled_(xa_appl_installed("CN") == 1) {}

CCETransactionHandler::~CCETransactionHandler() {
  contractExtras_.clear();
  (void)estimateMap_.DeleteTransactions(0);
  (void)revenueMap_.DeleteTransactions(0);
}

QString CCETransactionHandler::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CETransactionHandler, "CETransactionHandler",
                                     "Brackwater Change Management CETransactionHandler Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HRESULT CCETransactionHandler::Report(HRESULT hr, const char* text, const char* method) {
  return ReportError<ICETransactionHandler>(hr, QString::fromLatin1(text), method);
}

// ---- the members' reports

HRESULT CCETransactionHandler::StoreTransactionData(LONG index, EnumTransactionItemType itemType,
                                                    EnumTransactionPropertyType propertyType,
                                                    EnumTransactionGroupType group, VARIANT* oldValue,
                                                    VARIANT* newValue) {
  CE_HANDLER_TIMING("StoreTransactionData");
  // An index of 0 or an unknown property or group is refused before either map is touched.
  if (index == 0 || propertyType == TRAN_PROPTYPE_UNKNOWN || group == TRAN_GROUPTYPE_UNKNOWN) return E_INVALIDARG;
  try {
    // The report does not say which send will need it, so both maps receive it. The revenue map
    // goes first, and a failure there returns before the estimate map sees the values.
    const HRESULT hr = revenueMap_.StoreTransactionData(index, itemType, propertyType, group, oldValue, newValue);
    if (FAILED(hr)) return hr;
    return estimateMap_.StoreTransactionData(index, itemType, propertyType, group, oldValue, newValue);
  } catch (...) {
    // Exceptions must not leave a COM method, so they become a plain failure code here.
    return E_FAIL;
  }
}

HRESULT CCETransactionHandler::SetIgnoreOldData(LONG value) {
  CE_HANDLER_TIMING("SetIgnoreOldData");
  (void)estimateMap_.SetIgnoreOldData(value);
  // Both maps take the same setting, but the caller sees the revenue map's result alone.
  return revenueMap_.SetIgnoreOldData(value);
}

HRESULT CCETransactionHandler::SetIgnoreNewData(LONG value) {
  CE_HANDLER_TIMING("SetIgnoreNewData");
  (void)estimateMap_.SetIgnoreNewData(value);
  return revenueMap_.SetIgnoreNewData(value);
}

HRESULT CCETransactionHandler::DeleteEstimateTransactions(LONG itemId) {
  CE_HANDLER_TIMING("DeleteEstimateTransactions");
  return estimateMap_.DeleteTransactions(itemId);
}

HRESULT CCETransactionHandler::DeleteRevenueTransactions(LONG itemId) {
  CE_HANDLER_TIMING("DeleteRevenueTransactions");
  return revenueMap_.DeleteTransactions(itemId);
}

// Answers for one map whether a send with unchanged statuses would find anything to do, using the
// same HasChanged test as Send. A type other than the two known ones gives VARIANT_FALSE and S_OK.
HRESULT CCETransactionHandler::HasTransactionDataChanged(EnumCETransactionType type, VARIANT_BOOL* modified) {
  CE_HANDLER_TIMING("HasTransactionDataChanged");
  if (!modified) return E_INVALIDARG;
  *modified = VARIANT_FALSE;
  const CTransactionMap* map = type == CE_TRANTYPE_EST       ? &estimateMap_
                               : type == CE_TRANTYPE_REVENUE ? &revenueMap_
                                                             : nullptr;
  if (!map) return S_OK;
  for (const auto& [key, rows] : map->Keys()) {
    // Compares with S_OK and not SUCCEEDED, because S_FALSE is a success code too. Any other
    // result, a failure included, counts as no change.
    if (map->HasChanged(rows.get(), 0) == S_OK) {
      *modified = VARIANT_TRUE;
      break;
    }
  }
  return S_OK;
}

// ---- context

HRESULT CCETransactionHandler::get_TransactionDate(DATE* date) { return Get(date, transactionDate_); }
// A date of 0.0 is stored without complaint, but a revenue send then refuses to run. An estimate
// send does not test the date.
HRESULT CCETransactionHandler::put_TransactionDate(DATE date) {
  transactionDate_ = date;
  return S_OK;
}
HRESULT CCETransactionHandler::get_RequestIndex(LONG* index) { return Get(index, requestIndex_); }
// Zero is accepted here and refused later, by both sends.
HRESULT CCETransactionHandler::put_RequestIndex(LONG index) {
  requestIndex_ = index;
  return S_OK;
}
HRESULT CCETransactionHandler::get_ChangeOrderIndex(LONG* index) { return Get(index, changeOrderIndex_); }
HRESULT CCETransactionHandler::put_ChangeOrderIndex(LONG index) {
  changeOrderIndex_ = index;
  return S_OK;
}
HRESULT CCETransactionHandler::get_Job(BSTR* job) {
  if (job) return job_.CopyTo(job);
  return S_OK;
}
HRESULT CCETransactionHandler::put_Job(BSTR job) {
  // Stores a copy, so the caller keeps its own string. Null becomes an empty string, which both
  // sends refuse as a missing job.
  job_ = job ? CComBSTR(job) : CComBSTR(u"");
  return S_OK;
}
HRESULT CCETransactionHandler::get_JCTransactionsSent(LONG* sent) { return Get(sent, jcSent_); }
// The count belongs to Send, which resets it at the start of each run, so it cannot be set from
// outside.
HRESULT CCETransactionHandler::put_JCTransactionsSent(LONG) { return E_NOTIMPL; }
HRESULT CCETransactionHandler::get_CNTransactionsSent(LONG* sent) { return Get(sent, cnSent_); }
HRESULT CCETransactionHandler::put_CNTransactionsSent(LONG) { return E_NOTIMPL; }
HRESULT CCETransactionHandler::get_BillingLevel(LONG* level) { return Get(level, billingLevel_); }
HRESULT CCETransactionHandler::put_BillingLevel(LONG level) {
  billingLevel_ = level;
  return S_OK;
}
HRESULT CCETransactionHandler::get_BillingMethod(LONG* method) { return Get(method, billingMethod_); }
HRESULT CCETransactionHandler::put_BillingMethod(LONG method) {
  billingMethod_ = method;
  return S_OK;
}

HRESULT CCETransactionHandler::SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) {
  CE_HANDLER_TIMING("SetTransactionManagers");
  // Each manager is asked for its interface. A null pointer and an object without that interface
  // both leave an empty result, which the checks below tell apart where it matters.
  CComQIPtr<Costledge::IJCTransactionManager> jcManager(jobCost);
  CComQIPtr<Costledge::ICNTransactionManager> cnManager(contracts);
  if (!jcManager) return E_INVALIDARG;
  // A contract manager that was passed must have the right interface. Passing null is an error
  // only when contracts are installed.
  if (contracts ? !cnManager : contractsInstalled_) return E_INVALIDARG;
  // Both are assigned after all checks, so a refused call leaves the earlier pair in use.
  jcManager_ = jcManager;
  cnManager_ = cnManager;
  return S_OK;
}

// The new contract is replaced on each call, while the old one is kept from the first call that
// gave a non-empty value. After SetContract("B", "A") and then SetContract("C", "B"), the new
// contract is "C" and the old one is still "A", so the reversal side keeps pointing at the
// contract held before the edits began.
HRESULT CCETransactionHandler::SetContract(BSTR newContract, BSTR oldContract) {
  CE_HANDLER_TIMING("SetContract");
  const CComBSTR given(newContract ? CComBSTR(newContract) : CComBSTR(u""));
  newContract_ = CComVariant(given);
  newContractCopy_ = newContract_;
  // A variant that was never set is not VT_BSTR, and counts as empty just like a zero-length
  // string.
  const bool oldEmpty = oldContract_.vt != VT_BSTR || SysStringLen(oldContract_.bstrVal) == 0;
  if (oldEmpty) {
    oldContract_ = CComVariant(oldContract ? CComBSTR(oldContract) : CComBSTR(u""));
    oldContractCopy_ = oldContract_;
  }
  return S_OK;
}

// ---- sending

HRESULT CCETransactionHandler::SendEstimateTransactions(EnumCEEstimateStatusType reversalStatus,
                                                        EnumCEEstimateStatusType newEntryStatus, BSTR* warnings) {
  CE_HANDLER_TIMING("SendEstimateTransactions");
  return Send(Kind::Estimate, reversalStatus, newEntryStatus, warnings);
}

HRESULT CCETransactionHandler::SendRevenueTransactions(EnumCEStatusType reversalStatus,
                                                       EnumCEStatusType newEntryStatus, BSTR* warnings) {
  CE_HANDLER_TIMING("SendRevenueTransactions");
  return Send(Kind::Revenue, reversalStatus, newEntryStatus, warnings);
}

// The shared body of both sends; kind picks the map, the status test and the pair of statuses to
// fill. Job, request index and the job-cost manager must be set beforehand.
HRESULT CCETransactionHandler::Send(Kind kind, long reversalStatus, long newStatus, BSTR* warnings) {
  const bool estimate = kind == Kind::Estimate;
  const char* method = estimate ? "CCETransactionHandler::SendEstimateTransactions"
                                : "CCETransactionHandler::SendRevenueTransactions";
  // Cleared ahead of the checks, so a refused send reports zero and not the counts of the one
  // before.
  jcSent_ = 0;
  cnSent_ = 0;
  // AddWarnings reads and frees whatever is here, so the pointer must be null before the first
  // warning is added.
  if (warnings) *warnings = nullptr;
  if (!jcManager_ || job_.Length() == 0 || requestIndex_ == 0) return E_INVALIDARG;
  const SendCostTypes costTypes(sendCostTypes_);
  // Revenue can reach contracts, so it also needs the contract manager where contracts are
  // installed, and a transaction date.
  if (!estimate && ((!cnManager_ && contractsInstalled_) || transactionDate_ == 0.0)) return E_INVALIDARG;
  try {
    const CTransactionMap& map = estimate ? estimateMap_ : revenueMap_;
    const auto sent = estimate ? &EstimateStatusSent : &RevenueStatusSent;
    HRESULT last = S_OK;
    for (const auto& [key, rows] : map.Keys()) {
      if (!rows) continue;
      if (!sent(reversalStatus) && !sent(newStatus)) continue;
      // With equal statuses only changed values justify a transaction. Estimates going from
      // pending to approved are processed even when no value changed, while approved to approved
      // needs HasChanged to say S_OK.
      if (reversalStatus == newStatus && map.HasChanged(rows.get(), 0) != S_OK) continue;
      // Only the pair for this kind is filled; the other pair stays 0.
      Statuses statuses;
      (estimate ? statuses.newEstimate : statuses.newRevenue) = newStatus;
      (estimate ? statuses.reversalEstimate : statuses.reversalRevenue) = reversalStatus;
      last = _GenerateTransactionData(key, statuses, *rows, warnings);
      // The first failure ends the walk: later keys are not tried, and nothing is undone here for
      // the keys before it.
      if (FAILED(last)) {
        return Report(last,
                      estimate ? "CCETransactionHandler::SendEstimateTransactions() - GenerateTransaction() Failed."
                               : "CCETransactionHandler::SendRevenueTransactions() - GenerateTransaction() Failed.",
                      method);
      }
    }
    // An estimate send reduces any success code to S_OK. A revenue send passes on the code of the
    // last key it processed, or S_OK if it processed none.
    return estimate ? S_OK : last;
  } catch (...) {
    return Report(E_ABORT,
                  estimate ? "CCETransactionHandler::SendEstimateTransactions() - Exception Caught - Abort."
                           : "CCETransactionHandler::SendRevenueTransactions() - Exception Caught - Abort.",
                  method);
  }
}

// Appends to the caller's string, one warning per line: "A" followed by "B" becomes "A\nB". Does
// nothing when the caller wants no warnings or there is no text to add.
void CCETransactionHandler::AddWarnings(BSTR* warnings, const CComBSTR& more) const {
  if (!warnings || more.Length() == 0) return;
  QString all = *warnings ? CComBSTR(*warnings).ToQString() : QString();
  if (!all.isEmpty()) all += QLatin1Char('\n');
  all += more.ToQString();
  // The old text has already been copied into all, so it can be freed before the pointer is
  // replaced. SysFreeString accepts null, which covers the first warning.
  SysFreeString(*warnings);
  *warnings = SysAllocStringFromQString(all);
}

// ---- cloning

HRESULT CCETransactionHandler::Clone(IUnknown** clone) {
  CE_HANDLER_TIMING("Clone");
  static constexpr char kMethod[] = "CCETransactionHandler::Clone";
  if (!clone) return E_POINTER;
  *clone = nullptr;
  try {
    // CreateInstance returns an object with a reference count of zero, so until an interface is
    // obtained nothing owns it.
    CComObject<CCETransactionHandler>* made = nullptr;
    HRESULT hr = CComObject<CCETransactionHandler>::CreateInstance(&made);
    if (FAILED(hr) || !made)
      return Report(FAILED(hr) ? hr : E_FAIL, "CCETransactionHandler::Clone() - CreateInstance failed.", kMethod);
    // Holds the clone's reference from here on, so each early return below destroys the clone.
    // Detach passes that reference to the caller at the very end, and *clone stays null on
    // failure.
    CComPtr<IUnknown> unknown;
    hr = made->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown) {
      // No reference was taken, so Release cannot destroy the object and it has to be deleted
      // directly.
      delete made;
      return Report(FAILED(hr) ? hr : E_FAIL, "CCETransactionHandler::Clone() - QueryInterface failed.", kMethod);
    }
    CComQIPtr<vyFactoryManager::IObjectInitializer> initializer(GetFactoryManager());
    if (!initializer)
      return Report(E_FAIL, "CCETransactionHandler::Clone() - failed to retrieve from the factory manager", kMethod);
    if (hr = initializer->InitObject(unknown); FAILED(hr))
      return Report(hr, "CCETransactionHandler::Clone() - InitObject failed.", kMethod);
    // Only the contracts and the rows of both maps are copied here. Job, request index, date,
    // billing settings and managers are not, so set them on the clone before it sends.
    made->oldContractCopy_ = oldContractCopy_;
    made->newContractCopy_ = newContractCopy_;
    made->newContract_ = newContract_;
    made->oldContract_ = oldContract_;
    if (FAILED(hr = made->estimateMap_.CopyRowsFrom(estimateMap_)) ||
        FAILED(hr = made->revenueMap_.CopyRowsFrom(revenueMap_)))
      return Report(E_ABORT, "CCETransactionHandler::Clone() - Caught Exception.", kMethod);
    *clone = unknown.Detach();
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::Clone() - Caught Exception.", kMethod);
  }
}
