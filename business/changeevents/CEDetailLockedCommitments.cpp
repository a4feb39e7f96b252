// The commitment change-order details that a change event's details are
// linked to: locked by id while the event is edited, so that no other user
// changes them in between, and saved with the event's details.
#include "business/changeevents/CEDetailMemoryContainer.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/CEDetailSetReports.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/LiteralReports.h"
#include "business/changeevents/SetWalk.h"
#include "core/suite/qztiming.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kCEDetailLockedCommitmentsSource[] = "cedetaillockedcommitments";
// The lock result of AddToSet for a detail that was loaded but could not be locked.
constexpr long kLockRefused = 1;

using changeevents::DetailSetGuard;
using changeevents::DetailSetReport;

// The key of a load by id: a pair collection holding "ID" = id (VT_I4).
HRESULT KeyOf(long id, CComVariant* key) {
  // Each step runs only if the one before it succeeded, so the first failure is the one returned
  // and the key is then left untouched.
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
  if (SUCCEEDED(hr)) hr = pair->put_Key(CComBSTR(QStringLiteral("ID")));
  if (SUCCEEDED(hr)) hr = pair->put_Value(CComVariant(static_cast<LONG>(id)));
  // Add demands a place for the new index; the value is not used.
  long index = -1;
  if (SUCCEEDED(hr)) hr = pairs->Add(pair, &index);
  if (FAILED(hr)) return hr;
  // The variant takes the collection as an IDispatch and holds its own reference, so the key stays
  // valid after the local pointers are gone.
  CComQIPtr<IDispatch> dispatch(pairs.p);
  *key = CComVariant(dispatch.p);
  return S_OK;
}

}  // namespace

// Makes the set that holds the locked details. The member is assigned as the last step, after
// Initialize has succeeded, so a failure on the way leaves it null and the next lock starts
// afresh.
HRESULT CCEDetailMemoryContainer::CreateLockedCommitmentCODetails() {
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  CComPtr<IUnknown> made;
  HRESULT hr = factory ? factory->CreateObject(CLSID_LightCommitmentCODetailMemoryContainer,
                                               IID_ILightCommitmentCODetailMemoryContainer,
                                               reinterpret_cast<void**>(&made))
                       : E_FAIL;
  if (SUCCEEDED(hr)) hr = changeevents::GiveFactoryManager(made, GetFactoryManager());
  if (FAILED(hr)) return DetailSetReport(hr, "CCEDetailMemoryContainer::LockCommitmentCODetail() - CreateObjectEx() failed.");
  CComPtr<vyMiddleLayerBusiness::ISupportMemorySet> set = MemberAs<vyMiddleLayerBusiness::ISupportMemorySet>(made);
  if (!set) return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::LockCommitmentCODetail() - Cannot create memory set.");
  hr = set->Initialize(kLockingMode);
  if (FAILED(hr)) return DetailSetReport(hr, "CCEDetailMemoryContainer::LockCommitmentCODetail() - Cannot initialize set.");
  lockedCommitmentCODetails_ = set;
  return S_OK;
}

// Returns the detail with the given id, from the set if it is already held there for writing,
// otherwise by loading it into the set. S_OK does not mean that the lock was obtained: a detail in
// use elsewhere is also returned, with the status qzcorosREADONLY_RECORD_IN_USE, so callers must
// look at the status before they change it.
HRESULT CCEDetailMemoryContainer::LockCommitmentCODetail(long id, ICommitmentCODetail** detail,
                                                         QZChangeManagementObjectReadOnlyStatusEnum* status) {
  const qzTiming timing("CCEDetailMemoryContainer::LockCommitmentCODetail", kCEDetailLockedCommitmentsSource);
  if (id == 0 || !detail || !status) {
    return DetailSetReport(E_INVALIDARG, "CCEDetailMemoryContainer::LockCommitmentCODetail() - LockCommitmentCODetail() failed.");
  }
  *detail = nullptr;
  *status = qzcorosREADONLY_OTHER;
  return DetailSetGuard("CCEDetailMemoryContainer::LockCommitmentCODetail() - unhandled exception.", [&] {
    // The set is made at the first lock. A new set is empty, so it need not be searched.
    if (!lockedCommitmentCODetails_) {
      ThrowIfFailed(CreateLockedCommitmentCODetails());
    } else {
      CComPtr<ICommitmentCODetail> found;
      ThrowIfFailed(FindLockedCommitmentCODetail(id, &found));
      if (found) {
        CComPtr<vyMiddleLayerBusiness::IObjectInfo> info = MemberAs<vyMiddleLayerBusiness::IObjectInfo>(found);
        // Starts as read-only, so that a member that cannot tell its state is not taken for a
        // writable one.
        VARIANT_BOOL readOnly = VARIANT_TRUE;
        if (info) ThrowIfFailed(info->get_ReadOnly(&readOnly));
        // A writable member is handed out again without a second load. A read-only one falls
        // through to another attempt, since the other user may have finished by now; if that
        // attempt fails, the status already says that the record is in use.
        if (readOnly != VARIANT_TRUE) {
          *status = qzcorosNOT_READONLY;
          *detail = found.Detach();
          return S_OK;
        }
        *status = qzcorosREADONLY_RECORD_IN_USE;
      }
    }
    CComVariant key;
    ThrowIfFailed(KeyOf(id, &key));
    long lockResult = 0;
    CComPtr<IPersistentObject> loaded;
    // Loads the detail by its key and tries to lock it. A refused lock comes back in lockResult
    // and not as a failure.
    const HRESULT added = lockedCommitmentCODetails_->AddToSet(key, &lockResult, &loaded);
    if (FAILED(added)) return DetailSetReport(added, "CCEDetailMemoryContainer::LockCommitmentCODetail() - Cannot add CED to set.");
    CComPtr<ICommitmentCODetail> typed = MemberAs<ICommitmentCODetail>(loaded);
    if (!typed) return E_NOINTERFACE;
    *status = lockResult == kLockRefused ? qzcorosREADONLY_RECORD_IN_USE : qzcorosNOT_READONLY;
    *detail = typed.Detach();
    return S_OK;
  });
}

// Finding nothing is not an error: the result is then a success with a null detail, also when no
// set exists yet. Callers must test the pointer. The search goes by id alone and says nothing
// about whether the member is writable.
HRESULT CCEDetailMemoryContainer::FindLockedCommitmentCODetail(long id, ICommitmentCODetail** detail) {
  if (!detail || id == 0) {
    return DetailSetReport(E_INVALIDARG, "CCEDetailMemoryContainer::FindCommitmentChangeOrderDetail() - Invalid args.");
  }
  *detail = nullptr;
  return DetailSetGuard("CCEDetailMemoryContainer::FindLockedCommitmentCODetail() - unhandled exception.", [&] {
    if (!lockedCommitmentCODetails_) return S_OK;
    WalkEnd end = WalkEnd::kDone;
    const HRESULT hr = WalkMembers(
        MemberAs<IPersistentObjectSet>(lockedCommitmentCODetails_),
        [&](IPersistentObject* member) {
          CComPtr<ICommitmentCODetail> ccod = MemberAs<ICommitmentCODetail>(member);
          if (!ccod) return E_NOINTERFACE;
          LONG memberId = 0;
          const HRESULT read = ccod->get_ID(&memberId);
          if (FAILED(read)) return read;
          // S_OK moves on to the next member and S_FALSE ends the walk. Looking for 7 among 5, 7
          // and 9, the walk passes 5, hands out 7 and does not ask 9.
          if (memberId != id) return S_OK;
          *detail = ccod.Detach();
          return S_FALSE;
        },
        &end);
    // A member the walk could not deal with is reported here with this method's own text; other
    // results pass through as they are.
    if (end == WalkEnd::kBadMember) {
      return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::FindLockedCommitmentCODetail() - Error while iterating CCODs.");
    }
    return hr;
  });
}

// Gives the change order's id to the details held in the set. Details that are linked but not yet
// locked are not reached, and nothing is written to the data here: that happens when the set is
// saved.
HRESULT CCEDetailMemoryContainer::SetChangeOrderLink(long changeOrderId) {
  return DetailSetGuard("CCEDetailMemoryContainer::SetChangeOrderLink() - unhandled exception.", [&] {
    if (!lockedCommitmentCODetails_) return S_OK;
    WalkEnd end = WalkEnd::kDone;
    const HRESULT hr = WalkMembers(
        MemberAs<IPersistentObjectSet>(lockedCommitmentCODetails_),
        [&](IPersistentObject* member) {
          CComPtr<ICommitmentCODetail> ccod = MemberAs<ICommitmentCODetail>(member);
          // A member of another type ends the walk with a failure, and the members before it keep
          // the new id.
          return ccod ? ccod->put_ChangeOrderID(changeOrderId) : E_NOINTERFACE;
        },
        &end);
    if (end == WalkEnd::kBadMember) {
      return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::SetChangeOrderLink() - Error while iterating CCODs.");
    }
    return hr;
  });
}

// Walks the event's own details, not the locked set, and locks the commitment detail behind each
// link on the way. The locked set may grow meanwhile, which does not disturb the walk because it
// runs over the other set.
HRESULT CCEDetailMemoryContainer::RemoveAllCommitmentCOLinks() {
  return DetailSetGuard("CCEDetailMemoryContainer::RemoveAllChangeRequestLinks() - unhandled exception.", [&] {
    WalkEnd end = WalkEnd::kDone;
    const HRESULT hr = WalkMembers(
        static_cast<IPersistentObjectSet*>(this),
        [&](IPersistentObject* member) {
          CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
          if (!detail) return S_OK;
          LONG index = 0;
          HRESULT step = detail->get_CommitmentCODetailIndex(&index);
          // An index of zero or less means that there is no linked detail. The step is then a
          // success, so the walk goes on.
          if (FAILED(step) || index <= 0) return step;
          CComPtr<ICommitmentCODetail> ccod;
          QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
          step = LockCommitmentCODetail(index, &ccod, &status);
          if (FAILED(step)) return step;
          // A detail whose lock was refused must not be changed, so it is let go and the call
          // below gets a pointer to null in its place.
          if (status != qzcorosNOT_READONLY) ccod.Release();
          ICommitmentCODetail* given = ccod;
          (void)detail->RemoveCommitmentCOLink(&given);
          // The result of removing the link is not passed on, so one refusal does not keep the
          // remaining details from their turn. A failure to lock, in contrast, ends the walk.
          return S_OK;
        },
        &end);
    if (end == WalkEnd::kBadMember) return DetailSetReport(E_FAIL, "CCommitmentCODetailMemoryContainer::RemoveAllChangeRequestLinks().");
    return hr;
  });
}

// A locked detail without unsaved changes leaves the set, and with it its lock.
HRESULT CCEDetailMemoryContainer::FlushLockedCommitmentCODetails() {
  return DetailSetGuard("CCEDetailMemoryContainer::FlushLockedCommitmentCODetails() - unhandled exception.", [&] {
    if (!lockedCommitmentCODetails_) return S_OK;
    // Holds a reference to each member, which keeps it alive from the walk to its removal.
    std::vector<CComPtr<IPersistentObject>> unchanged;
    WalkEnd end = WalkEnd::kDone;
    const HRESULT hr = WalkMembers(
        MemberAs<IPersistentObjectSet>(lockedCommitmentCODetails_),
        [&](IPersistentObject* member) {
          VARIANT_BOOL dirty = VARIANT_FALSE;
          const HRESULT asked = member->IsDirty(&dirty);
          // A member counts as unchanged only if it could answer; one that fails to answer ends
          // the walk with its error.
          if (SUCCEEDED(asked) && dirty != VARIANT_TRUE) unchanged.emplace_back(member);
          return asked;
        },
        &end);
    if (end == WalkEnd::kBadMember) {
      return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::FlushLockedCommitmentCODetails() - Error while iterating CCODs.");
    }
    // After an incomplete walk nothing is removed, so the set keeps its members and their locks.
    if (FAILED(hr)) return hr;
    // Removed after the walk, so that the walk's iterator never stands on a
    // member that has left.
    for (const CComPtr<IPersistentObject>& member : unchanged) {
      // A failure here stops the removal part way: the members already removed stay out, the
      // others stay in the set and are found again by the next flush.
      const HRESULT removed = lockedCommitmentCODetails_->RemoveFromSet(member);
      if (FAILED(removed)) return removed;
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Saving with the event's details.

HRESULT CCEDetailMemoryContainer::SaveLockedCommitmentCODetails(const char* failureText) {
  // Without a set no commitment detail was locked, so there is nothing to save and that is a
  // success.
  if (!lockedCommitmentCODetails_) return S_OK;
  const HRESULT hr = lockedCommitmentCODetails_->UpdateSet();
  // On a failure the set is kept with its changes and locks, so that the save can be tried again.
  // The locks are given up only after the update has succeeded.
  if (FAILED(hr)) return DetailSetReport(hr, failureText);
  ReleaseLockedCommitmentCODetails();
  return hr;
}

void CCEDetailMemoryContainer::ReleaseLockedCommitmentCODetails() {
  // Makes a repeated call harmless.
  if (!lockedCommitmentCODetails_) return;
  (void)lockedCommitmentCODetails_->ClearSet();
  // The set is emptied before the pointer is released, because releasing it destroys the set only
  // if no one else holds a reference.
  lockedCommitmentCODetails_.Release();
}

// Saves the commitment details ahead of the event's own, and a failure is returned to the caller.
// The argument is not used: the whole set is saved at the first call, and a later call finds no
// set and returns S_OK.
HRESULT CCEDetailMemoryContainer::BeforeSave(IPersistentObject*) {
  return DetailSetGuard("CCEDetailMemoryContainer::BeforeSave() - unhandled exception.", [&] {
    return SaveLockedCommitmentCODetails("CCEDetailMemoryContainer::BeforeSave() - UpdateSet() on CCOD set failed.");
  });
}

// A delete saves the set in the same way, so that changes made to the locked details, such as a
// new change order id, are written and not dropped with the set.
HRESULT CCEDetailMemoryContainer::BeforeDelete(IPersistentObject*) {
  const qzTiming timing("CCEDetailMemoryContainer::BeforeDelete", kCEDetailLockedCommitmentsSource);
  return DetailSetGuard("CCEDetailMemoryContainer::BeforeDelete() - unhandled exception.", [&] {
    return SaveLockedCommitmentCODetails("CCEDetailMemoryContainer::BeforeSave() - UpdateSet() on CED set failed.");
  });
}
