/*
 * Gives the members of a change event's detail set what they need from that event, and answers
 * questions about the set as a whole. The setters store the context; AfterObjectAdded passes it on
 * as a detail joins, numbering and prefilling new ones before it attaches the totaller, the
 * transaction handler and the shared objects. SetCEID and SetTotaller do not reach members already
 * present, so they belong before the details are added, whereas SetSharedObject also updates the
 * current members. The set-wide methods visit the members one by one, and TransferMemberData
 * carries the context over to a clone.
 */
#include "business/changeevents/CEDetailMemoryContainer.h"

#include "business/Alterwise_i.h"
#include "business/changeevents/CEDetailSetReports.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/LiteralReports.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/BusinessModule.h"
#include "business/framework/ObjectFromInterface.h"
#include "business/framework/ValidationErrorXML.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"

#include <algorithm>

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kCEDetailMemoryContainerSource[] = "cedetailmemorycontainer";
// The set's object category in which no transaction handler is made (a
// set that only shows details and never sends their transactions).
constexpr long kDisplayOnlyCategory = 1;

using changeevents::DetailSetGuard;
using changeevents::DetailSetReport;

// Turns a C++ exception into a plain E_FAIL so that none leaves a COM method. Unlike
// DetailSetGuard it takes no message text. The body's own result passes through unchanged, success
// codes other than S_OK included.
template <class Body>
HRESULT Quiet(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return E_FAIL;
  }
}

// The class has many interface bases, so the cast names the one wanted. The pointer is borrowed:
// no reference is added.
IPersistentObjectSet* AsSet(CCEDetailMemoryContainer& self) { return static_cast<IPersistentObjectSet*>(&self); }

}  // namespace

// Members are destroyed in reverse order of declaration, so without the explicit release
// totaller_, declared first, would be the last of them to go.
CCEDetailMemoryContainer::~CCEDetailMemoryContainer() {
  // The totaller goes first: it may still hold this set.
  totaller_.Release();
}

// ATL calls this when the reference count reaches zero and before the destructor runs, so the
// object is still whole while the locked details are let go.
void CCEDetailMemoryContainer::FinalRelease() { ReleaseLockedCommitmentCODetails(); }

QString CCEDetailMemoryContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CEDetailMemoryContainer, "CEDetailMemoryContainer",
                                     "Brackwater Change Management CEDetailMemoryContainer Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// ---------------------------------------------------------------------------
// The event's context.

HRESULT CCEDetailMemoryContainer::SetTotaller(ICETotaller* totaller) {
  const qzTiming timing("CCEDetailMemoryContainer::SetTotaller", kCEDetailMemoryContainerSource);
  // Null is accepted and detaches the set from totalling: later joins, CalculateTotals and
  // DeleteOnUpdate then skip that step. Details that already hold the old totaller keep it.
  totaller_ = totaller;
  return S_OK;
}

// The handler is made only when a detail joins, or is copied in by TransferMemberData, so S_OK
// with a null handler is a normal answer before that. A handler that is returned carries a
// reference the caller must release.
HRESULT CCEDetailMemoryContainer::GetTransactionHandler(ICETransactionHandler** handler) {
  const qzTiming timing("CCEDetailMemoryContainer::GetTransactionHandler", kCEDetailMemoryContainerSource);
  if (handler) {
    *handler = transactionHandler_;
    if (*handler) (*handler)->AddRef();
  }
  return S_OK;
}

// The id is handed out in JoinNewDetail, to new details only; persisted ones keep the id they were
// loaded with.
HRESULT CCEDetailMemoryContainer::SetCEID(long id) {
  const qzTiming timing("CCEDetailMemoryContainer::SetCEID", kCEDetailMemoryContainerSource);
  ceid_ = id;
  return S_OK;
}

HRESULT CCEDetailMemoryContainer::PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) {
  const qzTiming timing("CCEDetailMemoryContainer::PrefillProperty", kCEDetailMemoryContainerSource);
  return SetPrefill(name, value, AsSet(*this), doNotUpdate);
}

// Prepares a detail without adding it to the set, so it gets no event id, sequence or transaction
// handler here. This is best effort: a step that fails does not stop the next, and the answer is
// still S_OK, as it is for a null detail.
HRESULT CCEDetailMemoryContainer::InitializeNewObject(IChangeEventDetail* detail) {
  const qzTiming timing("CCEDetailMemoryContainer::InitializeNewObject", kCEDetailMemoryContainerSource);
  return Quiet([&] {
    if (!detail) return S_OK;
    (void)detail->SetTotaller(totaller_);
    (void)ApplyPrefills(detail);
    ShareObjects(detail, "CCEDetailMemoryContainer::InitializeNewObject() - failed to share object.");
    return S_OK;
  });
}

HRESULT CCEDetailMemoryContainer::SetSharedObject(IUnknown* shared) {
  const qzTiming timing("CCEDetailMemoryContainer::SetSharedObject", kCEDetailMemoryContainerSource);
  return DetailSetGuard("CCEDetailMemoryContainer::SetSharedObject() - unhandled exception.", E_FAIL, E_FAIL, [&] {
    if (!shared) {
      return DetailSetReport(E_INVALIDARG, "CCEDetailMemoryContainer::SetSharedObject() - illegal attempt to share NULL object.");
    }
    // COM guarantees a stable pointer only for IUnknown obtained through QueryInterface. Comparing
    // that identity recognises the same object even when it arrives through another interface.
    CComPtr<IUnknown> identity;
    ThrowIfFailed(shared->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&identity)));
    const bool known = std::any_of(sharedObjects_.begin(), sharedObjects_.end(),
                                   [&](const CComPtr<IUnknown>& held) { return held.IsEqualObject(identity); });
    // A known object is not stored twice but is still sent to the members below. Storing comes
    // before the walk, so if a member refuses the object, it stays in the list for later joins
    // although the members after that one have not received it.
    if (!known) sharedObjects_.push_back(shared);
    vyMiddleLayerBusiness::IOrderedObjectCollection* store = GetMemorySet();
    if (!store) return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::SetSharedObject() - unable to retrieve memory set.");
    CComPtr<IDispatch> member;
    ThrowIfFailed(store->First(&member));
    while (member) {
      // A member that is not a change event detail is passed over here, while the set-wide walks
      // further down answer E_FAIL for one.
      if (CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member)) {
        ThrowIfFailed(detail->SetSharedObject(shared));
      }
      // Next needs the current member to find its successor, so the result goes into a separate,
      // empty pointer first. A null result ends the loop.
      CComPtr<IDispatch> next;
      ThrowIfFailed(store->Next(member, &next));
      member = next;
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// A detail joins the set.

HRESULT CCEDetailMemoryContainer::AfterObjectAdded(IPersistentObject* object, long) {
  const qzTiming timing("CCEDetailMemoryContainer::AfterObjectAdded", kCEDetailMemoryContainerSource);
  return DetailSetGuard("CCEDetailMemoryContainer::AfterObjectAdded() - unhandled exception.", E_ABORT, E_ABORT, [&] {
    CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(object);
    if (!detail) return S_OK;
    // Starting from false means that a failed query which writes nothing counts the detail as new.
    // Only the exact value VARIANT_TRUE marks it as persisted.
    VARIANT_BOOL persisted = VARIANT_FALSE;
    (void)object->IsPersisted(&persisted);
    const bool isNew = persisted != VARIANT_TRUE;
    // This must come before AttachToTotaller, which recalculates at once and should find the
    // detail numbered, placed and prefilled.
    if (isNew) JoinNewDetail(object, detail);
    AttachToTotaller(detail, isNew);
    AttachToTransactionHandler(detail);
    ShareObjects(detail, "CCEDetailMemoryContainer::AfterObjectAdded() - failed to share object.");
    return S_OK;
  });
}

// Returns nothing because a failure must not keep the detail out of the set: it is reported and
// the next step still runs. Only the placing depends on an earlier step, since without a sequence
// there is no position to move to.
void CCEDetailMemoryContainer::JoinNewDetail(IPersistentObject* object, IChangeEventDetail* detail) {
  HRESULT hr = detail->put_ChangeEventID(ceid_);
  if (FAILED(hr)) {
    (void)DetailSetReport(hr, "CCEDetailMemoryContainer::AfterObjectAdded() - failed to set the change event id on the request detail.");
  }
  hr = _SetSequence(detail);
  if (FAILED(hr)) {
    (void)DetailSetReport(hr, "CCEDetailMemoryContainer::AfterObjectAdded() - failed to set the sequence on the request detail.");
  } else {
    PlaceBySequence(object);
  }
  (void)ApplyPrefills(detail);
}

// Order matters: the detail receives its totaller, then has totalling switched on, and only then
// is the recalculation asked for. Without a totaller the detail's totalling flag is left as it
// was.
void CCEDetailMemoryContainer::AttachToTotaller(IChangeEventDetail* detail, bool isNew) {
  if (!totaller_) return;
  (void)detail->SetTotaller(totaller_);
  (void)detail->put_bDoTotalling(VARIANT_TRUE);
  // The totaller reads the new-row flag as a number: 1, not VARIANT_TRUE.
  (void)RecalculateAfterMemberChange(totaller_, detail, CETO_CHANGEEVENTDETAIL, static_cast<VARIANT_BOOL>(isNew ? 1 : 0));
}

// One handler serves the whole set and is made when the first detail needs it. If creation fails
// and leaves the pointer empty, the detail joins without a handler and the next join tries again.
void CCEDetailMemoryContainer::AttachToTransactionHandler(IChangeEventDetail* detail) {
  long category = 0;
  (void)AsSet(*this)->get_ObjectCategory(&category);
  // The category only prevents creation. A handler already present, for instance one copied into a
  // clone, is still given to the details of a display-only set.
  if (!transactionHandler_ && category != kDisplayOnlyCategory) {
    const HRESULT hr = changeevents::CreateChild(GetFactoryManager(), CLSID_CETransactionHandler, transactionHandler_);
    if (FAILED(hr)) {
      (void)DetailSetReport(hr, "CCEDetailMemoryContainer::AfterObjectAdded() - failed to create the transaction handler.");
    }
  }
  if (!transactionHandler_) return;
  const HRESULT hr = detail->SetTransactionHandler(transactionHandler_);
  if (FAILED(hr)) {
    (void)DetailSetReport(hr,
                 "CCEDetailMemoryContainer::AfterObjectAdded() - failed to set the transaction handler(::SetTransactionHandler()).");
  }
}

// A failure is reported under the caller's text and the remaining objects are still shared, so one
// refusal does not cost the detail the others.
void CCEDetailMemoryContainer::ShareObjects(IChangeEventDetail* detail, const char* failureText) {
  for (const CComPtr<IUnknown>& shared : sharedObjects_) {
    const HRESULT hr = detail->SetSharedObject(shared);
    if (FAILED(hr)) (void)DetailSetReport(hr, failureText);
  }
}

// The set placed the detail when it joined with no sequence, which sorts
// before every numbered member once the set has been ordered: taken out and
// added again, it goes where its sequence puts it, so that walks (and the
// totals of a subtotal line) see it after the lines above it.
void CCEDetailMemoryContainer::PlaceBySequence(IPersistentObject* object) {
  vyMiddleLayerBusiness::IOrderedObjectCollection* store = GetMemorySet();
  // Add runs only after Remove answers exactly S_OK; with another success code the detail may
  // still be in the store and would be added twice.
  if (store && store->Remove(object) == S_OK) (void)store->Add(object);
}

// A new detail follows the member before it; a detail that brings a
// sequence of its own keeps it.
HRESULT CCEDetailMemoryContainer::_SetSequence(IChangeEventDetail* detail) {
  const qzTiming timing("CCEDetailMemoryContainer::_SetSequence", kCEDetailMemoryContainerSource);
  return DetailSetGuard("CCEDetailMemoryContainer::_SetSequence() - unhandled exception.", E_ABORT, E_ABORT, [&] {
    double sequence = 0.0;
    ThrowIfFailed(detail->get_Sequence(&sequence));
    // Zero stands for "no sequence yet", so a detail cannot keep 0 as a number of its own.
    if (sequence != 0.0) return S_OK;
    long status = vyMiddleLayerBusiness::POS_UNDETERMINED;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    ThrowIfFailed(AsSet(*this)->End(&status, &iterator));
    // With no last member to be found there is nothing to follow, and the detail keeps sequence 0
    // without this counting as an error.
    if (status != vyMiddleLayerBusiness::POS_FOUND || !iterator) return S_OK;
    // The member before the new one is the set's last other than itself: a
    // sorted set may have placed the new detail (sequence 0) elsewhere.
    CComPtr<IPersistentObject> last;
    ThrowIfFailed(iterator->get_Object(&last));
    VARIANT_BOOL valid = VARIANT_TRUE;
    // The new detail is already in the set. With sequences 1, 2 and 5 and the new one at the end,
    // stepping back reaches 5 and gives 6; if sorting put the new one first, the last member is
    // already the 5 and no step is taken. Stepping back from the only member leaves valid false.
    if (last.IsEqualObject(detail)) ThrowIfFailed(iterator->Previous(&valid));
    // Used when the new detail is alone in the set, so numbering starts at 1.
    double next = 1.0;
    if (valid == VARIANT_TRUE) {
      CComPtr<IPersistentObject> before;
      ThrowIfFailed(iterator->get_Object(&before));
      if (!before) return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::_SetSequence() - failed to get the last object in the container.");
      CComPtr<IChangeEventDetail> previous = MemberAs<IChangeEventDetail>(before);
      if (!previous) return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::_SetSequence() - failed the query for a detail object.");
      double last = 0.0;
      ThrowIfFailed(previous->get_Sequence(&last));
      next = last + 1.0;
    }
    return detail->put_Sequence(next);
  });
}

// ---------------------------------------------------------------------------
// Event-wide changes and set-wide questions.

HRESULT CCEDetailMemoryContainer::SetDetailsReadOnly(VARIANT_BOOL readOnly) {
  const qzTiming timing("CCEDetailMemoryContainer::SetDetailsReadOnly", kCEDetailMemoryContainerSource);
  // A detail's refusal is ignored so that the others still get the flag; only a member that is not
  // a detail yields E_FAIL.
  return Quiet([&] {
    return WalkMembers(AsSet(*this), [&](IPersistentObject* member) {
      CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
      if (!detail) return E_FAIL;
      (void)detail->SetDetailReadOnly(readOnly);
      return S_OK;
    });
  });
}

HRESULT CCEDetailMemoryContainer::SetDetailsDirty(VARIANT_BOOL dirty) {
  const qzTiming timing("CCEDetailMemoryContainer::SetDetailsDirty", kCEDetailMemoryContainerSource);
  return Quiet([&] {
    return WalkMembers(AsSet(*this), [&](IPersistentObject* member) {
      CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
      // Here the detail's own result goes back to the walk, unlike in SetDetailsReadOnly.
      return detail ? detail->SetObjectDirty(dirty) : E_FAIL;
    });
  });
}

HRESULT CCEDetailMemoryContainer::ChangeEventContractChanged() {
  const qzTiming timing("CCEDetailMemoryContainer::ChangeEventContractChanged", kCEDetailMemoryContainerSource);
  return Quiet([&] {
    return WalkMembers(AsSet(*this), [&](IPersistentObject* member) {
      CComPtr<vyMiddleLayerBusiness::INamedProperty> named = MemberAs<vyMiddleLayerBusiness::INamedProperty>(member);
      CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
      if (!named || !detail) return E_FAIL;
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      CComVariant value;
      // Only the read-only flag matters; the value is fetched because the call returns both.
      HRESULT hr = named->GetProperty(CComBSTR(QStringLiteral("ContractItem")), &readOnly, &value);
      // For a read-only item hr is a success code, so that detail keeps its contract item and the
      // walk is not given an error.
      if (FAILED(hr) || readOnly == VARIANT_TRUE) return hr;
      return detail->put_ContractItem(CComBSTR(QStringLiteral("")));
    });
  });
}

HRESULT CCEDetailMemoryContainer::IsAMemberDirty(VARIANT_BOOL* dirty) {
  const qzTiming timing("CCEDetailMemoryContainer::IsAMemberDirty", kCEDetailMemoryContainerSource);
  if (!dirty) return E_POINTER;
  return Quiet([&] {
    // The flag is read as well as written: a caller that passes it in already set gets S_OK at
    // once, so it must be initialised before the call.
    if (*dirty != VARIANT_FALSE) return S_OK;
    HRESULT hr = WalkMembers(AsSet(*this), [&](IPersistentObject* member) {
      const HRESULT asked = member->IsDirty(dirty);
      if (FAILED(asked)) return asked;
      // The walk has to end at the first dirty member, because the next IsDirty call writes to the
      // same variable and could turn it back to false.
      return *dirty != VARIANT_FALSE ? S_FALSE : S_OK;
    });
    if (FAILED(hr) || *dirty != VARIANT_FALSE) return hr;
    // A deletion waiting to be saved is an unsaved change too, so one entry makes the set dirty
    // even when each remaining member is clean.
    if (vyMiddleLayerBusiness::IOrderedObjectCollection* pending = DeletionList()) {
      long count = 0;
      if (FAILED(hr = pending->get_Count(&count))) return hr;
      if (count > 0) *dirty = VARIANT_TRUE;
    }
    return S_OK;
  });
}

HRESULT CCEDetailMemoryContainer::Validated(VARIANT_BOOL* validated) {
  const qzTiming timing("CCEDetailMemoryContainer::Validated", kCEDetailMemoryContainerSource);
  if (!validated) return E_POINTER;
  *validated = VARIANT_FALSE;
  return Quiet([&] {
    bool all = true;
    const HRESULT hr = WalkMembers(AsSet(*this), [&](IPersistentObject* member) {
      void* self = nullptr;
      // Asking with the class id yields the concrete CChangeEventDetail, on which GetValidated is
      // called.
      const HRESULT found = member->QueryInterface(CLSID_ChangeEventDetail, &self);
      if (FAILED(found)) return found;
      if (self && !static_cast<CChangeEventDetail*>(self)->GetValidated()) {
        all = false;
        return S_FALSE;
      }
      return S_OK;
    });
    // Both conditions are needed: after a failed walk some members may not have been asked, so the
    // answer stays false. An empty set that walks without error counts as validated.
    if (SUCCEEDED(hr) && all) *validated = VARIANT_TRUE;
    return hr;
  });
}

// Only the first invalid detail is reported, tagged with its id.
HRESULT CCEDetailMemoryContainer::DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) {
  static constexpr char kMethod[] = "CCEDetailMemoryContainer::DoSetIsValidTest()";
  const qzTiming timing("CCEDetailMemoryContainer::DoDetailSetIsValidTest", kCEDetailMemoryContainerSource);
  // The outputs are cleared right after this check, so a later error exit leaves a null failure
  // and a false result. An invalid detail is not an error: the method then returns S_OK with valid
  // false.
  if (!failure || !valid) return ReportMiddleLayerError(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *failure = nullptr;
  *valid = VARIANT_FALSE;
  return DetailSetGuard("CCEDetailMemoryContainer::DoSetIsValidTest() - unhandled exception.", E_ABORT, E_ABORT, [&] {
    vyMiddleLayerBusiness::IOrderedObjectCollection* store = GetMemorySet();
    CComPtr<IDispatch> member;
    ThrowIfFailed(store->First(&member));
    CComPtr<IValidationFailure> memberFailure;
    while (member) {
      CComPtr<IPersistentObject> object = MemberAs<IPersistentObject>(member);
      if (!object) return E_FAIL;
      VARIANT_BOOL memberValid = VARIANT_FALSE;
      // A member found valid may still have left a failure object behind; it is dropped so that
      // the next call writes into an empty pointer.
      memberFailure.Release();
      ThrowIfFailed(object->IsValid(&memberFailure, &memberValid));
      // Leaving here keeps member on the invalid detail and memberFailure on its failure, which
      // the code after the loop relies on.
      if (memberValid != VARIANT_TRUE) break;
      CComPtr<IDispatch> next;
      ThrowIfFailed(store->Next(member, &next));
      member = next;
    }
    // A null member means the walk passed the last one without a break, which also makes an empty
    // set valid.
    if (!member) {
      *valid = VARIANT_TRUE;
      return S_OK;
    }
    CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
    if (!detail) return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::DoSetIsValidTest() - failed to QI for IChangeEventDetail.");
    LONG id = 0;
    ThrowIfFailed(detail->get_ID(&id));
    CValidationErrorXML document;
    const HRESULT hr = document.UpdateValidationFailure(QString(), QStringLiteral("ChangeEventDetail"),
                                                        QString::number(id), memberFailure);
    if (FAILED(hr)) {
      return DetailSetReport(hr, "CCEDetailMemoryContainer::DoSetIsValidTest() - failed to create validation failure object.");
    }
    *failure = memberFailure.Detach();
    return S_OK;
  });
}

// The totaller's result is dropped, so callers see S_OK even if totalling fails; DeleteOnUpdate
// returns that result instead.
HRESULT CCEDetailMemoryContainer::CalculateTotals() {
  const qzTiming timing("CCEDetailMemoryContainer::CalculateTotals", kCEDetailMemoryContainerSource);
  return DetailSetGuard("CCEDetailMemoryContainer::CalculateTotals() - unhandled exception.", E_ABORT, E_FAIL, [&] {
    if (totaller_) (void)totaller_->CalculateTotals(CETO_CHANGEEVENTDETAIL, VARIANT_FALSE);
    return S_OK;
  });
}

HRESULT CCEDetailMemoryContainer::DeleteOnUpdate(IPersistentObject* object) {
  const qzTiming timing("CCEDetailMemoryContainer::DeleteOnUpdate", kCEDetailMemoryContainerSource);
  // The base class deletes first so that the totals are worked out without the object. If it
  // fails, its error is returned and the totals are left alone.
  const HRESULT hr = ISupportMemorySetImpl::DeleteOnUpdate(object);
  if (FAILED(hr) || !totaller_) return hr;
  return totaller_->CalculateTotals(CETO_CHANGEEVENTDETAIL, VARIANT_FALSE);
}

// ---------------------------------------------------------------------------
// Cloning.

HRESULT CCEDetailMemoryContainer::Clone(ICETotaller* totaller, IUnknown** clone) {
  return CCloneImpl<CCEDetailMemoryContainer>::Clone(totaller, clone);
}

// The target takes the totaller passed in, not this set's own, so a clone can total into a
// different event. Shared objects stay the same instances, while the transaction handler is cloned
// so that the two sets do not send through one handler. The locked commitment details are not
// carried over here.
HRESULT CCEDetailMemoryContainer::TransferMemberData(CCEDetailMemoryContainer* target, ICETotaller* totaller) {
  if (!target) return DetailSetReport(E_FAIL, "CCEDetailMemoryContainer::TransferMemberData() dynamic_cast failed.");
  if (target != this) target->sharedObjects_ = sharedObjects_;
  target->totaller_ = totaller;
  // Without a handler there is nothing to copy, and the target makes its own when a detail joins.
  // The error returns in this block come before the event id is set, so the target is complete
  // only when the method returns S_OK.
  if (transactionHandler_) {
    CComPtr<vyMiddleLayerBusiness::ISupportCloning> cloning = MemberAs<vyMiddleLayerBusiness::ISupportCloning>(transactionHandler_);
    if (!cloning) return E_NOINTERFACE;
    CComPtr<IUnknown> copy;
    const HRESULT hr = cloning->Clone(&copy);
    if (FAILED(hr)) return hr;
    CComPtr<ICETransactionHandler> handler = MemberAs<ICETransactionHandler>(copy);
    if (!handler) return E_NOINTERFACE;
    target->transactionHandler_ = handler;
  }
  target->ceid_ = ceid_;
  return S_OK;
}
