/*
 * Carries out work on all the change events held in one memory set: values of a change order are
 * pushed into them, and questions about the whole set are answered by asking them in turn. Most
 * methods run inside EventSetGuard and walk the members with a step whose answer steers the walk:
 * S_OK goes on, S_FALSE ends it early and a failure ends it as failed. Objects shared with the
 * family are kept here, so that events present now and events joining later both receive them.
 * Saving is bracketed by number claims, taken before the framework's update and released after it.
 */
#include "business/changeevents/ChangeEventMemoryContainer.h"

#include "business/Alterwise_i.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/LiteralReports.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/BusinessModule.h"
#include "business/framework/ValidationErrorXML.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/options.h"

#include <algorithm>

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kChangeEventMemoryContainerSource[] = "changeeventmemorycontainer";
constexpr short kContractsInstalled = 1;

// Every report carries its own text and goes to the event log under the
// unspecified source with event code 1.
constexpr long kEventSetEventCode = 1;
HRESULT EventSetReport(HRESULT hr, const char* text) {
  return changeevents::ReportLiteral<CChangeEventMemoryContainer>(hr, text, kEventSetEventCode);
}
// Bodies may throw through ThrowIfFailed, since RunLiteral is given the text and HRESULT to
// report. Being noexcept, this function lets no exception reach a COM caller.
template <class Body>
HRESULT EventSetGuard(const char* text, HRESULT reported, Body&& body) noexcept {
  return changeevents::RunLiteral<CChangeEventMemoryContainer>(text, reported, reported, kEventSetEventCode,
                                                               std::forward<Body>(body));
}

CComBSTR Empty() { return CComBSTR(QStringLiteral("")); }

// The change event behind a member, or null for a member of another class.
CChangeEvent* EventOf(IUnknown* member) {
  // The class id is asked for in place of an interface id, and the answer is the object itself
  // rather than an interface, which is what makes the static_cast valid. The pointer is a bare
  // one, to be used only while the member is held.
  void* self = nullptr;
  return SUCCEEDED(member->QueryInterface(CLSID_ChangeEvent, &self)) ? static_cast<CChangeEvent*>(self) : nullptr;
}

}  // namespace

QString CChangeEventMemoryContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeEventMemoryContainer, "ChangeEventMemoryContainer",
                                     "Brackwater Change Management ChangeEventMemoryContainer Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// A member that is not a change event fails the walk with E_FAIL. Methods that must pass over such
// members, such as FlushLockedCommitmentCOs and the claim walks, call WalkMembers themselves.
HRESULT CChangeEventMemoryContainer::ForEachEvent(const Step& step) {
  return WalkMembers(static_cast<IPersistentObjectSet*>(this), [&](vyMiddleLayerBusiness::IPersistentObject* member) {
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
    return event ? step(event) : E_FAIL;
  });
}

// ---------------------------------------------------------------------------
// What the change order pushes into its change events.

HRESULT CChangeEventMemoryContainer::DownfillChangeEventsStatusFromChangeOrder(EnumCEStatusType status,
                                                                              long changeOrderId) {
  const qzTiming timing("CChangeEventMemoryContainer::DownfillChangeEventsStatusFromChangeOrder", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::ChangeAllChangeEventsStatus() - unhandled exception.", E_ABORT, [&] {
    // The first event that fails ends the walk. Events visited before it keep the new status, as
    // nothing here takes it back.
    return ForEachEvent([&](IChangeEvent* event) { return event->DownfillStatusFromChangeOrder(status, changeOrderId); });
  });
}

// An event that cannot be unlinked must not pass for unlinked: the first
// refusal ends the walk and is answered.
HRESULT CChangeEventMemoryContainer::RemoveAllChangeEventsFromChangeOrder() {
  const qzTiming timing("CChangeEventMemoryContainer::RemoveAllChangeEventsFromChangeOrder", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::RemoveAllChangeEventsFromChangeOrder() - unhandled exception.", E_ABORT,
                 [&] { return ForEachEvent([&](IChangeEvent* event) { return event->RemoveFromChangeOrder(); }); });
}

HRESULT CChangeEventMemoryContainer::PrefillAllChangeEventsContractItem(BSTR contractItem, VARIANT_BOOL onlyIfBlank) {
  const qzTiming timing("CChangeEventMemoryContainer::PrefillAllChangeEventsContractItem", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::PrefillAllChangeEventsContractItem() - unhandled exception.", E_ABORT, [&] {
    return ForEachEvent([&](IChangeEvent* event) {
      CComBSTR current;
      (void)event->get_ContractItem(&current);
      // Anything but VARIANT_FALSE protects an item already entered: an event holding "12" keeps
      // it under VARIANT_TRUE and loses it to contractItem under VARIANT_FALSE.
      if (onlyIfBlank == VARIANT_FALSE || current.Length() == 0) (void)event->put_ContractItem(contractItem);
      return S_OK;
    });
  });
}

HRESULT CChangeEventMemoryContainer::RemoveChangeEventFromSet(long changeEventId, vyMiddleLayerBusiness::IPersistentObject** removed) {
  const qzTiming timing("CChangeEventMemoryContainer::RemoveChangeEventFromSet", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::RemoveChangeEventFromSet() - unhandled exception.", E_ABORT, [&] {
    // The walk only finds the event; the removal waits until the walk is over, so the set does not
    // change underneath it. This pointer also holds a reference that keeps the event alive once
    // the set has let go of it.
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> found;
    ThrowIfFailed(WalkMembers(static_cast<IPersistentObjectSet*>(this), [&](vyMiddleLayerBusiness::IPersistentObject* member) {
      CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
      if (!event) return E_FAIL;
      LONG id = 0;
      (void)event->get_ID(&id);
      if (id != changeEventId) return S_OK;
      found = member;
      // Ends the walk, as the event has been found.
      return S_FALSE;
    }));
    // An id that no member has is a failure, not a removal of nothing.
    if (!found) return E_FAIL;
    ThrowIfFailed(RemoveFromSet(found));
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(found);
    if (!event) return E_FAIL;
    // The event is told only after the set has really given it up. If it fails here, it is already
    // out of the set and the caller does not receive it.
    ThrowIfFailed(event->AfterRemovalFromSet());
    // Detach passes the reference on, so the caller must release it. Without an out pointer, the
    // smart pointer releases it at the end of the body.
    if (removed) *removed = found.Detach();
    return S_OK;
  });
}

HRESULT CChangeEventMemoryContainer::MakeObjectsWriteable() {
  const qzTiming timing("CChangeEventMemoryContainer::MakeObjectsWriteable", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::MakeObjectsWriteable() - unhandled exception.", E_ABORT, [&] {
    return ForEachEvent([&](IChangeEvent* event) {
      // Starting as read-only means that a call which succeeds without setting the status does not
      // pass for writeable.
      QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
      const HRESULT hr = event->EnableObjectForWrites(VARIANT_FALSE, &status);
      if (FAILED(hr)) return hr;
      // A successful call does not yet mean that the event can be written; the status decides. One
      // event that stays read-only fails the whole call.
      return status == qzcorosNOT_READONLY ? S_OK : E_FAIL;
    });
  });
}

HRESULT CChangeEventMemoryContainer::SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) {
  const qzTiming timing("CChangeEventMemoryContainer::SetTransactionManagers", kChangeEventMemoryContainerSource);
  // Both argument tests stand before the guard, so a refusal is answered without an entry in the
  // event log.
  if (!jobCost) return E_INVALIDARG;
  // The contracts manager may be null only where that application is not installed. The
  // installation is looked up only when the manager is missing.
  if (!contracts && xa_appl_installed("CN") == kContractsInstalled) return E_INVALIDARG;
  return EventSetGuard("CChangeEventMemoryContainer::SetTransactionManagers() - unhandled exception.", E_ABORT, [&] {
    return ForEachEvent([&](IChangeEvent* event) {
      (void)event->SetTransactionManagers(jobCost, contracts);
      return S_OK;
    });
  });
}

// Shared by the two send-date proposals: the member pointer chooses which proposal each event
// gets, and the method name serves only the texts of the reports.
HRESULT CChangeEventMemoryContainer::ProposeSendDate(const char* method, HRESULT (IChangeEvent::*propose)(DATE, VARIANT),
                                                     DATE date) {
  const QString name = QString::fromLatin1(method);
  WalkEnd end = WalkEnd::kDone;
  const HRESULT hr = WalkMembers(
      static_cast<IPersistentObjectSet*>(this),
      [&](vyMiddleLayerBusiness::IPersistentObject* member) {
        CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
        if (!event) {
          return ReportClasslessError(E_FAIL, QStringLiteral("CChangeEventMemoryContainer::%1() - Cannot create the event object.").arg(name),
                                      nullptr, 1);
        }
        // The second argument travels as a VARIANT, so the type tag has to be VT_BOOL for boolVal
        // to be the field that counts. Automation's true is VARIANT_TRUE, which is -1 and not 1.
        CComVariant keep;
        keep.vt = VT_BOOL;
        keep.boolVal = VARIANT_TRUE;
        (void)(event->*propose)(date, keep);
        return S_OK;
      },
      &end);
  // WalkEnd tells a member that could not be fetched from a step that failed. The step has already
  // reported its own failure, so only the former is reported here.
  if (end == WalkEnd::kBadMember) {
    return ReportClasslessError(E_FAIL, QStringLiteral("CChangeEventMemoryContainer::%1() - get_Object() failed.").arg(name),
                                nullptr, 1);
  }
  return hr;
}

HRESULT CChangeEventMemoryContainer::ProposeRevenueSendDate(DATE date) {
  const qzTiming timing("CChangeEventMemoryContainer::ProposeRevenueSendDate", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::ProposeRevenueSendDate() - unhandled exception.", E_ABORT, [&] {
    return ProposeSendDate("ProposeRevenueSendDate", &IChangeEvent::ProposeRevenueSendDate, date);
  });
}

HRESULT CChangeEventMemoryContainer::ProposeEstimateSendDate(DATE date) {
  const qzTiming timing("CChangeEventMemoryContainer::ProposeEstimateSendDate", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::ProposeEstimateSendDate() - unhandled exception.", E_ABORT, [&] {
    return ProposeSendDate("ProposeEstimateSendDate", &IChangeEvent::ProposeEstimateSendDate, date);
  });
}

HRESULT CChangeEventMemoryContainer::ChangeAllChangeEventsChangeOrderNumber(BSTR number) {
  const qzTiming timing("CChangeEventMemoryContainer::ChangeAllChangeEventsChangeOrderNumber", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::ChangeAllChangeEventsChangeOrderNumber() - unhandled exception.", E_ABORT, [&] {
    // A null number is passed on as an empty string. The temporary that holds it lives until the
    // end of the full expression, and so for the whole of the put.
    return ForEachEvent([&](IChangeEvent* event) {
      (void)event->put_ChangeOrderNumber(number ? number : Empty().m_str);
      return S_OK;
    });
  });
}

HRESULT CChangeEventMemoryContainer::PrefillChangeEventsApprovedDate(DATE changeOrderDate) {
  const qzTiming timing("CChangeEventMemoryContainer::PrefillChangeEventsApprovedDate", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::ChangeAllChangeEventsChangeOrderNumber() - unhandled exception.", E_ABORT, [&] {
    return ForEachEvent([&](IChangeEvent* event) {
      DATE approved = 0.0;
      // A DATE of 0.0 is taken as no date yet. An event that already has one, say 45000.0, keeps
      // it, and so does an event whose date cannot be read.
      if (SUCCEEDED(event->get_ProceedOrApprovalDate(&approved)) && approved == 0.0) {
        (void)event->put_ProceedOrApprovalDate(changeOrderDate);
      }
      return S_OK;
    });
  });
}

HRESULT CChangeEventMemoryContainer::FlushLockedCommitmentCOs() {
  const qzTiming timing("CChangeEventMemoryContainer::FlushLockedCommitmentCOs", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::FlushLockedCommitmentCOs() - unhandled exception.", E_ABORT, [&] {
    return WalkMembers(static_cast<IPersistentObjectSet*>(this), [&](vyMiddleLayerBusiness::IPersistentObject* member) {
      CComPtr<IChangeEventDetailAccess> access = MemberAs<IChangeEventDetailAccess>(member);
      CComPtr<ICEDetailMemoryContainer> details;
      // Members that give no access to their details, or have no detail container, are passed
      // over, so they do not keep the others from being flushed.
      if (access && SUCCEEDED(access->GetDetailContainer(&details)) && details) {
        (void)details->FlushLockedCommitmentCODetails();
      }
      return S_OK;
    });
  });
}

// ---------------------------------------------------------------------------
// Set-wide questions.

HRESULT CChangeEventMemoryContainer::Validated(VARIANT_BOOL* validated) {
  const qzTiming timing("CChangeEventMemoryContainer::Validated", kChangeEventMemoryContainerSource);
  if (!validated) return E_POINTER;
  *validated = VARIANT_FALSE;
  // Has its own try block instead of the guard: an exception becomes a plain E_FAIL, with no
  // report of its own.
  try {
    bool all = true;
    const HRESULT hr = WalkMembers(static_cast<IPersistentObjectSet*>(this), [&](vyMiddleLayerBusiness::IPersistentObject* member) {
      void* self = nullptr;
      const HRESULT found = member->QueryInterface(CLSID_ChangeEvent, &self);
      // Unlike in EventOf, a member that does not answer to the class id ends the walk with its
      // failure.
      if (FAILED(found)) return found;
      if (self && !static_cast<CChangeEvent*>(self)->GetValidated()) {
        // One event that is not validated settles the answer. If the second of three is not, the
        // third is never asked.
        all = false;
        return S_FALSE;
      }
      return S_OK;
    });
    // True needs both a walk that succeeded and no event that objected, so an empty set that walks
    // without failure counts as validated.
    if (SUCCEEDED(hr) && all) *validated = VARIANT_TRUE;
    return hr;
  } catch (...) {
    return E_FAIL;
  }
}

// Every change event is tested; the failures of all invalid ones travel in
// one failure, each under its change event's number.
HRESULT CChangeEventMemoryContainer::DoChangeEventSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) {
  // The HRESULT tells whether the test could be carried out and `valid` tells its result, so a
  // caller has to look at both. An empty set is valid.
  static constexpr char kMethod[] = "CChangeEventMemoryContainer::DoSetIsValidTest()";
  const qzTiming timing("CChangeEventMemoryContainer::DoChangeEventSetIsValidTest", kChangeEventMemoryContainerSource);
  if (!failure || !valid) return ReportMiddleLayerError(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
  *failure = nullptr;
  *valid = VARIANT_FALSE;
  return EventSetGuard("CChangeEventMemoryContainer::DoSetIsValidTest() - unhandled exception.", E_ABORT, [&] {
    CValidationErrorXML document;
    bool failed = false;
    // Goes through the memory set itself with First and Next, and a null member marks the end.
    // Invalid members do not stop the loop, but a call that fails does, and the failures gathered
    // so far are then not handed out.
    vyMiddleLayerBusiness::IOrderedObjectCollection* store = GetMemorySet();
    CComPtr<IDispatch> member;
    ThrowIfFailed(store->First(&member));
    while (member) {
      CComPtr<vyMiddleLayerBusiness::IPersistentObject> object = MemberAs<vyMiddleLayerBusiness::IPersistentObject>(member);
      if (!object) return E_FAIL;
      CComPtr<IValidationFailure> memberFailure;
      VARIANT_BOOL memberValid = VARIANT_FALSE;
      ThrowIfFailed(object->IsValid(&memberFailure, &memberValid));
      // Anything but VARIANT_TRUE counts as invalid. If events 3 and 7 out of five fail, the
      // document receives two entries and the loop still tests all five.
      if (memberValid != VARIANT_TRUE) {
        CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
        if (!event) return EventSetReport(E_FAIL, "CChangeEventMemoryContainer::DoSetIsValidTest() - failed to QI for IChangeEvent.");
        failed = true;
        CComBSTR number;
        ThrowIfFailed(event->get_Number(&number));
        // The event's number is what lets a reader of the combined failure tell which event each
        // part belongs to.
        const HRESULT hr =
            document.UpdateValidationFailure(number.ToQString(), QStringLiteral("ChangeEvent"), QString(), memberFailure);
        if (FAILED(hr)) {
          return EventSetReport(hr, "CChangeEventMemoryContainer::DoSetIsValidTest() - failed to create validation failure object.");
        }
      }
      // Next needs the current member to find its successor, so the result goes into a pointer of
      // its own and replaces the member only afterwards.
      CComPtr<IDispatch> next;
      ThrowIfFailed(store->Next(member, &next));
      member = next;
    }
    if (!failed) {
      *valid = VARIANT_TRUE;
      return S_OK;
    }
    // Only here does the caller's failure object get filled; `valid` keeps the VARIANT_FALSE set
    // at the start.
    return document.AddValidationFailure(failure);
  });
}

HRESULT CChangeEventMemoryContainer::WereAnyEstimatesSent(VARIANT_BOOL* sent) {
  if (!sent) return E_INVALIDARG;
  *sent = VARIANT_FALSE;
  return EventSetGuard("CChangeEventMemoryContainer::WereAnyEstimatesSent() - unhandled exception.", E_ABORT, [&] {
    return ForEachEvent([&](IChangeEvent* event) {
      LONG count = 0;
      const HRESULT hr = event->get_EstimateTransactionsSent(&count);
      if (FAILED(hr)) return hr;
      // Zero sends the walk on to the next event; any other count answers the question and ends
      // it. A set without events answers VARIANT_FALSE.
      if (count == 0) return S_OK;
      *sent = VARIANT_TRUE;
      return S_FALSE;
    });
  });
}

HRESULT CChangeEventMemoryContainer::AreChangeEventsLocked(VARIANT_BOOL* locked) {
  const qzTiming timing("CChangeEventMemoryContainer::AreChangeEventsLocked", kChangeEventMemoryContainerSource);
  if (!locked) return E_INVALIDARG;
  *locked = VARIANT_FALSE;
  return EventSetGuard("CChangeEventMemoryContainer::AreChangeEventsLocked() - unhandled exception.", E_ABORT, [&] {
    return ForEachEvent([&](IChangeEvent* event) {
      // The interface is only tested for and released again at once: an event without it fails the
      // question instead of being counted as unlocked.
      if (!MemberAs<vyMiddleLayerBusiness::IObjectInfo>(event)) return E_FAIL;
      const HRESULT hr = event->AreChildrenLocked(locked);
      if (FAILED(hr)) return hr;
      // Each event writes its answer straight into the caller's flag. Stopping at the first
      // VARIANT_TRUE keeps a later, unlocked event from overwriting it.
      return *locked == VARIANT_TRUE ? S_FALSE : S_OK;
    });
  });
}

// ---------------------------------------------------------------------------
// The family's shared objects.

void CChangeEventMemoryContainer::ShareObjects(IChangeEvent* event, const char* failureText) {
  // An object that an event refuses is reported, and the remaining ones are still offered to it.
  for (const CComPtr<IUnknown>& shared : sharedObjects_) {
    const HRESULT hr = event->SetSharedObject(shared);
    if (FAILED(hr)) (void)EventSetReport(hr, failureText);
  }
}

HRESULT CChangeEventMemoryContainer::SetSharedObject(IUnknown* shared) {
  const qzTiming timing("CChangeEventMemoryContainer::SetSharedObject", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::SetSharedObject() - unhandled exception.", E_FAIL, [&] {
    if (!shared) {
      return EventSetReport(E_INVALIDARG, "CChangeEventMemoryContainer::SetSharedObject() - illegal attempt to share NULL object.");
    }
    // COM promises one fixed pointer per object only for IUnknown. Comparing identities therefore
    // recognizes an object that is shared a second time through another interface.
    CComPtr<IUnknown> identity;
    ThrowIfFailed(shared->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&identity)));
    const bool known = std::any_of(sharedObjects_.begin(), sharedObjects_.end(),
                                   [&](const CComPtr<IUnknown>& held) { return held.IsEqualObject(identity); });
    // The list holds a reference, and through ShareObjects it also serves the events that join
    // later. The object is recorded before the present events receive it, so it stays in the list
    // even if one of them fails below.
    if (!known) sharedObjects_.push_back(shared);
    vyMiddleLayerBusiness::IOrderedObjectCollection* store = GetMemorySet();
    if (!store) return EventSetReport(E_FAIL, "CChangeEventMemoryContainer::SetSharedObject() - unable to retrieve memory set.");
    CComPtr<IDispatch> member;
    ThrowIfFailed(store->First(&member));
    while (member) {
      // The present events are given the object even when it was already known. Members of another
      // kind are skipped, while an event that refuses it ends the call.
      if (CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member)) ThrowIfFailed(event->SetSharedObject(shared));
      CComPtr<IDispatch> next;
      ThrowIfFailed(store->Next(member, &next));
      member = next;
    }
    return S_OK;
  });
}

HRESULT CChangeEventMemoryContainer::InitializeNewObject(IChangeEvent* event) {
  const qzTiming timing("CChangeEventMemoryContainer::InitializeNewObject", kChangeEventMemoryContainerSource);
  try {
    // A null event is accepted and nothing is done for it. Failures to share are reported in
    // ShareObjects and do not change the answer.
    if (event) ShareObjects(event, "CChangeEventMemoryContainer::InitializeNewObject() - failed to share object.");
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// ---------------------------------------------------------------------------
// The framework's hooks.

// The shared objects reach a change event before it is told it joined.
HRESULT CChangeEventMemoryContainer::AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long) {
  const qzTiming timing("CChangeEventMemoryContainer::AfterObjectAdded", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::AfterObjectAdded() - unhandled exception.", E_ABORT, [&] {
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(object);
    // The hook is called for any object added, so one that is no change event is left alone and
    // not treated as an error.
    if (!event) return S_OK;
    ShareObjects(event, "CChangeEventMemoryContainer::AfterObjectAdded() - failed to share object.");
    const HRESULT hr = event->ObjectAddedToMemorySet();
    // The failure is reported but not answered: by now the object has been added, and the hook
    // still returns S_OK.
    if (FAILED(hr)) (void)EventSetReport(hr, "CChangeEventMemoryContainer::AfterObjectAdded() - failed during ObjectAddedToMemorySet.");
    return S_OK;
  });
}

// The events that the update writes take their job's number claim before
// the update's transaction starts, and every claim ends when the update is
// over, committed or rolled back: a claim kept by an event that stays in
// the set would keep every other user from saving in its job.
HRESULT CChangeEventMemoryContainer::UpdateSet() {
  const qzTiming timing("CChangeEventMemoryContainer::UpdateSet", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::UpdateSet() - unhandled exception.", E_ABORT, [&] {
    // A destructor ends the claims, so they go on every way out of the body, exceptions included.
    // It is set up before the first claim is taken: if the third event cannot get its claim, those
    // of the first two are released too.
    struct ClaimsEnd {
      CChangeEventMemoryContainer& set;
      ~ClaimsEnd() { set.EndNumberClaims(); }
    } end{*this};
    const HRESULT hr = ClaimNumbersForUpdate();
    // The framework's update runs only when the claiming walk succeeded; otherwise its failure is
    // answered and nothing is written.
    return SUCCEEDED(hr) ? ISupportMemorySetImpl::UpdateSet() : hr;
  });
}

// The events of one job share their claim (CChangeEventNumberClaim).
HRESULT CChangeEventMemoryContainer::ClaimNumbersForUpdate() {
  return WalkMembers(static_cast<IPersistentObjectSet*>(this), [&](vyMiddleLayerBusiness::IPersistentObject* member) {
    // A stored event without changes is not written, so it needs no claim. A new one takes it
    // whether or not it is marked dirty.
    if (vyMemorySet::IsPersisted(member) && !vyMemorySet::IsDirty(member)) return S_OK;
    CChangeEvent* event = EventOf(member);
    return event ? event->TakeNumberClaimBeforeSave() : S_OK;
  });
}

// Visits all the events, including those that took no claim, so ReleaseNumberClaim has to accept
// being called without one. As this runs from a destructor, no exception may leave it.
void CChangeEventMemoryContainer::EndNumberClaims() {
  (void)WalkMembers(static_cast<IPersistentObjectSet*>(this), [&](vyMiddleLayerBusiness::IPersistentObject* member) {
    if (CChangeEvent* event = EventOf(member)) event->ReleaseNumberClaim();
    return S_OK;
  });
}

HRESULT CChangeEventMemoryContainer::RelockSet(long* lockFailed) {
  const qzTiming timing("CChangeEventMemoryContainer::RelockSet", kChangeEventMemoryContainerSource);
  return EventSetGuard("CChangeEventMemoryContainer::RelockSet() - unhandled exception.", E_ABORT, [&] {
    const HRESULT hr = ISupportMemorySetImpl::RelockSet(lockFailed);
    // The sets inside the events are relocked only once the events themselves all are; otherwise
    // the framework's answer stands as it is.
    if (FAILED(hr) || *lockFailed != 0) return hr;
    // Starts as true so that a set without events counts as relocked.
    VARIANT_BOOL relocked = VARIANT_TRUE;
    ThrowIfFailed(ForEachEvent([&](IChangeEvent* event) {
      (void)event->RelockContainedSets(&relocked);
      // The first event whose contained sets could not be relocked ends the walk, which leaves the
      // flag at VARIANT_FALSE for the test below.
      return relocked == VARIANT_TRUE ? S_OK : S_FALSE;
    }));
    // The 1 says that something failed and does not count events. The HRESULT remains a success,
    // so the caller learns of it only from lockFailed.
    if (relocked == VARIANT_FALSE) *lockFailed = 1;
    return hr;
  });
}
