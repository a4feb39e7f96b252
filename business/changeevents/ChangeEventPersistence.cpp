// How a change event is saved and deleted: the event's row, its details and
// add-ons, its report totals and its cost transactions are written in one
// data-file transaction, so that a failure on the way leaves none of them
// written.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/addons/IAddon.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/MemorySetImpl.h"
#include "business/shared/FileTransaction.h"
#include "com/runtime.h"
#include "core/suite/qztiming.h"
#include "suite/jobcostdata/store.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kChangeEventPersistenceSource[] = "changeeventpersistence";

// Runs `body`; the data layer's abort becomes 0x80440200 reported with its
// own text.
template <class Body>
HRESULT CatchingAbort(const char* method, Body&& body) {
  try {
    return body();
  } catch (const x_abort_exception& abort) {
    return CChangeEvent::ReportError<IChangeEvent>(VYIO_E_ABORT, vyioDescribeAbort(abort), method);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The transaction around a save or a delete.

HRESULT CChangeEvent::InTransaction(const char* method, HRESULT (CChangeEvent::*work)()) {
  updatedChildSets_.clear();
  markedChildren_.clear();
  const PersistenceState kept = KeepPersistenceState();
  HRESULT hr = S_OK;
  try {
    hr = businessobject::RunInFileTransaction<CChangeEvent, IChangeEvent>(*this, method,
                                                                          [&] { return (this->*work)(); });
  } catch (...) {
    // The data files aborted the transaction (a commit the disk refused).
    PutBackAfterRollback(kept);
    throw;
  }
  if (FAILED(hr)) PutBackAfterRollback(kept);
  updatedChildSets_.clear();
  markedChildren_.clear();
  return hr;
}

// A rolled-back write leaves the event thinking its row written (stored,
// nothing dirty), the child sets thinking theirs written, and the children
// a failed delete marked still marked: the next save must write them all.
void CChangeEvent::PutBackAfterRollback(const PersistenceState& kept) {
  UndoChildSetUpdates();
  RestoreMarkedChildren();
  RestorePersistenceState(kept);
}

// A child set that wrote its rows before a later step failed thinks them
// written: once the transaction is rolled back its members must be saved
// (or deleted) again by the next try.
void CChangeEvent::UndoChildSetUpdates() {
  for (const CComPtr<IUnknown>& set : updatedChildSets_) {
    if (CComPtr<vyMemorySet::IUpdateUndo> undo = MemberAs<vyMemorySet::IUpdateUndo>(set)) {
      (void)undo->UndoLastUpdate();
    }
  }
  updatedChildSets_.clear();
}

// The children go back to their sets unmarked, and give their transaction
// data again: the delete turned it into reversals, or dropped it for a
// child never saved.
void CChangeEvent::RestoreMarkedChildren() {
  for (const auto& [set, member] : markedChildren_) {
    CComPtr<vyMemorySet::IUpdateUndo> undo = MemberAs<vyMemorySet::IUpdateUndo>(set);
    if (!undo || undo->UndoDeleteOnUpdate(member) != S_OK) continue;
    for (EnumTransactionPopuateFor purpose : {TRAN_POPULATE_FOR_ADD, TRAN_POPULATE_FOR_CHANGE}) {
      if (CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member)) {
        (void)detail->PopulateTransactionMap(purpose);
      } else if (CComPtr<IAddon> addon = MemberAs<IAddon>(member)) {
        (void)addon->PopulateTransactionMap(purpose);
      }
    }
  }
  markedChildren_.clear();
}

HRESULT CChangeEvent::Save() {
  static constexpr char kMethod[] = "CChangeEvent::Save()";
  const qzTiming timing("CChangeEvent::Save", kChangeEventPersistenceSource);
  // The save makes many small objects (look-ups, key pairs, lists): the
  // class registrations are checked once for all of them.
  const ClassRegistryScope classes;
  // Its checks, the transactions it sends and the details' checks as they
  // are written all look up the same cost codes and categories: each is read
  // once for the save.  The send's writes go through the job-cost store,
  // which forgets the rows of each table it writes.
  const vysuite::jc::LookupScope lookups;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    return CatchingAbort(kMethod, [&] {
      HRESULT hr = TakeNumberClaimBeforeSave();
      if (SUCCEEDED(hr)) hr = InTransaction(kMethod, &CChangeEvent::SaveWork);
      ReleaseNumberClaim();
      if (SUCCEEDED(hr)) RelockChildrenAfterSave();
      return hr;
    });
  });
}

HRESULT CChangeEvent::SaveWork() {
  if (!writeDataSource_) return IPersistentObjectImpl::Save();
  HRESULT hr = ValidateObjectBeforeSave();
  if (SUCCEEDED(hr)) hr = SaveToCurrentDataSourceRow(writeDataSource_);
  return hr;
}

// A child that cannot be locked again belongs to another user now: the
// whole event becomes read-only.
void CChangeEvent::RelockChildrenAfterSave() {
  if (!RelockChildSets()) (void)_SetObjectandPropertiesReadOnly();
}

// The details first, the add-ons only once every detail is locked again; a
// set not made yet holds no lock to take again.
bool CChangeEvent::RelockChildSets() {
  for (IUnknown* set : {details_.p, addons_.p}) {
    CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(set);
    if (!memorySet) continue;
    long lockFailed = 0;
    if (FAILED(memorySet->RelockSet(&lockFailed)) || lockFailed != 0) return false;
  }
  return true;
}

HRESULT CChangeEvent::Delete() {
  static constexpr char kMethod[] = "CChangeEvent::Delete()";
  const qzTiming timing("CChangeEvent::Delete", kChangeEventPersistenceSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    return CatchingAbort(kMethod, [&] { return InTransaction(kMethod, &CChangeEvent::DeleteWork); });
  });
}

HRESULT CChangeEvent::DeleteWork() {
  if (!writeDataSource_) return IPersistentObjectImpl::Delete();
  return DeleteFromCurrentDataSourceRow(writeDataSource_);
}

HRESULT CChangeEvent::IsDirty(VARIANT_BOOL* dirty) {
  static constexpr char kMethod[] = "CChangeEvent::IsDirty()";
  const qzTiming timing("CChangeEvent::IsDirty", kChangeEventPersistenceSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    return CatchingAbort(kMethod, [&] {
      ThrowIfFailed(IPersistentObjectImpl::IsDirty(dirty));
      if (*dirty != VARIANT_FALSE || IsLimited()) return S_OK;
      ThrowIfFailed(MemberAs<ICEDetailMemoryContainer>(Details())->IsAMemberDirty(dirty));
      if (*dirty != VARIANT_FALSE) return S_OK;
      ThrowIfFailed(MemberAs<IAddonMemoryContainer>(Addons())->IsAMemberDirty(dirty));
      return S_OK;
    });
  });
}

// ---------------------------------------------------------------------------
// The framework's hooks of a save.

HRESULT CChangeEvent::BeforeSave() {
  static constexpr char kMethod[] = "CChangeEvent::BeforeSave()";
  const qzTiming timing("CChangeEvent::BeforeSave", kChangeEventPersistenceSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    estimateTransactionsSent_ = 0;
    VARIANT_BOOL persisted = VARIANT_FALSE;
    ThrowIfFailed(IsPersisted(&persisted));
    if (persisted != VARIANT_TRUE) {
      const HRESULT hr = PrefillSequence();
      if (FAILED(hr)) {
        return ReportError<IChangeEvent>(hr, QStringLiteral("CChangeEvent::BeforeSave() - failed to set the sequence."),
                                         kMethod);
      }
    }
    return SendAndRecordTransactions();
  });
}

// A new row takes its notes and file links once it exists: they are held
// back from the row's first write and written after it.
HRESULT CChangeEvent::PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) {
  return rowAttachments_.Put(*this, ds, pass);
}

HRESULT CChangeEvent::AfterSave(bool, vyMiddleLayerDataAccess::IDataSource* ds) {
  static constexpr char kMethod[] = "CChangeEvent::AfterSave()";
  const qzTiming timing("CChangeEvent::AfterSave", kChangeEventPersistenceSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    ThrowIfFailed(rowAttachments_.WriteHeld(*this, ds));
    CComPtr<ISupportMemorySet> details = MemberAs<ISupportMemorySet>(Details());
    if (!details) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::AfterSave: QI Failed, Detail container does not support ISupportMemorySet"),
          kMethod);
    }
    // Each detail checks its cost code and category again as it is written
    // (read once, in the save's look-up scope).
    HRESULT hr = details->UpdateSet();
    if (FAILED(hr)) {
      return ReportError<IChangeEvent>(
          hr, QStringLiteral("CChangeEvent::AfterSave: UpdateSet failed - Details were not saved."), kMethod);
    }
    updatedChildSets_.emplace_back(details.p);
    CComPtr<ISupportMemorySet> addons = MemberAs<ISupportMemorySet>(Addons());
    if (!addons) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::AfterSave: QI Failed, Add-on container does not support ISupportMemorySet"),
          kMethod);
    }
    hr = addons->UpdateSet();
    if (FAILED(hr)) {
      return ReportError<IChangeEvent>(
          hr, QStringLiteral("CChangeEvent::AfterSave: UpdateSet failed - Add-ons were not saved."), kMethod);
    }
    updatedChildSets_.emplace_back(addons.p);
    CComPtr<IReportTotals> totals;
    ThrowIfFailed(changeevents::CreateChildByName(GetFactoryManager(), kReportTotalsProgId, totals));
    ThrowIfFailed(totals->UpdateReportTotals(this));
    ThrowIfFailed(totaller_->UpdateInitialTotals());
    ThrowIfFailed(get_ChangeOrderID(&initialChangeOrderId_));
    ClearCollectedTransactions();
    return S_OK;
  });
}

// The transaction data the save sent is forgotten: every item of both sets.
void CChangeEvent::ClearCollectedTransactions() {
  CComPtr<ICETransactionHandler> detailHandler;
  CComPtr<ICETransactionHandler> addonHandler;
  (void)MemberAs<ICEDetailMemoryContainer>(details_)->GetTransactionHandler(&detailHandler);
  (void)MemberAs<IAddonMemoryContainer>(addons_)->GetTransactionHandler(&addonHandler);
  constexpr long kEveryItem = 0;
  for (ICETransactionHandler* handler : {detailHandler.p, addonHandler.p}) {
    if (handler) (void)handler->DeleteEstimateTransactions(kEveryItem);
  }
  for (ICETransactionHandler* handler : {detailHandler.p, addonHandler.p}) {
    if (handler) (void)handler->DeleteRevenueTransactions(kEveryItem);
  }
}

// ---------------------------------------------------------------------------
// The framework's hook of a delete: the children first, then the reversals,
// then the report totals; the framework deletes the row after it.

HRESULT CChangeEvent::BeforeDelete() {
  static constexpr char kMethod[] = "CChangeEvent::BeforeDelete()";
  const qzTiming timing("CChangeEvent::BeforeDelete", kChangeEventPersistenceSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    ThrowIfFailed(DeleteChildren(Details()));
    ThrowIfFailed(DeleteChildren(Addons()));
    const HRESULT outcome = ReverseTransactionsOnDelete();
    if (FAILED(outcome)) return outcome;
    CComPtr<IReportTotals> totals;
    ThrowIfFailed(changeevents::CreateChildByName(GetFactoryManager(), kReportTotalsProgId, totals));
    if (totals) {
      LONG id = 0;
      ThrowIfFailed(get_ID(&id));
      ThrowIfFailed(totals->DeleteChangeEventTotal(id));
    }
    return outcome;
  });
}

// Every member is marked for deletion, then the set's update deletes them.
HRESULT CChangeEvent::DeleteChildren(IUnknown* set) {
  CComPtr<IPersistentObjectSet> members = MemberAs<IPersistentObjectSet>(set);
  CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(set);
  if (!members || !memorySet) return E_FAIL;
  std::vector<CComPtr<IPersistentObject>> going;
  ThrowIfFailed(WalkMembers(members, [&](IPersistentObject* member) {
    going.emplace_back(member);
    return S_OK;
  }));
  // Marked after the walk: a marked member leaves the set at once.
  for (const CComPtr<IPersistentObject>& member : going) {
    ThrowIfFailed(memorySet->DeleteOnUpdate(member));
    markedChildren_.emplace_back(set, member);
  }
  const HRESULT hr = memorySet->UpdateSet();
  if (SUCCEEDED(hr)) updatedChildSets_.emplace_back(set);
  return hr;
}
