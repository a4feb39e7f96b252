/*
 * Holds the add-ons of one change event and gives them what they share: the totaller, one
 * transaction handler, and objects such as the job. The context setters only store values, which
 * AfterObjectAdded hands to new add-ons, so the context has to be set before add-ons join.
 * Set-wide operations walk the members through ForEachAddon, or through the memory set directly
 * where the walk must stop early with a result. Cloning carries over the context and shared
 * objects and gives the target its own copy of the handler.
 */
#include "business/addons/AddonMemoryContainer.h"

#include "business/Alterwise_i.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ObjectFromInterface.h"
#include "business/framework/ValidationErrorXML.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

#include <algorithm>

namespace {

// The entity a failing add-on is reported as in the change event's failure.
constexpr char kAddonEntity[] = "Add-on";

}  // namespace

CAddonMemoryContainer::~CAddonMemoryContainer() {
  totaller_.Release();
  handler_.Release();
  shared_.clear();
}

QString CAddonMemoryContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_AddonMemoryContainer, "AddonMemoryContainer",
                                     "Brackwater Change Management AddonMemoryContainer Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// Reports the text under IAddonMemoryContainer; the entry points return its result in place of the
// plain HRESULT.
HRESULT CAddonMemoryContainer::ReportText(HRESULT hr, const char* text) {
  return ReportError<IAddonMemoryContainer>(hr, QString::fromLatin1(text), nullptr);
}

// ---------------------------------------------------------------------------
// Members the set does not compute.

HRESULT CAddonMemoryContainer::GetTotalCostAmount(double*) { return E_NOTIMPL; }
HRESULT CAddonMemoryContainer::GetTotalAmount(double*) { return E_NOTIMPL; }
HRESULT CAddonMemoryContainer::IsEstimatePrefillable(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CAddonMemoryContainer::PrefillEstimate() { return E_NOTIMPL; }
HRESULT CAddonMemoryContainer::UpdateTotals() { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
// The change event's context.

HRESULT CAddonMemoryContainer::SetCEID(LONG id) {
  // Stored for later: an add-on gets this ID when it is prepared or joins as new with a change
  // event ID of 0. Add-ons already in the set are not renumbered.
  changeEventId_ = id;
  return S_OK;
}

HRESULT CAddonMemoryContainer::SetJobBillingMethod(LONG method) {
  // Passed to new add-ons as they join; those already in the set are not told.
  jobBillingMethod_ = method;
  return S_OK;
}

HRESULT CAddonMemoryContainer::SetCEStatus(EnumCEStatusType status) {
  ceStatus_ = status;
  return S_OK;
}

// Add-ons already in the set keep the totaller they have.
HRESULT CAddonMemoryContainer::SetTotaller(ICETotaller* totaller) {
  totaller_ = totaller;
  return S_OK;
}

HRESULT CAddonMemoryContainer::GetTransactionHandler(ICETransactionHandler** handler) {
  // A null pointer is accepted and does nothing.
  if (!handler) return S_OK;
  *handler = handler_;
  // The caller owns the reference it gets. The handler is null until an add-on has joined or a
  // clone has received one.
  if (*handler) (*handler)->AddRef();
  return S_OK;
}

HRESULT CAddonMemoryContainer::PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) {
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set(this);
  return SetPrefill(name, value, set, doNotUpdate);
}

HRESULT CAddonMemoryContainer::CalculateTotals() {
  // Without a totaller there is nothing to keep current, so this is a success. The totaller's own
  // result is dropped; only an exception turns into a failure.
  if (!totaller_) return S_OK;
  try {
    (void)totaller_->CalculateTotals(CETO_ADDON, VARIANT_FALSE);
    return S_OK;
  } catch (...) {
    return ReportText(E_FAIL, "CAddonMemoryContainer::CalculateTotals() - unhandled exception.");
  }
}

// ---------------------------------------------------------------------------
// Set-wide operations.

HRESULT CAddonMemoryContainer::ForEachAddon(const std::function<HRESULT(IAddon*)>& step, bool stopOnFailure) {
  // Calls step for each add-on in order. With stopOnFailure the first failing step ends the walk
  // and its result is returned. Without it, step failures are dropped, because hr is overwritten
  // by the move to the next member. Failures of the iterator itself, or a member that is not an
  // add-on, end the walk in both modes.
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set(this);
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  HRESULT hr = set->Begin(&status, &iterator);
  if (FAILED(hr)) return hr;
  // A non-zero status or a missing iterator means there is no member to visit, so an empty set
  // succeeds without calling step.
  if (status != 0 || !iterator) return S_OK;
  for (;;) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
    if (FAILED(iterator->get_Object(&object)) || !object) return E_FAIL;
    CComQIPtr<IAddon> addon(object.p);
    if (!addon) return E_FAIL;
    hr = step(addon);
    if (FAILED(hr) && stopOnFailure) return hr;
    VARIANT_BOOL moved = VARIANT_FALSE;
    if (FAILED(hr = iterator->Next(&moved))) return hr;
    if (moved != VARIANT_TRUE) return S_OK;
  }
}

HRESULT CAddonMemoryContainer::SetAddonsReadOnly(VARIANT_BOOL readOnly) {
  try {
    // The walk goes on past failures, so one add-on that refuses the lock does not leave the ones
    // after it unvisited.
    return ForEachAddon([&](IAddon* addon) { return addon->SetAddOnReadOnly(readOnly); }, false);
  } catch (...) {
    return E_ABORT;
  }
}

HRESULT CAddonMemoryContainer::SetPropertyReadOnlyStatus(BSTR name, VARIANT_BOOL readOnly) {
  try {
    return ForEachAddon([&](IAddon* addon) { return addon->SetPropertyReadOnlyStatus(name, readOnly); }, false);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CAddonMemoryContainer::SetAddonsDirty(VARIANT_BOOL dirty) {
  try {
    // Stops at the first failure; add-ons visited before it keep their new state.
    return ForEachAddon([&](IAddon* addon) { return addon->SetObjectDirty(dirty); }, true);
  } catch (...) {
    return E_FAIL;
  }
}

// A removed add-on waiting for the next update makes the set dirty too.
HRESULT CAddonMemoryContainer::IsAMemberDirty(VARIANT_BOOL* dirty) {
  if (!dirty) return E_POINTER;
  *dirty = VARIANT_FALSE;
  try {
    HRESULT hr = ForEachAddon(
        [&](IAddon* addon) -> HRESULT {
          // After the first dirty member the rest are only stepped over. Without this test a later
          // clean member could overwrite the answer.
          if (*dirty == VARIANT_TRUE) return S_OK;
          CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(addon);
          return object->IsDirty(dirty);
        },
        true);
    // The deletion list is consulted only when the walk succeeded and found no dirty member.
    if (FAILED(hr) || *dirty == VARIANT_TRUE) return hr;
    long pending = 0;
    if (DeletionList()) (void)DeletionList()->get_Count(&pending);
    if (pending > 0) *dirty = VARIANT_TRUE;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CAddonMemoryContainer::Validated(VARIANT_BOOL* validated) {
  if (!validated) return E_POINTER;
  *validated = VARIANT_FALSE;
  try {
    // One add-on that is not validated turns the answer to VARIANT_FALSE. An empty set leaves this
    // true and so counts as validated.
    bool all = true;
    const HRESULT hr = ForEachAddon(
        [&](IAddon* addon) -> HRESULT {
          CAddon* implementation = nullptr;
          if (SUCCEEDED(GetObjectFromInterface(addon, &implementation)) && !implementation->GetValidated()) all = false;
          return S_OK;
        },
        true);
    if (FAILED(hr)) return hr;
    *validated = all ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// Asks the members in order whether they are valid and stops at the first that is not, so at most
// one failure is returned. An invalid member gives S_OK with *valid at VARIANT_FALSE; a failing
// HRESULT means the test itself could not be carried out. An empty set is valid.
HRESULT CAddonMemoryContainer::DoAddonSetIsValidSet(IValidationFailure** failure, VARIANT_BOOL* valid) {
  static constexpr char kMethod[] = "CAddonMemoryContainer::DoSetIsValidTest()";
  if (!failure || !valid) {
    return ReportMiddleLayerError<IAddonMemoryContainer>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
  }
  *failure = nullptr;
  *valid = VARIANT_FALSE;
  try {
    CComPtr<IDispatch> member;
    HRESULT hr = GetMemorySet()->First(&member);
    if (FAILED(hr)) return hr;
    while (member) {
      CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(member.p);
      CComPtr<IValidationFailure> found;
      VARIANT_BOOL memberValid = VARIANT_TRUE;
      if (!object) return E_FAIL;
      if (FAILED(hr = object->IsValid(&found, &memberValid))) return hr;
      if (memberValid != VARIANT_TRUE) {
        CComQIPtr<IAddon> addon(member.p);
        if (!addon) return ReportText(E_FAIL, "CAddonMemoryContainer::DoSetIsValidTest() - failed to QI for IAddon.");
        LONG id = 0;
        (void)addon->get_ID(&id);
        CValidationErrorXML document;
        // The member's failure does not say which line it came from, so the entity name and the
        // add-on's ID are added before it is passed up.
        hr = document.UpdateValidationFailure(QString(), QString::fromLatin1(kAddonEntity), QString::number(id), found);
        if (FAILED(hr)) {
          return ReportText(hr, "CAddonMemoryContainer::DoSetIsValidTest() - failed to create validation failure object.");
        }
        *failure = found.Detach();
        return S_OK;
      }
      // A fresh pointer is used on each round because Next needs the current member as its
      // argument while it writes the following one.
      CComPtr<IDispatch> next;
      if (FAILED(hr = GetMemorySet()->Next(member, &next))) return hr;
      member = next;
    }
    *valid = VARIANT_TRUE;
    return S_OK;
  } catch (...) {
    return ReportText(E_ABORT, "CAddonMemoryContainer::DoSetIsValidTest() - unhandled exception.");
  }
}

// ---------------------------------------------------------------------------
// Members joining and leaving.

HRESULT CAddonMemoryContainer::EnsureTransactionHandler() {
  // The handler is made on first need and then kept, so the add-ons of the set record their
  // transactions through the same one.
  if (handler_) return S_OK;
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  return factory->CreateObject(CLSID_CETransactionHandler, IIDOf<ICETransactionHandler>,
                               reinterpret_cast<void**>(&handler_));
}

void CAddonMemoryContainer::ShareObjectsWith(IAddon* addon, const char* failureText) {
  for (const CComPtr<IUnknown>& shared : shared_) {
    // A refusal is reported but does not stop the loop, so the add-on is still offered the
    // remaining objects.
    const HRESULT hr = addon->SetSharedObject(shared);
    if (FAILED(hr)) (void)ReportText(hr, failureText);
  }
}

// Fits an add-on into the set after it has joined. A new one gets the change event ID, a sequence,
// the context and the prefills; a persisted one keeps its own values. Both get the totaller, the
// handler and the shared objects. Failures of single steps are reported or dropped and the result
// is still S_OK, so the add-on stays in the set; only an exception gives E_ABORT.
HRESULT CAddonMemoryContainer::AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long) {
  static constexpr char kSequenceFailed[] = "CAddonMemoryContainer::AfterObjectAdded() - failed to set the sequence on the add-on.";
  try {
    CComQIPtr<IAddon> addon(object);
    if (!addon) return S_OK;
    VARIANT_BOOL persisted = VARIANT_FALSE;
    (void)object->IsPersisted(&persisted);
    // The flag starts as VARIANT_FALSE and the call's result is ignored, so an add-on that gives
    // no answer is treated as new.
    const bool isNew = persisted != VARIANT_TRUE;
    if (isNew) {
      LONG changeEvent = 0;
      HRESULT hr = addon->get_ChangeEventID(&changeEvent);
      if (FAILED(hr)) {
        (void)ReportText(hr, kSequenceFailed);
      } else {
        // An ID the add-on already has is kept, for instance one given by InitializeNewObject.
        if (changeEvent == 0) (void)addon->put_ChangeEventID(changeEventId_);
        if (FAILED(hr = _SetSequence(addon))) (void)ReportText(hr, kSequenceFailed);
      }
      (void)addon->SetJobBillingMethod(jobBillingMethod_);
      (void)addon->SetCEStatus(ceStatus_);
      (void)ApplyPrefills(addon);
    }
    if (totaller_) {
      (void)addon->SetTotaller(totaller_);
      (void)addon->put_bDoTotalling(VARIANT_TRUE);
      // The totaller takes the value 1 here, not VARIANT_TRUE, for a new row.
      (void)totaller_->CalculateTotals(CETO_ADDON, isNew ? 1 : 0);
    }
    const HRESULT made = EnsureTransactionHandler();
    if (FAILED(made)) {
      (void)ReportText(made, "CAddonMemoryContainer::AfterObjectAdded() - failed to create the transaction handler.");
    }
    // If creating the handler failed, the add-on joins without one and the next add-on to join
    // tries again.
    if (handler_) (void)addon->SetTransactionHandler(handler_);
    ShareObjectsWith(addon, "CAddonMemoryContainer::AfterObjectAdded() - failed to share object.");
    return S_OK;
  } catch (...) {
    return ReportText(E_ABORT, "CAddonMemoryContainer::AfterObjectAdded() - unhandled exception.");
  }
}

// A new add-on without a place goes after the last one before it.
HRESULT CAddonMemoryContainer::_SetSequence(IAddon* addon) {
  try {
    double sequence = 0.0;
    HRESULT hr = addon->get_Sequence(&sequence);
    if (FAILED(hr)) return hr;
    // A sequence other than 0 was chosen already and is kept; 0 stands for "no place yet".
    if (sequence != 0.0) return S_OK;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set(this);
    long status = 0;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> last;
    if (FAILED(set->End(&status, &last)) || status != 0 || !last) return S_OK;
    VARIANT_BOOL moved = VARIANT_FALSE;
    double next = 1.0;
    // The new add-on is already in the set, so the step back from the end looks for its
    // predecessor. If that one has sequence 4, the new one gets 5; with no predecessor next stays
    // 1.
    if (SUCCEEDED(last->Previous(&moved)) && moved == VARIANT_TRUE) {
      CComPtr<vyMiddleLayerBusiness::IPersistentObject> before;
      if (FAILED(last->get_Object(&before)) || !before) {
        return ReportText(E_FAIL, "CAddonMemoryContainer::_SetSequence() - failed to get the last object in the container.");
      }
      CComQIPtr<IAddon> previous(before.p);
      if (!previous) return ReportText(E_FAIL, "CAddonMemoryContainer::_SetSequence() - failed the query for an add-on object.");
      double previousSequence = 0.0;
      (void)previous->get_Sequence(&previousSequence);
      next = previousSequence + 1.0;
    }
    return addon->put_Sequence(next);
  } catch (...) {
    return ReportText(E_ABORT, "CAddonMemoryContainer::_SetSequence() - unhandled exception.");
  }
}

HRESULT CAddonMemoryContainer::DeleteOnUpdate(vyMiddleLayerBusiness::IPersistentObject* object) {
  // The base class takes the deletion first, so the totals are worked out after the add-on was
  // handed over for removal. Unlike in CalculateTotals, the totaller's result is returned here.
  const HRESULT hr = ISupportMemorySetImpl::DeleteOnUpdate(object);
  if (FAILED(hr) || !totaller_) return hr;
  return totaller_->CalculateTotals(CETO_ADDON, VARIANT_FALSE);
}

// Prepares an add-on the caller made but has not added: it is numbered and
// given its handler when it joins the set.
HRESULT CAddonMemoryContainer::InitializeNewObject(IAddon* addon) {
  if (!addon) return S_OK;
  try {
    LONG changeEvent = 0;
    // Only an add-on without a change event takes the set's ID. AfterObjectAdded then finds the ID
    // in place and does not put it again.
    if (SUCCEEDED(addon->get_ChangeEventID(&changeEvent)) && changeEvent == 0) {
      (void)addon->put_ChangeEventID(changeEventId_);
      // The ID goes through PrefillProperty as well because, for a line that is not a subtotal,
      // that branch also initialises the line by its type.
      const HRESULT hr = addon->PrefillProperty(CComBSTR(QStringLiteral("ChangeEventID")), CComVariant(changeEventId_));
      if (FAILED(hr)) return hr;
    }
    (void)addon->SetTotaller(totaller_);
    (void)ApplyPrefills(addon);
    ShareObjectsWith(addon, "CAddonMemoryContainer::InitializeNewObject() - failed to share object.");
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CAddonMemoryContainer::SetSharedObject(IUnknown* shared) {
  if (!shared) {
    return ReportText(E_INVALIDARG, "CAddonMemoryContainer::SetSharedObject() - illegal attempt to share NULL object.");
  }
  try {
    // Objects are compared by pointer, so sharing the same one twice keeps one entry. It is still
    // offered to the present members again.
    const bool known = std::any_of(shared_.begin(), shared_.end(),
                                   [&](const CComPtr<IUnknown>& held) { return held.p == shared; });
    // The object is kept before the members are told, so add-ons that join later receive it too,
    // even if a present member fails below.
    if (!known) shared_.emplace_back(shared);
    auto& set = GetMemorySet();
    if (!set) return ReportText(E_FAIL, "CAddonMemoryContainer::SetSharedObject() - unable to retrieve memory set.");
    CComPtr<IDispatch> member;
    HRESULT hr = set->First(&member);
    if (FAILED(hr)) return hr;
    while (member) {
      CComQIPtr<IAddon> addon(member.p);
      // Members that are not add-ons are skipped. The first add-on that fails ends the walk, and
      // those after it are not offered the object.
      if (addon && FAILED(hr = addon->SetSharedObject(shared))) return hr;
      CComPtr<IDispatch> next;
      if (FAILED(hr = set->Next(member, &next))) return hr;
      member = next;
    }
    return S_OK;
  } catch (...) {
    return ReportText(E_FAIL, "CAddonMemoryContainer::SetSharedObject() - unhandled exception.");
  }
}

// ---------------------------------------------------------------------------
// Cloning.

HRESULT CAddonMemoryContainer::Clone(ICETotaller* totaller, IUnknown** clone) {
  return CCloneImpl<CAddonMemoryContainer>::Clone(totaller, clone);
}

// Copies the state of the set, not its add-ons. The shared objects are the same ones in both sets,
// while the totaller is the one the caller passes, which may be null. A failure while cloning the
// handler returns early and leaves the target partly filled, without the change event ID, billing
// method and status.
HRESULT CAddonMemoryContainer::TransferMemberData(CAddonMemoryContainer* target, ICETotaller* totaller) {
  if (!target) return ReportText(E_FAIL, "CAddonMemoryContainer::TransferMemberData() dynamic_cast failed.");
  if (target != this) target->shared_ = shared_;
  target->totaller_ = totaller;
  if (handler_) {
    // The handler is cloned, not shared, so the two sets do not record into the same one.
    CComQIPtr<vyMiddleLayerBusiness::ISupportCloning> cloning(handler_.p);
    if (!cloning) return E_NOINTERFACE;
    CComPtr<IUnknown> copy;
    HRESULT hr = cloning->Clone(&copy);
    if (FAILED(hr)) return hr;
    // The old handler must be let go before its pointer's address is taken below, or its reference
    // would be lost. If the clone call yields no object, the target is left without a handler and
    // makes one when its next add-on joins.
    target->handler_.Release();
    if (copy && FAILED(hr = copy->QueryInterface(IIDOf<ICETransactionHandler>, reinterpret_cast<void**>(&target->handler_)))) {
      return hr;
    }
  }
  target->changeEventId_ = changeEventId_;
  target->jobBillingMethod_ = jobBillingMethod_;
  target->ceStatus_ = ceStatus_;
  return S_OK;
}
