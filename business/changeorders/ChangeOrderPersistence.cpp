// How a change order is saved and deleted: its row and its change events
// are written in one data-file transaction; and the framework's hooks around
// a save, a delete and a population.
#include "business/changeorders/ChangeOrder.h"

#include "business/AlterwiseConstants.h"
#include "business/IChangeEvent.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/ChangeEventNumberClaim.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/SetWalk.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "business/shared/OleDates.h"
#include "business/shared/FileTransaction.h"
#include "business/shared/ReportTotals.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "vycommon/paths.h"

#include <set>
#include <vector>

namespace {

using namespace changeorder;
using oledate::IsZeroDate;
using oledate::Now;
using changeevents::MemberAs;
using changeevents::StoredValue;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kChangeOrderPersistenceSource[] = "changeorderpersistence";
// The middle layer's message: an iterator gave no object.
constexpr long kIteratorGaveNoObject = vyMiddleLayerMessage::kNoResultInterface;

// The jobs of the change events that `set` holds.
void AddJobsOf(IUnknown* set, std::set<long>& jobs) {
  CComPtr<IPersistentObjectSet> members = MemberAs<IPersistentObjectSet>(set);
  if (!members) return;
  ThrowIfFailed(changeevents::WalkMembers(members, [&](IPersistentObject* member) {
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
    LONG job = 0;
    if (event && SUCCEEDED(event->get_QZJobID(&job)) && job > 0) jobs.insert(job);
    return S_OK;
  }));
}

}  // namespace

// ---------------------------------------------------------------------------
// Save and delete.

// A change event is written under the claim of its job's numbers, checked
// against the stored numbers.  The order's change events are written inside
// the order's transaction, so their claims are taken before it starts (a
// user who waits for a claim then holds no lock on the files) and held
// until it has ended: another user could otherwise check and store the same
// number before this one is committed.
HRESULT CChangeOrder::ClaimChangeEventNumbers(std::vector<CChangeEventNumberClaim>& claims, const char* method) {
  std::set<long> jobs;
  AddJobsOf(changeEvents_, jobs);
  AddJobsOf(removedChangeEvents_, jobs);
  if (jobs.empty()) return S_OK;
  QString folder;
  {
    CDataConnectionScope scope(DataConnection());
    folder = vyPath::DataFolder();
  }
  for (long job : jobs) {
    claims.emplace_back(folder, job);
    if (!claims.back().Take()) {
      return ReportError<IChangeOrder>(
          E_FAIL, QStringLiteral("Another user is saving a change event of this job; please try again."), method);
    }
  }
  return S_OK;
}

HRESULT CChangeOrder::Save() {
  static constexpr char kMethod[] = "CChangeOrder::Save()";
  const qzTiming timing("CChangeOrder::Save", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    const bool wasPersisted = GetPersisted();
    std::vector<CChangeEventNumberClaim> claims;
    ThrowIfFailed(ClaimChangeEventNumbers(claims, kMethod));
    const HRESULT hr = businessobject::RunInFileTransaction<CChangeOrder, IChangeOrder>(*this, kMethod,
                                                                                     [&] { return SaveWork(); });
    claims.clear();
    if (FAILED(hr)) {
      RestoreAfterRollback(wasPersisted);
      return hr;
    }
    ThrowIfFailed(UpdateJobRevisedCompletionDate());
    ThrowIfFailed(AfterCommittedSave());
    return hr;
  });
}

// With its row locked the order writes through the locking data source.
HRESULT CChangeOrder::SaveWork() {
  if (!lockingDataSource_) return IPersistentObjectImpl::Save();
  HRESULT hr = ValidateObjectBeforeSave();
  if (SUCCEEDED(hr)) hr = SaveToCurrentDataSourceRow(lockingDataSource_);
  return hr;
}

// A user without the release right cannot edit an order that is not
// released; the change events follow the order's state, and a change event
// that could not be locked again makes the order read-only.
HRESULT CChangeOrder::AfterCommittedSave() {
  static constexpr char kMethod[] = "CChangeOrder::Save()";
  CComPtr<IChangeEventMemoryContainer> set;
  ThrowIfFailed(GetChangeEventSet(&set));
  VARIANT_BOOL allowed = VARIANT_FALSE, released = VARIANT_FALSE;
  ThrowIfFailed(PermissionForReleaseToAccounting(&allowed));
  ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
  if (allowed != VARIANT_TRUE && released != VARIANT_TRUE) {
    functionSecurity_ = true;
    ThrowIfFailed(_SetObjectandPropertiesReadOnly());
  }
  CComQIPtr<ISupportMemorySet> memorySet(set.p);
  CComQIPtr<IPersistentObjectSet> members(set.p);
  if (!memorySet || !members) return ReportModuleError<IChangeOrder>(E_FAIL, kFailedToQueryInterface, kMethod);
  if (GetReadOnly()) {
    VARIANT_BOOL setReadOnly = VARIANT_TRUE;
    ThrowIfFailed(members->get_ReadOnly(&setReadOnly));
    if (setReadOnly == VARIANT_FALSE) ThrowIfFailed(ReloadChangeEventSet());
  } else {
    long relockFailed = 0;
    ThrowIfFailed(memorySet->RelockSet(&relockFailed));
    if (CComQIPtr<ISupportMemorySet> removed(removedChangeEvents_.p); removed) ThrowIfFailed(removed->ClearSet());
    if (relockFailed != 0) {
      ThrowIfFailed(_SetObjectandPropertiesReadOnly());
      recordInUse_ = true;
    }
  }
  return SetPropertyStatusBasedOnAbilityToEditApprovedRequests();
}

// The held change-event set is dropped and loaded again, as the order's
// state now asks.
HRESULT CChangeOrder::ReloadChangeEventSet() {
  ClearAndReleaseSet(changeEvents_);
  CComPtr<IChangeEventMemoryContainer> again;
  return GetChangeEventSet(&again);
}

HRESULT CChangeOrder::Delete() {
  static constexpr char kMethod[] = "CChangeOrder::Delete()";
  const qzTiming timing("CChangeOrder::Delete", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    const bool wasPersisted = GetPersisted();
    std::vector<CChangeEventNumberClaim> claims;
    ThrowIfFailed(ClaimChangeEventNumbers(claims, kMethod));
    const HRESULT hr =
        businessobject::RunInFileTransaction<CChangeOrder, IChangeOrder>(*this, kMethod, [&] { return DeleteWork(); });
    claims.clear();
    if (FAILED(hr)) RestoreAfterRollback(wasPersisted);
    return hr;
  });
}

// A save or delete whose transaction was rolled back leaves the order as it
// was before it: a row that is gone again is not persisted, a row that came
// back is, and the values the undone write took are written again next time.
void CChangeOrder::RestoreAfterRollback(bool wasPersisted) {
  jobCompletionDate_ = 0.0;
  SetPersisted(wasPersisted);
  SetDeleted(false);
  SetSaved(false);
  for (auto& [name, property] : DomainProperties()) {
    if (property->WasDirty()) property->SetDirty(true);
  }
}

// A read-only order is refused alike with or without its row locked.
HRESULT CChangeOrder::DeleteWork() {
  if (!lockingDataSource_) return IPersistentObjectImpl::Delete();
  if (GetReadOnly())
    return ReportMiddleLayerError<IChangeOrder>(E_FAIL, vyMiddleLayerMessage::kObjectReadOnly, "CChangeOrder::Delete()");
  return DeleteFromCurrentDataSourceRow(lockingDataSource_);
}

HRESULT CChangeOrder::IsDirty(VARIANT_BOOL* dirty) {
  static constexpr char kMethod[] = "CChangeOrder::IsDirty()";
  const qzTiming timing("CChangeOrder::IsDirty", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    ThrowIfFailed(IPersistentObjectImpl::IsDirty(dirty));
    CComQIPtr<IPersistentObjectSet> members(changeEvents_.p);
    if (*dirty != VARIANT_FALSE || !members) return S_OK;
    changeevents::WalkEnd end = changeevents::WalkEnd::kDone;
    const HRESULT hr = changeevents::WalkMembers(
        members,
        [&](IPersistentObject* member) {
          ThrowIfFailed(member->IsDirty(dirty));
          return *dirty == VARIANT_TRUE ? S_FALSE : S_OK;
        },
        &end);
    if (end == changeevents::WalkEnd::kBadMember)
      return ReportMiddleLayerError<IChangeOrder>(E_FAIL, kIteratorGaveNoObject, kMethod);
    return hr;
  });
}

bool CChangeOrder::GetValidated() const {
  if (!CObjectImpl::GetValidated()) return false;
  VARIANT_BOOL setValidated = VARIANT_TRUE;
  if (changeEvents_ && FAILED(changeEvents_->Validated(&setValidated))) return false;
  return setValidated == VARIANT_TRUE;
}

HRESULT CChangeOrder::AddResourcesToDataFileManager() {
  if (resourceDataSource_) return S_OK;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::AddResourcesToDataFileManager()", [&] {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    if (!factory) return E_FAIL;
    CComPtr<vyDataFileManager::IRequireDataFileManager> source;
    ThrowIfFailed(factory->CreateObject(CLSID_ChangeOrderDataSource, IIDOf<vyDataFileManager::IRequireDataFileManager>,
                                        reinterpret_cast<void**>(&source)));
    ThrowIfFailed(source->SetDataFileManager(DataFileManager()));
    resourceDataSource_ = source;
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Population: defaults and rights for a new or loaded order.

HRESULT CChangeOrder::AfterObjectPopulated() {
  const qzTiming timing("CChangeOrder::AfterObjectPopulated", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::AfterObjectPopulated()", [&] {
    ThrowIfFailed(InitializeFactoryManager());
    functionSecurity_ = false;
    VARIANT_BOOL persisted = GetPersisted() ? VARIANT_TRUE : VARIANT_FALSE;
    if (persisted == VARIANT_TRUE) ThrowIfFailed(StoredValue<Flag>(*this, "PostApproved", &postApprovedAtLastSave_));
    if (GetAccessMask() == qzcoocLimitedCOForLists) return S_OK;
    ThrowIfFailed(SetPropertyLocked("TotalPrice", true));
    bool postReadOnly = false, releaseReadOnly = false;
    ThrowIfFailed(PopulateIDField(&persisted));
    ThrowIfFailed(PopulateQZJobIDField(&persisted));
    ThrowIfFailed(PopulateChangeOrderDate(&persisted));
    ThrowIfFailed(PopulateNumberField(&persisted));
    ThrowIfFailed(PopulateStatusField(&persisted));
    ThrowIfFailed(PopulatePostApprovedField(&persisted, &postReadOnly));
    ThrowIfFailed(PopulateReleaseToAccountingField(&persisted, &releaseReadOnly));
    ThrowIfFailed(SetPropertyStatusBasedOnAbilityToEditApprovedRequests());
    ThrowIfFailed(PopulateContractIDField(false));
    ThrowIfFailed(SetContractItemReadOnlyStatus(&persisted));
    SetReadOnly(true);
    if (postReadOnly || releaseReadOnly) {
      functionSecurity_ = true;
      ThrowIfFailed(_SetObjectandPropertiesReadOnly());
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The hooks of a save and a delete.

// The posting is stamped once when it is set and cleared when it is taken back.
HRESULT CChangeOrder::BeforeSave() {
  const qzTiming timing("CChangeOrder::BeforeSave", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::BeforeSave()", [&] {
    VARIANT_BOOL posted = VARIANT_FALSE;
    DATE stamped = 0.0;
    ThrowIfFailed(StoredValue<Flag>(*this, "PostApproved", &posted));
    ThrowIfFailed(StoredValue<Date>(*this, "PostApprovedDate", &stamped));
    DATE stamp = 0.0;
    if (posted == VARIANT_TRUE && IsZeroDate(stamped)) {
      stamp = Now();
    } else if (posted == VARIANT_FALSE && !IsZeroDate(stamped)) {
      stamp = 0.0;
    } else {
      return S_OK;
    }
    for (const char16_t* name : {u"PostApprovedDate", u"PostApprovedTime"})
      GetDomainProperty(CComBSTR(name))->PutValue(CComVariant::FromDate(stamp), true);
    return S_OK;
  });
}

HRESULT CChangeOrder::PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) {
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PutPropertiesToDataSource()",
                                                 [&] { return rowAttachments_.Put(*this, ds, pass); });
}

// Runs after the order's row was written, inside the save's transaction.
HRESULT CChangeOrder::AfterSave(bool, vyMiddleLayerDataAccess::IDataSource* ds) {
  static constexpr char kMethod[] = "CChangeOrder::AfterSave()";
  const qzTiming timing("CChangeOrder::AfterSave", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    ThrowIfFailed(rowAttachments_.WriteHeld(*this, ds));
    // A new order's set is made here when nobody asked for it before.
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    CComQIPtr<ISupportMemorySet> memorySet(set.p);
    if (!memorySet)
      return ReportError<IChangeOrder>(
          E_FAIL, QStringLiteral("CChangeOrder::AfterSave: QI Failed, Change Event container does not support ISupportMemorySet"),
          kMethod);
    if (const HRESULT hr = memorySet->UpdateSet(); FAILED(hr))
      return ReportError<IChangeOrder>(
          hr, QStringLiteral("CChangeOrder::AfterSave: UpdateSet failed - Change Events were not saved."), kMethod);
    ThrowIfFailed(SaveRemovedChangeEvents());
    ThrowIfFailed(NoteJobRevisedCompletionDate());
    CComVariant posted;
    ThrowIfFailed(ds->GetColumnValue(CComBSTR(u"PostApproved"), &posted));
    ThrowIfFailed(VariantChangeType(&posted, &posted, 0, VT_BOOL));
    postApprovedAtLastSave_ = posted.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT_BOOL persisted = VARIANT_TRUE;
    ThrowIfFailed(SetNumberFieldReadOnlyStatus(&persisted));
    return SetContractItemReadOnlyStatus(&persisted);
  });
}

// The change events taken off the order are saved unlinked, proposed the
// order's estimate date when it has one.
HRESULT CChangeOrder::SaveRemovedChangeEvents() {
  if (!removedChangeEvents_) return S_OK;
  DATE estimateDate = 0.0;
  if (SUCCEEDED(StoredValue<Date>(*this, "EstimateTransactionDate", &estimateDate)) && estimateDate != 0.0)
    ThrowIfFailed(removedChangeEvents_->ProposeEstimateSendDate(estimateDate));
  CComQIPtr<ISupportMemorySet> removed(removedChangeEvents_.p);
  if (!removed) return ReportModuleError<IChangeOrder>(E_FAIL, kFailedToQueryInterface, "CChangeOrder::AfterSave()");
  return removed->UpdateSet();
}

// A posted order with a revised completion date gives the job that date
// when either changed.  The job's file is not among the order's, so the
// job takes the date only once the order's save has committed: a save that
// is rolled back leaves the job as it was.
HRESULT CChangeOrder::NoteJobRevisedCompletionDate() {
  VARIANT_BOOL posted = VARIANT_FALSE;
  DATE revised = 0.0;
  ThrowIfFailed(StoredValue<Flag>(*this, "PostApproved", &posted));
  ThrowIfFailed(StoredValue<Date>(*this, "RevisedCompletionDate", &revised));
  const bool changed = GetDomainProperty(CComBSTR(u"PostApproved"))->IsDirty() ||
                       GetDomainProperty(CComBSTR(u"RevisedCompletionDate"))->IsDirty();
  jobCompletionDate_ = posted == VARIANT_TRUE && !IsZeroDate(revised) && changed ? revised : 0.0;
  return S_OK;
}

HRESULT CChangeOrder::UpdateJobRevisedCompletionDate() {
  const DATE revised = jobCompletionDate_;
  jobCompletionDate_ = 0.0;
  if (revised == 0.0) return S_OK;
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  CComPtr<Costrail::IJCJob> job;
  ThrowIfFailed(factory->CreateObject(Costrail::CLSID_JCJob, IIDOf<Costrail::IJCJob>, reinterpret_cast<void**>(&job)));
  CComQIPtr<IPersistentObject> persistent(job.p);
  if (!persistent) return E_FAIL;
  long jobIndex = 0;
  ThrowIfFailed(GetQZJobID(&jobIndex));
  ThrowIfFailed(persistent->Load(CComVariant(static_cast<LONG>(jobIndex))));
  ThrowIfFailed(job->put_RevisedCompletionDate(revised));
  return persistent->Save();
}

// Deleting an order unlinks its change events and saves them, saves the
// removed ones, and drops the order's report totals.
HRESULT CChangeOrder::BeforeDelete() {
  static constexpr char kMethod[] = "CChangeOrder::BeforeDelete()";
  const qzTiming timing("CChangeOrder::BeforeDelete", kChangeOrderPersistenceSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    CComQIPtr<ISupportMemorySet> memorySet(set.p);
    if (!memorySet)
      return ReportError<IChangeOrder>(
          E_FAIL,
          QStringLiteral("CChangeOrder::BeforeDelete: QI Failed, Change Event container does not support ISupportMemorySet"),
          kMethod);
    if (const HRESULT hr = set->RemoveAllChangeEventsFromChangeOrder(); FAILED(hr))
      return ReportError<IChangeOrder>(
          hr, QStringLiteral("CChangeOrder::BeforeDelete: UpdateSet failed - Change Events could not be removed from the change order."),
          kMethod);
    if (const HRESULT hr = memorySet->UpdateSet(); FAILED(hr))
      return ReportError<IChangeOrder>(
          hr, QStringLiteral("CChangeOrder::BeforeDelete: UpdateSet failed - Change Events were not deleted."), kMethod);
    if (const HRESULT hr = SaveRemovedChangeEvents(); FAILED(hr))
      return ReportError<IChangeOrder>(
          hr, QStringLiteral("CChangeOrder::BeforeDelete: UpdateSet failed - Removed Change Events were not deleted."), kMethod);
    if (!GetFactoryManager()) return S_OK;
    CComPtr<IReportTotals> totals;
    ThrowIfFailed(changeevents::CreateChildByName(GetFactoryManager(), kReportTotalsProgId, totals));
    LONG id = 0;
    ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
    return totals->DeleteChangeOrderTotal(id);
  });
}
