// The commitment transactions of the detail set: its transaction handler,
// what the order passes on to it, and the hooks by which every detail that
// joins, is saved or is deleted hands its transaction data to it.
#include "business/commitments/CommitmentCODetailMemoryContainer.h"

#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/SetWalk.h"
#include "business/commitments/CommitmentCODetailSetReports.h"
#include "business/shared/ICCOTransactionHandler.h"
#include "core/suite/qztiming.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkMembers;
using commitments::detailset::AsSet;
using commitments::detailset::SetGuard;
using commitments::detailset::SetReport;
using vyMiddleLayerBusiness::IPersistentObject;

constexpr char kCommitmentCODetailSetTransactionsSource[] = "commitmentcodetailsettransactions";

}  // namespace

CCommitmentCODetailMemoryContainer::CCommitmentCODetailMemoryContainer() = default;
CCommitmentCODetailMemoryContainer::~CCommitmentCODetailMemoryContainer() = default;

void CCommitmentCODetailMemoryContainer::FinalRelease() {
  jobsForContactLists_.clear();
  _DropLockedSet();
  transactionHandler_.Release();
}

// ---------------------------------------------------------------------------
// The transaction handler.

HRESULT CCommitmentCODetailMemoryContainer::_InitTransactionHandler() {
  // The handler is made on first need and then kept, so the order's calls and the hooks for the
  // details all work on one handler and on the rows gathered in it. Calls after the first cost
  // only this test.
  if (transactionHandler_) return S_OK;
  const HRESULT hr = changeevents::CreateChild(GetFactoryManager(), CLSID_CCOTransactionHandler, transactionHandler_);
  if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::_InitTransactionHandler() - failed to create the transaction handler.");
  return S_OK;
}

// The methods that the order calls once details were loaded: without a
// handler there is nothing to ask, which is a failure rather than a crash.
HRESULT CCommitmentCODetailMemoryContainer::_ExistingHandler(const char* method) {
  if (transactionHandler_) return S_OK;
  // The parameter holds the whole report text, not just a method name, and goes to the log as it
  // stands.
  return SetReport(E_FAIL, method);
}

HRESULT CCommitmentCODetailMemoryContainer::SetTransactionManager(IUnknown* jobCostManager) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::SetTransactionManager", kCommitmentCODetailSetTransactionsSource);
  // A null manager is refused before a handler is made, and without a report.
  if (!jobCostManager) return E_INVALIDARG;
  return SetGuard("CCommitmentCODetailMemoryContainer::SetTransactionManager() - unhandled exception.", [&] {
    // The handler is created here if need be, so the order can hand over its job-cost manager
    // before any detail has joined the set.
    HRESULT hr = _InitTransactionHandler();
    if (SUCCEEDED(hr)) hr = transactionHandler_->SetTransactionManagers(jobCostManager);
    // The caller gets the original failure code here, while SetTransactionStatus and
    // SetTransactionDate turn each failure into E_ABORT.
    if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::SetTransactionManager() Failed.");
    return S_OK;
  });
}

HRESULT CCommitmentCODetailMemoryContainer::SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                                                 EnumCCOTransactionStatusType newStatus) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::SetTransactionStatus", kCommitmentCODetailSetTransactionsSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::SetTransactionStatus() - unhandled exception.", [&] {
    HRESULT hr = _InitTransactionHandler();
    if (SUCCEEDED(hr)) hr = transactionHandler_->SetTransactionStatus(oldStatus, newStatus);
    if (FAILED(hr)) {
      // A handler that can't be created and a refused status both reach the caller as E_ABORT. In
      // the first case _InitTransactionHandler has already reported the original code.
      return SetReport(E_ABORT, "CCommitmentCODetailMemoryContainer::SetTransactionStatus() - SetTransactionStatus() failed.");
    }
    return S_OK;
  });
}

HRESULT CCommitmentCODetailMemoryContainer::SetTransactionDate(DATE date) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::SetTransactionDate", kCommitmentCODetailSetTransactionsSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::SetTransactionDate() - unhandled exception.", [&] {
    HRESULT hr = _InitTransactionHandler();
    if (SUCCEEDED(hr)) hr = transactionHandler_->put_TransactionDate(date);
    if (FAILED(hr)) {
      return SetReport(E_ABORT, "CCommitmentCODetailMemoryContainer::SetTransactionDate() - SetTransactionDate() failed.");
    }
    return S_OK;
  });
}

HRESULT CCommitmentCODetailMemoryContainer::UpdateCommitmentChanges(DATE completionDate) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::UpdateCommitmentChanges", kCommitmentCODetailSetTransactionsSource);
  // No handler means that nothing was collected for this set, so there is nothing to update and
  // the call succeeds. It doesn't create a handler for the purpose.
  return transactionHandler_ ? transactionHandler_->UpdateCommitmentChanges(completionDate) : S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::GetTransactionStatus(EnumCCOTransactionStatusType* status) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::GetTransactionStatus", kCommitmentCODetailSetTransactionsSource);
  if (!status) return E_POINTER;
  const HRESULT hr = _ExistingHandler("CCommitmentCODetailMemoryContainer::GetTransactionStatus() - no transaction handler.");
  if (FAILED(hr)) return hr;
  // The handler's own code is not passed on: a failure becomes E_FAIL and any success code becomes
  // S_OK.
  return FAILED(transactionHandler_->GetTransactionStatus(status)) ? E_FAIL : S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::SetVendorInfo(BSTR oldVendor, BSTR newVendor) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::SetVendorInfo", kCommitmentCODetailSetTransactionsSource);
  const HRESULT hr = _ExistingHandler("CCommitmentCODetailMemoryContainer::SetVendorInfo() - no transaction handler.");
  if (FAILED(hr)) return hr;
  return transactionHandler_->SetVendor(oldVendor, newVendor);
}

HRESULT CCommitmentCODetailMemoryContainer::HasTransactionDataChanged(VARIANT_BOOL* changed) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::HasTransactionDataChanged", kCommitmentCODetailSetTransactionsSource);
  if (!changed) return SetReport(E_INVALIDARG, "CCommitmentCODetailMemoryContainer::HasTransactionDataChanged() - invalid argument.");
  *changed = VARIANT_FALSE;
  // Unlike GetTransactionStatus, this makes a missing handler instead of failing. The answer was
  // set to VARIANT_FALSE above, so the caller has a defined value even if the creation fails.
  HRESULT hr = _InitTransactionHandler();
  if (SUCCEEDED(hr)) hr = transactionHandler_->HasTransactionDataChanged(changed);
  if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::HasTransactionDataChanged() - HasTransactionDataChanged() failed.");
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::GetTransactionsSent(long* count) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::GetTransactionsSent", kCommitmentCODetailSetTransactionsSource);
  // A missing handler counts as an invalid argument here and is not reported. The count is then
  // left untouched, so a caller must look at the result before reading it.
  if (!transactionHandler_ || !count) return E_INVALIDARG;
  *count = 0;
  // The number is read into a local first, so that after a failed read the caller's count stays at
  // 0.
  LONG sent = 0;
  const HRESULT hr = transactionHandler_->get_TransactionsSent(&sent);
  if (FAILED(hr)) return hr;
  *count = sent;
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::RefreshTransactionData(VARIANT_BOOL clearOldData) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::RefreshTransactionData", kCommitmentCODetailSetTransactionsSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::RefreshTransactionData() - unhandled exception.", [&] {
    // This method does not create a handler: a refresh makes sense only once details have been
    // collected. The failure leaves the lambda as an exception and ends in SetGuard.
    ThrowIfFailed(_ExistingHandler("CCommitmentCODetailMemoryContainer::RefreshTransactionData() - no transaction handler."));
    // Only the exact value VARIANT_TRUE, which is -1, deletes the old transactions. A caller that
    // passes 1 gets a refresh without the deletion.
    if (clearOldData == VARIANT_TRUE) ThrowIfFailed(transactionHandler_->DeleteTransactions(0));
    // The clearing has to come before the walk. The walk has each detail store its rows again
    // through CollectTransactionData, and a clearing after it would be aimed at those fresh rows.
    ThrowIfFailed(transactionHandler_->ClearNewTransactionData());
    return WalkMembers(AsSet(*this), [&](IPersistentObject* member) -> HRESULT {
      // A member that is not a commitment detail makes its step fail with E_FAIL;
      // AfterObjectAdded, by contrast, lets such an object pass.
      CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(member);
      if (!detail) return E_FAIL;
      const HRESULT hr = detail->CollectTransactionData(transactionHandler_);
      if (FAILED(hr)) {
        return SetReport(hr, "CCommitmentCODetailMemoryContainer::RefreshTransactionData() - failed to store transaction handler.");
      }
      return S_OK;
    });
  });
}

// ---------------------------------------------------------------------------
// The framework's hooks.

HRESULT CCommitmentCODetailMemoryContainer::AfterObjectAdded(IPersistentObject* object, long) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::AfterObjectAdded", kCommitmentCODetailSetTransactionsSource);
  (void)SetGuard("CCommitmentCODetailMemoryContainer::AfterObjectAdded() - unhandled exception.", [&] {
    CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(object);
    if (!detail || !object) return S_OK;
    VARIANT_BOOL persisted = VARIANT_FALSE;
    ThrowIfFailed(object->IsPersisted(&persisted));
    // A detail loaded from storage hands over its values at once, so the handler knows them before
    // anyone edits the detail. A new detail has nothing stored yet: it gets the order's id and the
    // prefilled values instead, and its rows are collected in BeforeSave once it is dirty.
    if (persisted == VARIANT_TRUE) {
      HRESULT hr = _InitTransactionHandler();
      if (SUCCEEDED(hr)) hr = detail->CollectTransactionData(transactionHandler_);
      if (FAILED(hr)) {
        return SetReport(hr, "CCommitmentCODetailMemoryContainer::CollectTransactionData() - failed to store transaction handler.");
      }
    } else {
      const HRESULT hr = detail->put_CommitmentCOID(commitmentCOID_);
      if (FAILED(hr)) {
        return SetReport(hr, "CCommitmentCODetailMemoryContainer::AfterObjectAdded() - failed to set the commitmentCO id on the detail.");
      }
      (void)ApplyPrefills(detail);
    }
    // Loaded and new details both come here, but not after a failure above, which returns or
    // throws first. The parent is asked for its IPersistentObject interface, and put_Parent
    // receives null if there is none.
    CComQIPtr<IPersistentObject> parent(parent_);
    (void)detail->put_Parent(parent);
    (void)detail->SetObjectAddedToSetFlag();
    return S_OK;
  });
  // The guard's result is dropped on purpose of this return: a failure is reported, yet the
  // framework is told S_OK and the object stays added.
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::_SaveLockedSet(const char* failureText) {
  // With no locked set held there is nothing to write, which is the plain case for a save or a
  // delete.
  if (!lockedChangeEventDetails_) return S_OK;
  const HRESULT hr = lockedChangeEventDetails_->UpdateSet();
  if (FAILED(hr)) return SetReport(hr, failureText);
  // The set is dropped only after UpdateSet succeeded. A failure returns before this line, so the
  // set is still held when the save is tried again.
  _DropLockedSet();
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::_SendDetailTransactions(ICommitmentCODetail* detail) {
  // The handler must exist by now; BeforeSave and BeforeDelete both run _InitTransactionHandler
  // first. The id is the key under which CollectTransactionData stored the detail's rows, so it
  // picks out exactly this detail's transaction.
  LONG id = 0;
  HRESULT hr = detail->get_ID(&id);
  if (FAILED(hr)) return hr;
  CComBSTR warnings;
  const HRESULT sent = transactionHandler_->SendTransaction(id, &warnings);
  if (FAILED(sent)) {
    return SetReport(sent, "CCommitmentCODetailMemoryContainer::SendTransactions() - SendTransactions() failed.");
  }
  // The code is returned as received, so a success code other than S_OK survives and BeforeSave
  // can hand it on to the framework.
  return sent;
}

HRESULT CCommitmentCODetailMemoryContainer::BeforeSave(IPersistentObject* member) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::BeforeSave", kCommitmentCODetailSetTransactionsSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::BeforeSave() - unhandled exception.", [&] {
    // The locked change event details are written first. If that fails, the exception stops this
    // save before any transaction is sent.
    ThrowIfFailed(_SaveLockedSet("CCommitmentCODetailMemoryContainer::BeforeSave() - UpdateSet() on CED set failed."));
    CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(member);
    if (!detail) return E_FAIL;
    ThrowIfFailed(_InitTransactionHandler());
    VARIANT_BOOL dirty = VARIANT_FALSE;
    ThrowIfFailed(member->IsDirty(&dirty));
    // Only a changed detail needs to store its rows again. An unchanged one still goes on to the
    // sending below, with the rows it stored when it joined the set.
    if (dirty == VARIANT_TRUE) {
      const HRESULT hr = detail->CollectTransactionData(transactionHandler_);
      if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::BeforeSave() - failed to store transaction handler.");
    }
    const HRESULT sent = _SendDetailTransactions(detail);
    if (FAILED(sent)) return sent;
    LONG id = 0;
    // The same id now serves to read back what the handler holds for this detail after the
    // sending, so these steps can't move ahead of it.
    ThrowIfFailed(detail->get_ID(&id));
    short itemNumber = 0;
    LONG itemIndex = 0;
    ThrowIfFailed(transactionHandler_->GetCommitmentItemLink(id, &itemNumber, &itemIndex));
    // Both parts of the link must be set. With item number 3 and index 0, for example, the detail
    // keeps the links it has.
    if (itemNumber != 0 && itemIndex != 0) ThrowIfFailed(detail->UpdateCommitmentItemLinks(itemNumber, itemIndex));
    double tax = 0.0;
    VARIANT_BOOL taxSent = VARIANT_FALSE;
    ThrowIfFailed(transactionHandler_->GetNonCostedTax(id, &tax, &taxSent));
    // Without this flag the tax is not meaningful, and the detail keeps the last amount it
    // recorded.
    if (taxSent == VARIANT_TRUE) {
      // An amount that IsZeroAmount counts as zero is stored as exactly 0.0, not with whatever
      // small remainder it carries.
      ThrowIfFailed(detail->put_LastUsedNonCostedTax(changeevents::IsZeroAmount(tax) ? 0.0 : tax));
    }
    return sent;
  });
}

HRESULT CCommitmentCODetailMemoryContainer::BeforeDelete(IPersistentObject* member) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::BeforeDelete", kCommitmentCODetailSetTransactionsSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::BeforeDelete() - unhandled exception.", [&] {
    ThrowIfFailed(_SaveLockedSet("CCommitmentCODetailMemoryContainer::BeforeDelete() - UpdateSet() on CED set failed."));
    CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(member);
    if (!detail) return E_FAIL;
    ThrowIfFailed(_InitTransactionHandler());
    // CollectTransactionData passes the current value on both sides of a persisted detail: an
    // Amount of 100 arrives as old 100 and new 100. For a deletion the new side must not count, so
    // the handler is told to ignore it while the rows are stored.
    ThrowIfFailed(transactionHandler_->SetIgnoreNewData(1));
    // The result is kept outside the try block so that the switch can be turned back before the
    // result is judged.
    HRESULT collected = E_FAIL;
    try {
      collected = detail->CollectTransactionData(transactionHandler_);
    } catch (...) {
      (void)transactionHandler_->SetIgnoreNewData(0);
      throw;
    }
    (void)transactionHandler_->SetIgnoreNewData(0);
    // The check waits until the switch is back at 0, on this path as in the catch block. The whole
    // set shares one handler, and a switch left on would make it ignore the new values of the next
    // detail saved.
    if (FAILED(collected)) {
      return SetReport(collected, "CCommitmentCODetailMemoryContainer::BeforeDelete() - failed to store transaction handler.");
    }
    return _SendDetailTransactions(detail);
  });
}

