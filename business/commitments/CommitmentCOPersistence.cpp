// How a commitment change order is saved and deleted: its row and its
// details are written in one data-file transaction, the details sending
// their commitment transactions under the order's status pair; and the
// framework's hooks around a save, a delete and a population.
#include "business/commitments/CommitmentCO.h"

#include "business/AlterwiseConstants.h"
#include "business/commitments/CommitmentCOPolicies.h"
#include "business/commitments/ILightObjects.h"
#include "business/shared/FileTransaction.h"
#include "core/suite/qztiming.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "com/runtime.h"
#include "vyDataAccess.h"
#include "vycommon/status.h"

#include <vector>

namespace {

using namespace commitmentco;
using changeevents::StoredValue;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kCommitmentCOPersistenceSource[] = "commitmentcopersistence";
// In days: 0.00001 is 0.864 seconds, so dates one second apart already count as different.
constexpr DATE kDateWithin = 0.00001;


}  // namespace

// ---------------------------------------------------------------------------
// The transaction around a save or a delete.

HRESULT CCommitmentCO::InTransaction(const char* method, HRESULT (CCommitmentCO::*work)()) {
  // Taking the work as a member function lets Save and Delete share one transaction wrapper; the
  // work's HRESULT is what the wrapper sees.
  return businessobject::RunInFileTransaction<CCommitmentCO, ICommitmentCO>(*this, method, [&] { return (this->*work)(); });
}

// Runs SaveWork in the transaction and goes on only if that succeeded. The contact list and the
// details' locks are dealt with after the transaction call has returned, and a failed contact list
// update is ignored.
HRESULT CCommitmentCO::Save() {
  static constexpr char kMethod[] = "CCommitmentCO::Save()";
  const qzTiming timing("CCommitmentCO::Save", kCommitmentCOPersistenceSource);
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    ThrowIfFailed(InTransaction(kMethod, &CCommitmentCO::SaveWork));
    (void)_UpdateJobContactList();
    // GetCCODSet also recomputes the total before it hands out the set.
    CComPtr<ICommitmentCODetailMemoryContainer> set;
    ThrowIfFailed(GetCCODSet(&set));
    CComQIPtr<ISupportMemorySet> memorySet(set.p);
    long lockFailed = 0;
    // A failed call and a nonzero lockFailed are treated alike: the order is made read-only,
    // because its details are no longer held for editing. The save still returns S_OK.
    if (memorySet && (FAILED(memorySet->RelockSet(&lockFailed)) || lockFailed != 0))
      ThrowIfFailed(_SetObjectandPropertiesReadOnly());
    return S_OK;
  });
}

HRESULT CCommitmentCO::SaveWork() {
  // Without a write data source the base class's Save is used. With one, the order goes into that
  // source's current row, and validation is called here first; if it fails, the row is not
  // written.
  if (!writeDataSource_) return IPersistentObjectImpl::Save();
  HRESULT hr = ValidateObjectBeforeSave();
  if (SUCCEEDED(hr)) hr = SaveToCurrentDataSourceRow(writeDataSource_);
  return hr;
}

HRESULT CCommitmentCO::Delete() {
  static constexpr char kMethod[] = "CCommitmentCO::Delete()";
  const qzTiming timing("CCommitmentCO::Delete", kCommitmentCOPersistenceSource);
  // Unlike Save, nothing follows the transaction call, so its result is the one reported.
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod,
                                                   [&] { return InTransaction(kMethod, &CCommitmentCO::DeleteWork); });
}

HRESULT CCommitmentCO::DeleteWork() {
  // Chooses its path by writeDataSource_ as SaveWork does, but runs no validation before the row
  // is deleted.
  if (!writeDataSource_) return IPersistentObjectImpl::Delete();
  return DeleteFromCurrentDataSourceRow(writeDataSource_);
}

HRESULT CCommitmentCO::IsDirty(VARIANT_BOOL* dirty) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::IsDirty()", [&] {
    ThrowIfFailed(IPersistentObjectImpl::IsDirty(dirty));
    // The details are asked only when the order's own properties are clean. One edited detail is
    // therefore enough to make the order dirty, and without a held set the order's own answer
    // stands.
    if (*dirty == VARIANT_FALSE && details_) ThrowIfFailed(details_->IsAMemberDirty(dirty));
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Population: defaults and rights for a new or loaded order.

HRESULT CCommitmentCO::AfterObjectPopulated() {
  static constexpr char kMethod[] = "CCommitmentCO::AfterObjectPopulated()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    // Each population starts without the rights lock; it is set again below only if a prefill step
    // asks for it.
    readOnlyByRights_ = false;
    CComPtr<ICommitmentCODetailMemoryContainer> set;
    // The local pointer is not used again. The call matters because, with writes enabled, it loads
    // and holds details_, which _InitializeTransactionData requires at the next save.
    if (const HRESULT hr = GetCCODSet(&set); FAILED(hr))
      return ReportModuleError<ICommitmentCO>(hr, kFailedToQueryInterface, kMethod);
    // Reports a failed step under its own text and hands the HRESULT back, so each caller decides
    // what it means: the job, contact and date steps drop it and go on, while the enabled-state
    // step returns it.
    const auto prefill = [&](HRESULT hr, const char* text) {
      if (FAILED(hr)) (void)ReportError<ICommitmentCO>(hr, QString::fromLatin1(text), kMethod);
      return hr;
    };
    (void)prefill(PrefillJob(), "CCommitmentCO::AfterObjectPopulated() - prefill job");
    (void)prefill(PrefillFromContact(), "CCommitmentCO::AfterObjectPopulated() - prefill the from contact");
    (void)prefill(PrefillDate(), "CCommitmentCO::AfterObjectPopulated() - prefill date");
    if (const HRESULT hr = _SetCommitmentEnabledState(); FAILED(hr))
      return prefill(hr, "CCommitmentCO::AfterObjectPopulated() - setting commitment enabled state");
    bool askReadOnly = false, askedByRelease = false;
    // These three steps form a chain: a failure skips the rest and is reported once under the
    // status text. It does not end the method here, so Total is still locked before the result is
    // returned.
    HRESULT result = PrefillStatus();
    if (SUCCEEDED(result)) result = PrefillReviseCommitment(&askReadOnly);
    if (SUCCEEDED(result)) result = PrefillReleaseToAccounting(&askedByRelease);
    (void)prefill(result, "CCommitmentCO::AfterObjectPopulated() - prefill status");
    ThrowIfFailed(SetPropertyLocked("Total", true));
    SetReadOnly(true);
    if (askReadOnly || askedByRelease) {
      readOnlyByRights_ = true;
      ThrowIfFailed(_SetObjectandPropertiesReadOnly());
    }
    return result;
  });
}

// ---------------------------------------------------------------------------
// The hooks of a save.

HRESULT CCommitmentCO::BeforeSave() {
  // The order of steps matters. The details need the order's id and the transaction data before
  // UpdateSet, and the number sent and the resulting status can be read from the set only
  // afterwards. The order's own revise stamp and amount columns are settled last.
  static constexpr char kMethod[] = "CCommitmentCO::BeforeSave()";
  const qzTiming timing("CCommitmentCO::BeforeSave", kCommitmentCOPersistenceSource);
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    // A new order needs its ID before its details are saved, since LoadHeldDetailSet later finds
    // them by CommitmentCOID.
    if (!GetPersisted()) ThrowIfFailed(SetNextID());
    // Gives the set its status pair, date and vendors. Without a held set this fails, and the save
    // stops here.
    ThrowIfFailed(_InitializeTransactionData());
    CComQIPtr<ISupportMemorySet> memorySet(details_.p);
    if (!memorySet)
      return ReportError<ICommitmentCO>(
          E_FAIL, QStringLiteral("CCommitmentCO::BeforeSave: QI Failed, Detail container does not support ISupportMemorySet"),
          kMethod);
    if (const HRESULT hr = memorySet->UpdateSet(); FAILED(hr))
      return ReportError<ICommitmentCO>(
          hr, QStringLiteral("CCommitmentCO::BeforeSave: UpdateSet failed - Details were not saved."), kMethod);
    // Stays 0.0 unless the commitment's completion date has to be passed on;
    // UpdateCommitmentChanges is called in both cases.
    DATE completion = 0.0;
    ThrowIfFailed(ReviseCommitmentCompletionDate(&completion));
    ThrowIfFailed(details_->UpdateCommitmentChanges(completion));
    long sent = 0;
    // A failed count is not thrown. The status block is skipped, the steps after it still run, and
    // the failure is returned at the end.
    const HRESULT counted = details_->GetTransactionsSent(&sent);
    // ActualStatus follows what was sent, so when nothing was sent it keeps its stored value even
    // if Status has changed.
    if (SUCCEEDED(counted) && sent > 0) {
      EnumCCOTransactionStatusType actual = CCO_TRAN_STATUS_UNKNON, now = CCO_TRAN_STATUS_UNKNON;
      QZCommitmentCOStatusEnum status = qzccosUNKNOWN;
      ThrowIfFailed(StoredValue<TransactionStatus>(*this, "ActualStatus", &actual));
      ThrowIfFailed(StoredValue<CustomStatus>(*this, "Status", &status));
      // An unset status counts as not issued, as it does in _InitializeTransactionData, so the
      // unknown value is not stored below as the status to go back to.
      if (actual == CCO_TRAN_STATUS_UNKNON) actual = CCO_TRAN_STATUS_NOT_ISSUED;
      // Remembers the status held before approval. With actual PENDING and Status APPROVED,
      // PENDING is stored, and _ConvertCurrentStatusToTransactionStatus returns to it if revising
      // is turned off later. Once actual is the revise status the older value must be kept, or
      // that way back would be lost.
      if (actual != CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT && status == qzccosAPPROVED)
        ThrowIfFailed(put_PreApprovedStatus(actual));
      ThrowIfFailed(details_->GetTransactionStatus(&now));
      ThrowIfFailed(put_ActualStatus(now));
    }
    // A proposed date serves one save. Unless another is proposed, the next save falls back to the
    // order's Date, or to the current time.
    proposedTransactionDate_ = 0.0;
    ThrowIfFailed(_UpdateReviseCommitmentDateTime());
    ThrowIfFailed(_UpdateStatusAmountFields());
    return counted;
  });
}

// The commitment's completion date goes to job costing on the first save
// that revises the commitment, and whenever it changes while revising.
HRESULT CCommitmentCO::ReviseCommitmentCompletionDate(DATE* date) {
  *date = 0.0;
  // This property type keeps the loaded baseline beside the current value, and the comparison
  // below needs both. A property that is absent or of another type gives E_UNEXPECTED.
  auto* completion = dynamic_cast<QZDomainProperty<CustomDate>*>(GetDomainProperty(CComBSTR(u"RevisedCompletionDate")));
  auto* revise = dynamic_cast<QZDomainProperty<CustomFlag>*>(GetDomainProperty(CComBSTR(u"ReviseCommitment")));
  if (!completion || !revise) return E_UNEXPECTED;
  DATE current = 0.0, loaded = 0.0;
  VARIANT_BOOL revising = VARIANT_FALSE, wasRevising = VARIANT_FALSE;
  ThrowIfFailed(completion->GetTypedValue(&current));
  ThrowIfFailed(completion->GetBaselineValue(&loaded));
  ThrowIfFailed(revise->GetTypedValue(&revising));
  ThrowIfFailed(revise->GetBaselineValue(&wasRevising));
  // Both differences are tested so that a move in either direction counts: loaded 45000 and
  // current 44999 give -1 in the first test and 1 in the second.
  const bool changed = current - loaded >= kDateWithin || loaded - current >= kDateWithin;
  // A zero date is not passed on, so clearing the completion date sends none. An unchanged date of
  // 45000 is passed on if revising was off at load and is on now; if it was already on, the result
  // stays 0.0.
  if (!IsZero(current) && revising == VARIANT_TRUE && (changed || wasRevising == VARIANT_FALSE)) *date = current;
  return S_OK;
}

// A new row takes its notes and file links once it exists: they are held
// back from the row's first write and written after it.
HRESULT CCommitmentCO::PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) {
  return rowAttachments_.Put(*this, ds, pass);
}

HRESULT CCommitmentCO::AfterSave(bool, vyMiddleLayerDataAccess::IDataSource* ds) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::AfterSave()", [&] {
    // Comes before the details_ test, so that held notes and links are written for an order
    // without a held set too.
    ThrowIfFailed(rowAttachments_.WriteHeld(*this, ds));
    if (!details_) return S_OK;
    VARIANT_BOOL revise = VARIANT_FALSE;
    ThrowIfFailed(StoredValue<CustomFlag>(*this, "ReviseCommitment", &revise));
    // Saving with revising on locks the order's Number; saving with it off opens the Number again.
    ThrowIfFailed(SetPropertyLocked("Number", revise == VARIANT_TRUE));
    return details_->RefreshTransactionData(VARIANT_TRUE);
  });
}

// Every detail is marked for deletion; the set's update then sends their
// reversals and deletes them.
HRESULT CCommitmentCO::BeforeDelete() {
  static constexpr char kMethod[] = "CCommitmentCO::BeforeDelete()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    // Without a held set there are no members to mark, and the hook succeeds at once.
    if (!details_) return S_OK;
    CComQIPtr<IPersistentObjectSet> members(details_.p);
    CComQIPtr<ISupportMemorySet> memorySet(details_.p);
    if (!members || !memorySet) return ReportModuleError<ICommitmentCO>(E_FAIL, kFailedToQueryInterface, kMethod);
    long status = 0;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    if (FAILED(members->Begin(&status, &iterator))) return E_FAIL;
    // Holds a reference to each detail, so that they stay alive while DeleteOnUpdate takes them
    // out of the set.
    std::vector<CComPtr<IPersistentObject>> going;
    // A failing IsValid ends the walk just as the end of the set does, whereas a failing
    // get_Object or Next makes the hook return an error.
    for (VARIANT_BOOL valid = VARIANT_FALSE; iterator && SUCCEEDED(iterator->IsValid(&valid)) && valid == VARIANT_TRUE;) {
      CComPtr<IPersistentObject> detail;
      if (const HRESULT hr = iterator->get_Object(&detail); FAILED(hr))
        return ReportError<ICommitmentCO>(hr, QStringLiteral("CCommitmentCO::BeforeDelete - failed to get detail."), kMethod);
      going.push_back(detail);
      VARIANT_BOOL moved = VARIANT_FALSE;
      if (FAILED(iterator->Next(&moved))) return E_FAIL;
    }
    // Marked after the walk: a marked member leaves the set at once.
    for (const CComPtr<IPersistentObject>& detail : going)
      if (const HRESULT hr = memorySet->DeleteOnUpdate(detail); FAILED(hr))
        return ReportError<ICommitmentCO>(hr, QStringLiteral("CCommitmentCO::BeforeDelete - DeleteOnUpdate failed."),
                                          kMethod);
    // Must precede UpdateSet, because the reversals are sent under this status pair, date and
    // vendor data.
    ThrowIfFailed(_InitializeTransactionData());
    const HRESULT updated = memorySet->UpdateSet();
    if (FAILED(updated))
      return ReportError<ICommitmentCO>(updated, QStringLiteral("CCommitmentCO::BeforeDelete - UpdateSet failed."), kMethod);
    (void)details_->UpdateCommitmentChanges(0.0);
    return updated;
  });
}

// ---------------------------------------------------------------------------
// The detail set.

HRESULT CCommitmentCO::CreateDetailSet(ICommitmentCODetailMemoryContainer** set) {
  // Only creates the container. GetEmptyCCODSet and LoadHeldDetailSet each prepare it in their own
  // way, and the caller owns the returned reference.
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  return factory->CreateObject(CLSID_CommitmentCODetailMemoryContainer, IIDOf<ICommitmentCODetailMemoryContainer>,
                               reinterpret_cast<void**>(set));
}

// Makes a new set at each call and does not store it in details_, so BeforeSave and BeforeDelete,
// which work on details_, do not see what is put in it.
HRESULT CCommitmentCO::GetEmptyCCODSet(ICommitmentCODetailMemoryContainer** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::GetEmptyCCODSet()", [&] {
    CComPtr<ICommitmentCODetailMemoryContainer> made;
    ThrowIfFailed(CreateDetailSet(&made));
    CComQIPtr<ISupportMemorySet> memorySet(made.p);
    if (!memorySet) return E_FAIL;
    ThrowIfFailed(memorySet->Initialize(1));
    // The out-parameter is filled only after this succeeds; any earlier failure leaves it null and
    // releases the new set.
    ThrowIfFailed(made->SetParent(GetUnknown()));
    *set = made.Detach();
    return S_OK;
  });
}

HRESULT CCommitmentCO::GetCCODSet(ICommitmentCODetailMemoryContainer** set) {
  static constexpr char kMethod[] = "CCommitmentCO::GetCCODSet()";
  if (!set) return E_POINTER;
  *set = nullptr;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    if (!details_) {
      // With no held set and writes not enabled, the caller gets a new empty set at each call, and
      // the total is left alone.
      if (!enabledForWrites_) return GetEmptyCCODSet(set);
      ThrowIfFailed(LoadHeldDetailSet());
    }
    // Recomputes Total at every call, not just after a load. It reads details_, so it has to
    // follow the load; 0.0 means that no amount is added to those in the set.
    ThrowIfFailed(UpdateTotal(0.0));
    details_.CopyTo(set);
    return S_OK;
  });
}

// Makes the held set: the order's id, job and commitment go to it; a saved
// order's details are loaded (locked, unless the order is read-only).
HRESULT CCommitmentCO::LoadHeldDetailSet() {
  // Failures here are reported under GetCCODSet, the method that starts the load.
  static constexpr char kMethod[] = "CCommitmentCO::GetCCODSet()";
  CComPtr<ICommitmentCODetailMemoryContainer> made;
  ThrowIfFailed(CreateDetailSet(&made));
  CComQIPtr<IPersistentObjectSet> members(made.p);
  CComQIPtr<ISupportMemorySet> memorySet(made.p);
  if (!members || !memorySet) return ReportModuleError<ICommitmentCO>(E_FAIL, kFailedToQueryInterface, kMethod);
  details_ = made;
  // Has to come before the ID is read below, so that a new order's set receives the id its details
  // will belong to.
  ThrowIfFailed(SetNextID());
  LONG id = 0, job = 0;
  CComBSTR commitment;
  ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
  ThrowIfFailed(StoredValue<Long>(*this, "QZJobID", &job));
  ThrowIfFailed(StoredValue<Text>(*this, "Commitment", &commitment));
  ThrowIfFailed(made->SetCommitmentCOID(id));
  ThrowIfFailed(made->SetQZJobID(job));
  ThrowIfFailed(made->PrefillProperty(CComBSTR(u"Commitment"), CComVariant(commitment), VARIANT_FALSE));
  ThrowIfFailed(made->SetParent(GetUnknown()));
  // An unsaved order has no stored details, so its set is only initialized. The filter, locks and
  // sort below concern persisted orders.
  if (!GetPersisted()) return memorySet->Initialize(1);
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  CComPtr<vyMiddleLayer::IFilterItem> byOrder;
  ThrowIfFailed(factory->CreateObject(vyMiddleLayer::CLSID_FilterItemCollection,
                                      IIDOf<vyMiddleLayer::IFilterItemCollection>, reinterpret_cast<void**>(&filter)));
  ThrowIfFailed(factory->CreateObject(vyMiddleLayer::CLSID_FilterItem, IIDOf<vyMiddleLayer::IFilterItem>,
                                      reinterpret_cast<void**>(&byOrder)));
  // The load is filtered on CommitmentCOID with this order's id, which keeps other orders' details
  // out of the set.
  ThrowIfFailed(byOrder->put_PropertyName(CComBSTR(u"CommitmentCOID")));
  ThrowIfFailed(byOrder->put_Operation(0));
  ThrowIfFailed(byOrder->put_Value(CComVariant(id)));
  long added = 0;
  ThrowIfFailed(filter->Add(byOrder, &added));
  // Read once and kept, because it decides the set's read-only flag, whether locks are requested
  // and whether the lock status is examined, while the call below may change the order's own
  // state.
  const bool readOnly = GetReadOnly();
  ThrowIfFailed(members->put_ReadOnly(readOnly ? VARIANT_TRUE : VARIANT_FALSE));
  long lockStatus = 0;
  ThrowIfFailed(memorySet->LoadSet(readOnly ? 0 : 1, filter, nullptr, &lockStatus));
  if (!readOnly) {
    // The flag is true when the requested locks were not obtained, and the order then becomes
    // read-only. A read-only load requests no locks, so its status is not examined.
    detailsLocked_ = lockStatus == vyMiddleLayerBusiness::MSLS_NOT_LOCKED;
    if (detailsLocked_) ThrowIfFailed(_SetObjectandPropertiesReadOnly());
  }
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(made.p);
  CComPtr<vyComUtils::IStringCollection> sort;
  // Sorting is optional: if the container does not support it or the collection cannot be created,
  // the load still succeeds. Once the collection exists, a failure to fill or apply it is an
  // error.
  if (sorting && SUCCEEDED(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort))) {
    long index = 0;
    ThrowIfFailed(sort->Add(CComBSTR(u"ID"), &index));
    ThrowIfFailed(sorting->put_Sort(sort));
  }
  return S_OK;
}

// Loads a new set at each call and does not hold it. The null filter means the set is not narrowed
// to this order.
HRESULT CCommitmentCO::GetCEDetailSet(ILightCEDetailMemoryContainer** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::GetCEDetailSet()", [&] {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    if (!factory) return E_FAIL;
    CComPtr<ILightCEDetailMemoryContainer> made;
    ThrowIfFailed(factory->CreateObject(CLSID_LightCEDetailMemoryContainer, IIDOf<ILightCEDetailMemoryContainer>,
                                        reinterpret_cast<void**>(&made)));
    CComQIPtr<ISupportMemorySet> memorySet(made.p);
    if (!memorySet) return E_FAIL;
    long lockStatus = 0;
    ThrowIfFailed(memorySet->LoadSet(0, nullptr, nullptr, &lockStatus));
    *set = made.Detach();
    return S_OK;
  });
}

// Works in two stages: the order's status is compared first, and the details are asked only if
// that does not settle the answer.
HRESULT CCommitmentCO::HasTransactionDataChanged(VARIANT_BOOL* changed) {
  static constexpr char kMethod[] = "CCommitmentCO::HasTransactionDataChanged()";
  if (!changed) return ReportError<ICommitmentCO>(E_INVALIDARG, QStringLiteral("Invalid argument."), kMethod);
  *changed = VARIANT_FALSE;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    EnumCCOTransactionStatusType actual = CCO_TRAN_STATUS_UNKNON, converted = CCO_TRAN_STATUS_UNKNON;
    ThrowIfFailed(StoredValue<TransactionStatus>(*this, "ActualStatus", &actual));
    ThrowIfFailed(_ConvertCurrentStatusToTransactionStatus(&converted));
    // Only these two statuses count as sent. Going from NOT_ISSUED to PENDING is a change, since
    // one side is sent; going from UNKNON to NOT_ISSUED is not, and the details decide.
    const auto sent = [](EnumCCOTransactionStatusType s) {
      return s == CCO_TRAN_STATUS_PENDING || s == CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT;
    };
    if (actual != converted && (sent(actual) || sent(converted))) {
      *changed = VARIANT_TRUE;
      return S_OK;
    }
    if (!details_) return S_OK;
    // The details are refreshed first, so that the question on the next line is answered from
    // current data.
    ThrowIfFailed(details_->RefreshTransactionData(VARIANT_FALSE));
    return details_->HasTransactionDataChanged(changed);
  });
}

// Searches for a detail that has an amount but no commitment item, and for which
// CommitmentItemPrefill finds an item. The first such detail ends the search.
HRESULT CCommitmentCO::AnyCCODsMatchCIs(VARIANT_BOOL* match) {
  static constexpr char kMethod[] = "CCommitmentCO::AnyCCODsMatchCIs()";
  if (!match) return ReportMiddleLayerError<ICommitmentCO>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *match = VARIANT_FALSE;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    CComPtr<ICommitmentCODetailMemoryContainer> set;
    ThrowIfFailed(GetCCODSet(&set));
    CComQIPtr<IPersistentObjectSet> members(set.p);
    if (!members) return S_OK;
    long status = 0;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    ThrowIfFailed(members->Begin(&status, &iterator));
    for (VARIANT_BOOL valid = VARIANT_FALSE; iterator && SUCCEEDED(iterator->IsValid(&valid)) && valid == VARIANT_TRUE;) {
      CComPtr<IPersistentObject> detail;
      ThrowIfFailed(iterator->get_Object(&detail));
      CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
      CComVariant item, amount;
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      // A detail whose property cannot be read or converted is passed over instead of failing the
      // search. The conversions work in place, so lVal and dblVal may be read only after them.
      // Item 0 with amount 25.0 qualifies; item 0 with amount 0.000001 does not, as IsZero takes
      // that for zero.
      if (named && SUCCEEDED(named->GetProperty(CComBSTR(u"CommitmentItem"), &readOnly, &item)) &&
          SUCCEEDED(named->GetProperty(CComBSTR(u"Amount"), &readOnly, &amount)) &&
          SUCCEEDED(VariantChangeType(&item, &item, 0, VT_I4)) &&
          SUCCEEDED(VariantChangeType(&amount, &amount, 0, VT_R8)) && item.lVal == 0 && !IsZero(amount.dblVal)) {
        CComPtr<IDispatch> dispatch;
        CComVariant found;
        if (SUCCEEDED(detail->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&dispatch)))) {
          DISPID id = 0;
          LPOLESTR name = const_cast<LPOLESTR>(u"CommitmentItemPrefill");
          DISPPARAMS none{};
          // The member is called by name, and a failure at any of these steps counts as no match,
          // as does a found item of 0.
          if (SUCCEEDED(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id)) &&
              SUCCEEDED(dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &none, &found, nullptr, nullptr)) &&
              SUCCEEDED(VariantChangeType(&found, &found, 0, VT_I4)) && found.lVal != 0) {
            *match = VARIANT_TRUE;
            return S_OK;
          }
        }
      }
      VARIANT_BOOL moved = VARIANT_FALSE;
      ThrowIfFailed(iterator->Next(&moved));
    }
    return S_OK;
  });
}

HRESULT CCommitmentCO::AreDetailsValid(VARIANT_BOOL* valid, IValidationFailure** failure) {
  static constexpr char kMethod[] = "CCommitmentCO::AreDetailsValid()";
  if (!valid || !failure)
    return ReportMiddleLayerError<ICommitmentCO>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
  *valid = VARIANT_FALSE;
  *failure = nullptr;
  CComPtr<ICommitmentCODetailMemoryContainer> set;
  ThrowIfFailed(GetCCODSet(&set));
  // GetCCODSet can succeed without a held set, when the order is not enabled for writes. The empty
  // set it returned is not tested; the call fails instead.
  if (!details_)
    return ReportError<ICommitmentCO>(
        E_FAIL, QStringLiteral("CCommitmentCO::AreDetailsValid - failed to get the child container."), kMethod);
  // The set takes the failure before the flag, the reverse of this method's own parameter order.
  return details_->DoDetailSetIsValidTest(failure, valid);
}
