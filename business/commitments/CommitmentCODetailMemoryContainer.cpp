/*
 * Answers set-wide questions about a change order's details and keeps two stores for them, both
 * filled on demand: the change-event details locked for editing and one contact-list object per
 * job. Most operations run WalkMembers with a callback over the details or the locked set; a
 * callback that returns S_FALSE ends the walk early as a success, and a failure code aborts it.
 * LockChangeRequestDetail is the way into the locked set: it reuses what
 * FindLockedChangeRequestDetail finds or adds the record, and FlushLockedChangeRequestDetails
 * later drops the entries without changes. SetParent and SetQZJobID must run before
 * InitializeNewObject, which copies their values into a new detail.
 */
#include "business/commitments/CommitmentCODetailMemoryContainer.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/LiteralReports.h"
#include "business/changeevents/SetWalk.h"
#include "business/commitments/CommitmentCODetailSetReports.h"
#include "business/commitments/ObjectKeys.h"
#include "business/framework/BusinessModule.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ValidationErrorXML.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/vyComUtils.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kCommitmentCODetailMemoryContainerSource[] = "commitmentcodetailmemorycontainer";
// The set's add answers 1 when another user holds the record.
constexpr long kInUseElsewhere = 1;

using commitments::detailset::AsSet;
using commitments::detailset::SetGuard;
using commitments::detailset::SetReport;

// The string collections take IDs as decimal text, so 1042 is added as "1042".
CComBSTR IdText(long id) { return CComBSTR(QString::number(id)); }

}  // namespace

QString CCommitmentCODetailMemoryContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CommitmentCODetailMemoryContainer, "CommitmentCODetailMemoryContainer",
                                     "CommitmentCODetailMemoryContainer Class", APPID_Alterwise, LIBID_Alterwise);
}

// ---------------------------------------------------------------------------
// The order's context.

HRESULT CCommitmentCODetailMemoryContainer::SetCommitmentCOID(long id) {
  // Only stores the value, as do SetParent and SetQZJobID below; none of them touches details that
  // are already in the set.
  commitmentCOID_ = id;
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::SetParent(IUnknown* parent) {
  // The pointer is kept without AddRef, so the object behind it has to stay alive for as long as
  // this set may use it.
  parent_ = parent;
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::SetQZJobID(long jobIndex) {
  qzJobID_ = jobIndex;
  return S_OK;
}

HRESULT CCommitmentCODetailMemoryContainer::PrefillProperty(BSTR property, VARIANT value, VARIANT_BOOL doNotUpdate) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::PrefillProperty", kCommitmentCODetailMemoryContainerSource);
  return SetPrefill(property, value, AsSet(*this), doNotUpdate);
}

// Ties a new detail to the order and, on request, gives it the order's job. The parent is set
// first, and if that fails no job is prefilled.
HRESULT CCommitmentCODetailMemoryContainer::InitializeNewObject(ICommitmentCODetail* detail, VARIANT_BOOL prefill) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::InitializeNewObject", kCommitmentCODetailMemoryContainerSource);
  if (!detail) return E_POINTER;
  try {
    // The raw pointer is queried for IPersistentObject at each call. If SetParent has not run, the
    // result is null and put_Parent receives null.
    CComQIPtr<IPersistentObject> parent(parent_);
    HRESULT hr = detail->put_Parent(parent);
    if (FAILED(hr)) return hr;
    // Only the exact value VARIANT_TRUE (-1) asks for prefilling; a caller passing 1 gets the
    // parent but no job.
    if (prefill != VARIANT_TRUE) return S_OK;
    return detail->PrefillProperty(CComBSTR(QStringLiteral("QZJobID")), CComVariant(static_cast<LONG>(qzJobID_)));
  } catch (...) {
    return E_FAIL;
  }
}

// ---------------------------------------------------------------------------
// Set-wide questions.

HRESULT CCommitmentCODetailMemoryContainer::IsAMemberDirty(VARIANT_BOOL* dirty) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::IsAMemberDirty", kCommitmentCODetailMemoryContainerSource);
  if (!dirty) return E_POINTER;
  WalkEnd end = WalkEnd::kDone;
  HRESULT hr = WalkMembers(
      AsSet(*this),
      [&](IPersistentObject* member) {
        const HRESULT asked = member->IsDirty(dirty);
        if (FAILED(asked)) return asked;
        // S_FALSE ends the walk, which also keeps a later, unchanged member from overwriting the
        // answer.
        return *dirty != VARIANT_FALSE ? S_FALSE : S_OK;
      },
      &end);
  if (FAILED(hr)) return hr;
  // With no dirty member left in the set, a detail waiting to be deleted is still an unsaved
  // change. A deletion list that is absent or cannot be counted adds nothing.
  if (*dirty == VARIANT_FALSE) {
    long count = 0;
    if (DeletionList() && SUCCEEDED(DeletionList()->get_Count(&count)) && count > 0) *dirty = VARIANT_TRUE;
  }
  return S_OK;
}

// Sorts change-event detail IDs into those the details use now and those they would give up on
// saving. It compares the link in memory with the stored one: current 12 and stored 7 puts 12 in
// unavailable and 7 in available, while 7 and 7 puts 7 in unavailable only.
HRESULT CCommitmentCODetailMemoryContainer::GetChangeEventDetailAvailability(vyComUtils::IStringCollection* unavailable,
                                                                            vyComUtils::IStringCollection* available) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::GetChangeEventDetailAvailability", kCommitmentCODetailMemoryContainerSource);
  if (!unavailable || !available) return E_POINTER;
  long index = 0;
  HRESULT hr = WalkMembers(AsSet(*this), [&](IPersistentObject* member) -> HRESULT {
    CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(member);
    if (!detail) return E_FAIL;
    LONG current = 0;
    LONG stored = 0;
    HRESULT read = detail->get_ChangeRequestDetailID(&current);
    if (SUCCEEDED(read)) read = detail->get_PersistedChangeRequestDetailID(&stored);
    if (FAILED(read)) return read;
    // Zero means no link, so it goes in neither list. A link that was just cleared (current 0,
    // stored 7) still reports 7 as available.
    if (current != 0) (void)unavailable->Add(IdText(current), &index);
    if (stored != 0 && stored != current) (void)available->Add(IdText(stored), &index);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // Details marked for deletion are no longer met by the walk above, yet their stored links are
  // freed too, so the deletion list is read separately. Only the stored ID counts here; the
  // current one is ignored.
  vyMiddleLayerBusiness::IOrderedObjectCollection* pending = DeletionList();
  long count = 0;
  if (pending) hr = pending->get_Count(&count);
  for (long position = 0; SUCCEEDED(hr) && position < count; ++position) {
    CComPtr<IDispatch> object;
    hr = pending->get_Item(position, &object);
    CComQIPtr<ICommitmentCODetail> detail(object.p);
    if (FAILED(hr) || !detail) return E_FAIL;
    LONG stored = 0;
    hr = detail->get_PersistedChangeRequestDetailID(&stored);
    if (SUCCEEDED(hr) && stored != 0) (void)available->Add(IdText(stored), &index);
  }
  return hr;
}

// Finds the first invalid detail and returns its failure, labelled with the detail's ID. An
// invalid detail is a normal outcome: the call returns S_OK with *valid false and *failure set. An
// empty set is valid.
HRESULT CCommitmentCODetailMemoryContainer::DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::DoDetailSetIsValidTest", kCommitmentCODetailMemoryContainerSource);
  static constexpr char kMethod[] = "CCommitmentCODetailMemoryContainer::DoDetailSetIsValidTest()";
  if (!failure || !valid) return ReportMiddleLayerError<ICommitmentCODetailMemoryContainer>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
  *failure = nullptr;
  *valid = VARIANT_FALSE;
  return SetGuard("CCommitmentCODetailMemoryContainer::DoDetailSetIsValidTes() - unhandled exception.", [&] {
    CComPtr<IPersistentObject> invalid;
    CComPtr<IValidationFailure> memberFailure;
    ThrowIfFailed(WalkMembers(AsSet(*this), [&](IPersistentObject* member) -> HRESULT {
      VARIANT_BOOL memberValid = VARIANT_FALSE;
      // Drops the previous member's failure object first, since the address of the smart pointer
      // is about to be used as an out parameter. After the walk it therefore holds only what the
      // last member asked has reported.
      memberFailure.Release();
      const HRESULT hr = member->IsValid(&memberFailure, &memberValid);
      if (FAILED(hr)) return hr;
      if (memberValid == VARIANT_TRUE) return S_OK;
      invalid = member;
      return S_FALSE;
    }));
    if (!invalid) {
      *valid = VARIANT_TRUE;
      return S_OK;
    }
    CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(invalid);
    if (!detail) return SetReport(E_FAIL, "CCommitmentCODetailMemoryContainer::DoDetailSetIsValidTest() - failed to QI.");
    LONG id = 0;
    ThrowIfFailed(detail->get_ID(&id));
    CValidationErrorXML document;
    // Adds the class name and the ID to the failure, so that the caller can tell which detail of
    // the set it belongs to.
    const HRESULT hr = document.UpdateValidationFailure(QString(), QStringLiteral("CommitmentCODetail"),
                                                        QString::number(id), memberFailure);
    if (FAILED(hr)) {
      return SetReport(hr, "CCommitmentCODetailMemoryContainer::DoDetailSetIsValidTest() - failed to create validation failure object.");
    }
    *failure = memberFailure.Detach();
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The change-event details that the details link to.

void CCommitmentCODetailMemoryContainer::_DropLockedSet() {
  // Clears the set before letting it go, so its members are dropped even if something else still
  // holds the set. The result of clearing is ignored. Without a set this does nothing, and the
  // next LockChangeRequestDetail builds a new one.
  if (!lockedChangeEventDetails_) return;
  (void)lockedChangeEventDetails_->ClearSet();
  lockedChangeEventDetails_.Release();
}

HRESULT CCommitmentCODetailMemoryContainer::_CreateLockedSet() {
  CComPtr<ICEDetailMemoryContainer> made;
  HRESULT hr = changeevents::CreateChild(GetFactoryManager(), CLSID_CEDetailMemoryContainer, made);
  if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::LockChangeRequestDetail() - CreateObjectEx() failed.");
  CComPtr<vyMiddleLayerBusiness::ISupportMemorySet> set = MemberAs<vyMiddleLayerBusiness::ISupportMemorySet>(made);
  if (!set) return SetReport(E_FAIL, "CCommitmentCODetailMemoryContainer::LockChangeRequestDetail() - Cannot create memory set.");
  hr = set->Initialize(kLockingMode);
  if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::LockChangeRequestDetail() - Cannot initialize set.");
  // Stored only after Initialize has succeeded. A failure above leaves the field null, so the next
  // lock request starts from scratch instead of using a half-built set.
  lockedChangeEventDetails_ = set;
  return S_OK;
}

// Hands out the change-event detail with the given ID, locked for editing if possible. S_OK does
// not mean that the lock was obtained: a record held by another user also returns S_OK, with the
// object and qzcorosREADONLY_RECORD_IN_USE, so callers must check *status. The caller owns the
// reference returned in *ced.
HRESULT CCommitmentCODetailMemoryContainer::LockChangeRequestDetail(long cedIndex, IChangeEventDetail** ced,
                                                                    QZChangeManagementObjectReadOnlyStatusEnum* status) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::LockChangeRequestDetail", kCommitmentCODetailMemoryContainerSource);
  if (cedIndex == 0 || !ced || !status) {
    return SetReport(E_INVALIDARG, "CCommitmentCODetailMemoryContainer::LockChangeRequestDetail() - LockChangeRequestDetail() failed.");
  }
  *ced = nullptr;
  *status = qzcorosREADONLY_OTHER;
  return SetGuard("CCommitmentCODetailMemoryContainer::LockChangeRequestDetail() - unhandled exception.", [&] {
    if (!lockedChangeEventDetails_) {
      ThrowIfFailed(_CreateLockedSet());
    } else {
      CComPtr<IChangeEventDetail> found;
      ThrowIfFailed(FindLockedChangeRequestDetail(cedIndex, &found));
      if (found) {
        CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(found.p);
        // Starts as read-only, so an object without IObjectInfo counts as not locked and takes the
        // retry path.
        VARIANT_BOOL readOnly = VARIANT_TRUE;
        if (info) ThrowIfFailed(info->get_ReadOnly(&readOnly));
        if (readOnly != VARIANT_TRUE) {
          *status = qzcorosNOT_READONLY;
          *ced = found.Detach();
          return S_OK;
        }
        // Held elsewhere when it was added: drop it and try once more.
        *status = qzcorosREADONLY_RECORD_IN_USE;
        // The old entry has to leave the set before the same key is added again below; that second
        // AddToSet is what asks for the lock anew.
        CComQIPtr<IPersistentObject> stale(found.p);
        (void)lockedChangeEventDetails_->RemoveFromSet(stale);
      }
    }
    CComVariant key;
    ThrowIfFailed(commitments::ObjectId(cedIndex, &key));
    long lockStatus = 0;
    CComPtr<IPersistentObject> added;
    // Reached for a first request and for a retry alike. If the add fails, *status keeps its
    // earlier value, either qzcorosREADONLY_OTHER or the in-use value set for a retry, and so
    // never claims a lock.
    const HRESULT hr = lockedChangeEventDetails_->AddToSet(key, &lockStatus, &added);
    if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::LockChangeRequestDetail() - Cannot add CED to set.");
    CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(added);
    *status = lockStatus == kInUseElsewhere ? qzcorosREADONLY_RECORD_IN_USE : qzcorosNOT_READONLY;
    *ced = detail.Detach();
    return S_OK;
  });
}

// Looks only among the entries already held and takes no lock. Not finding the ID is a success
// with *ced null, so callers must test the pointer as well as the result.
HRESULT CCommitmentCODetailMemoryContainer::FindLockedChangeRequestDetail(long cedIndex, IChangeEventDetail** ced) {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::FindLockedChangeRequestDetail", kCommitmentCODetailMemoryContainerSource);
  if (cedIndex == 0 || !ced) {
    return SetReport(E_INVALIDARG, "CCommitmentCODetailMemoryContainer::FindLockedChangeRequestDetail() - Invalid args.");
  }
  *ced = nullptr;
  if (!lockedChangeEventDetails_) return S_OK;
  WalkEnd end = WalkEnd::kDone;
  const HRESULT hr = WalkMembers(
      MemberAs<IPersistentObjectSet>(lockedChangeEventDetails_),
      [&](IPersistentObject* member) -> HRESULT {
        CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
        LONG id = 0;
        // One unreadable member fails the search instead of being skipped, since it might be the
        // one asked for.
        if (!detail || FAILED(detail->get_ID(&id))) return E_FAIL;
        if (id != cedIndex) return S_OK;
        *ced = detail.Detach();
        return S_FALSE;
      },
      &end);
  if (FAILED(hr)) {
    return SetReport(E_FAIL, "CCommitmentCODetailMemoryContainer::FindLockedChangeRequestDetail() - Error while iterating CRDs.");
  }
  return S_OK;
}

// Unlinks each detail from its change-event detail, passing that object along only when it could
// be locked. The entries locked here remain in the locked set afterwards.
HRESULT CCommitmentCODetailMemoryContainer::RemoveAllChangeRequestLinks() {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::RemoveAllChangeRequestLinks", kCommitmentCODetailMemoryContainerSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::RemoveAllChangeRequestLinks() - unhandled exception.", [&] {
    WalkEnd end = WalkEnd::kDone;
    const HRESULT hr = WalkMembers(
        AsSet(*this),
        [&](IPersistentObject* member) -> HRESULT {
          CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(member);
          LONG linked = 0;
          if (!detail || FAILED(detail->get_ChangeRequestDetailID(&linked))) return E_FAIL;
          CComPtr<IChangeEventDetail> ced;
          // A detail without a link skips the locking, but RemoveChangeEventDetailLink is still
          // called for it, with null.
          if (linked != 0) {
            QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
            (void)LockChangeRequestDetail(linked, &ced, &status);
            // The result of the lock call is ignored because the status tells enough: it stays at
            // a read-only value on failure. Releasing ced then makes the unlinking below go ahead
            // with null instead of an object that cannot be changed.
            if (status != qzcorosNOT_READONLY) ced.Release();
          }
          return detail->RemoveChangeEventDetailLink(ced);
        },
        &end);
    if (end == WalkEnd::kBadMember) return SetReport(E_FAIL, "CCommitmentCODetailMemoryContainer::RemoveAllChangeRequestLinks().");
    return hr;
  });
}

// Lets go of locked change-event details that have no changes and keeps the dirty ones, whose
// edits still have to be saved. The set itself stays in place for further locking.
HRESULT CCommitmentCODetailMemoryContainer::FlushLockedChangeRequestDetails() {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::FlushLockedChangeRequestDetails", kCommitmentCODetailMemoryContainerSource);
  return SetGuard("CCommitmentCODetailMemoryContainer::FlushLockedChangeRequestDetails() - unhandled exception.", [&] {
    if (!lockedChangeEventDetails_) return S_OK;
    // Members are collected first and removed after the walk, because removing them during it
    // would change the set being iterated. The counted pointers keep them alive in between.
    std::vector<CComPtr<IPersistentObject>> unchanged;
    ThrowIfFailed(WalkMembers(MemberAs<IPersistentObjectSet>(lockedChangeEventDetails_), [&](IPersistentObject* member) {
      VARIANT_BOOL dirty = VARIANT_FALSE;
      const HRESULT asked = member->IsDirty(&dirty);
      if (SUCCEEDED(asked) && dirty != VARIANT_TRUE) unchanged.emplace_back(member);
      return asked;
    }));
    for (const CComPtr<IPersistentObject>& member : unchanged) {
      ThrowIfFailed(lockedChangeEventDetails_->RemoveFromSet(member));
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The job contact lists.

HRESULT CCommitmentCODetailMemoryContainer::UpdateJobContactList() {
  const qzTiming timing("CCommitmentCODetailMemoryContainer::UpdateJobContactList", kCommitmentCODetailMemoryContainerSource);
  static constexpr char kMethod[] = "CCommitmentCODetailMemoryContainer::UpdateJobContactList()";
  try {
    HRESULT hr = WalkMembers(AsSet(*this), [&](IPersistentObject* member) -> HRESULT {
      CComPtr<ICommitmentCODetail> detail = MemberAs<ICommitmentCODetail>(member);
      LONG job = 0;
      if (!detail || FAILED(detail->get_QZJobID(&job))) return E_FAIL;
      if (job == 0) return S_OK;
      CComPtr<IUnknown> jobObject;
      HRESULT step = _GetJobObjectForJCL(job, &jobObject);
      if (SUCCEEDED(step)) step = detail->AddContactsToJobContactCollection(jobObject);
      return step;
    });
    // A failed walk returns before _WriteContactsToJCL, so job objects made so far stay in the
    // map.
    if (FAILED(hr)) return hr;
    return _WriteContactsToJCL();
  } catch (...) {
    return ReportModuleError<ICommitmentCODetailMemoryContainer>(E_ABORT, kUnhandledException, kMethod);
  }
}

HRESULT CCommitmentCODetailMemoryContainer::_GetJobObjectForJCL(long jobIndex, IUnknown** job) {
  *job = nullptr;
  // One object per job is shared by all details on that job. CopyTo adds a reference for the
  // caller, and the map keeps its own.
  const auto found = jobsForContactLists_.find(jobIndex);
  if (found != jobsForContactLists_.end()) return found->second.CopyTo(job);
  CComPtr<vyJobContactList::IJobContactList> list;
  HRESULT hr = CoCreateInstance(vyJobContactList::CLSID_JobContactList, nullptr, CLSCTX_ALL, &list);
  if (SUCCEEDED(hr)) hr = list->Initialize(0);
  CComQIPtr<vyJobContactList::IJobContactListJob> access(list.p);
  // The hr test comes first so that an earlier failure keeps its own code; E_FAIL is used only
  // when the object exists but lacks the job interface.
  if (SUCCEEDED(hr) && !access) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = access->put_JobID(jobIndex);
  if (FAILED(hr)) return SetReport(hr, "CCommitmentCODetailMemoryContainer::_GetJobObjectForJCL() - Cannot load the job.");
  CComPtr<IUnknown> held(list.p);
  // Entered in the map only once the job ID has been accepted, so a failed attempt is not cached
  // and a later call tries again. The map takes its own reference here, and the one in held passes
  // to the caller.
  jobsForContactLists_[jobIndex] = held;
  *job = held.Detach();
  return S_OK;
}

// The contact-list stand-in writes each job's list as the contacts are
// added, so what is left here is to let the job objects go.
HRESULT CCommitmentCODetailMemoryContainer::_WriteContactsToJCL() {
  // Releases the map's references, so the next UpdateJobContactList creates new job objects.
  jobsForContactLists_.clear();
  return S_OK;
}
