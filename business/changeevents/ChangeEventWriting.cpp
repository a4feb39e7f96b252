// How a change event becomes writable: the approved-and-posted right, the
// lock of its row (held by a data source of its own until the event goes),
// and the read-only states it re-announces.
#include "business/changeevents/ChangeEvent.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/RowLockAnswer.h"
#include "suite/vyAuthInterfaces.h"
#include "vycommon/status.h"

namespace {

constexpr long kEditApprovedPostedTask = 15206;
using vyRowLock::HeldByAnotherUser;
using vyRowLock::kHoldRowLocks;

}  // namespace

HRESULT CChangeEvent::AccessAllowedToEditApprovedPosted(VARIANT_BOOL* allowed) {
  static constexpr char kMethod[] = "CChangeEvent::AccessAllowedToEditApprovedPosted()";
  if (!allowed) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *allowed = VARIANT_FALSE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (ISecurity* security = GetSecurityManager()) {
      const QString task = QStringLiteral("%1:%2").arg(QString::fromLatin1(kProductCode)).arg(kEditApprovedPostedTask);
      VARIANT_BOOL answer = VARIANT_FALSE;
      if (SUCCEEDED(security->HasAccess(CComBSTR(task), CComBSTR(QString::fromLatin1(vyAuthInterfaces::kTaskRight)), &answer))) {
        *allowed = answer;
      }
    }
    return S_OK;
  });
}

HRESULT CChangeEvent::CanEditPostApproved(VARIANT_BOOL* allowed) {
  if (!allowed) return E_POINTER;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::CanEditPostApproved()", [&] {
    EnumCEStatusType status = CES_UNKNOWN;
    ThrowIfFailed(get_Status(&status));
    if (status != CES_APPROVED_POSTED) {
      *allowed = VARIANT_TRUE;
      return S_OK;
    }
    return AccessAllowedToEditApprovedPosted(allowed);
  });
}

HRESULT CChangeEvent::EnableObjectForWrites(VARIANT_BOOL lock, QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CChangeEvent::EnableObjectForWrites()";
  if (!status) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (IsLimited()) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::EnableObjectForWrites - Limited change event objects can not be RDWR."),
          kMethod);
    }
    VARIANT_BOOL allowed = VARIANT_TRUE;
    (void)CanEditPostApproved(&allowed);
    if (allowed != VARIANT_TRUE) {
      *status = qzcorosREADONLY_FUNCTION_SECURITY;
    } else {
      SetReadOnly(false);
      if (lock != VARIANT_TRUE || !GetPersisted()) {
        *status = qzcorosNOT_READONLY;
      } else if (!writeDataSource_) {
        // A row that could not even be looked at leaves the event as it
        // was: read-only, and without a data source that would pass for a
        // lock on the next call.
        const HRESULT locked = LockRowForWrites(status);
        if (FAILED(locked)) SetReadOnly(true);
        ThrowIfFailed(locked);
      }
    }
    if (!GetReadOnly()) ThrowIfFailed(RefreshProperties());
    return S_OK;
  });
}

// Opens a data source of its own on the event's row and locks it.  A row
// or a child held by another user, or a lock that fails otherwise, leaves
// the event read-only; the call itself still succeeds.
HRESULT CChangeEvent::LockRowForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CChangeEvent::EnableObjectForWrites()";
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return ReportMiddleLayerError<IChangeEvent>(E_FAIL, vyMiddleLayerMessage::kDataSourceNotCreated, kMethod);
  // Failures are returned, not thrown: the caller makes the event read-only
  // again on any of them.
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
  HRESULT hr = factory->CreateObject(CLSID_ChangeEventDataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                     reinterpret_cast<void**>(&source));
  LONG id = 0;
  if (SUCCEEDED(hr)) hr = get_ID(&id);
  if (SUCCEEDED(hr)) hr = source->Open();
  VARIANT_BOOL found = VARIANT_FALSE;
  if (SUCCEEDED(hr)) hr = source->FindRowEQ(CComVariant(id), &found);
  if (FAILED(hr)) return hr;
  if (found != VARIANT_TRUE) return ReportMiddleLayerError<IChangeEvent>(E_FAIL, vyMiddleLayerMessage::kNoRowForKey, kMethod);
  CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking> locking(source.p);
  const HRESULT locked = locking ? locking->LockRow() : E_NOINTERFACE;
  if (SUCCEEDED(locked) && !detailsLockedElsewhere_ && !addonsLockedElsewhere_) {
    (void)locking->put_LockingMode(kHoldRowLocks);
    writeDataSource_ = source;
    *status = qzcorosNOT_READONLY;
    SetReadOnly(false);
    return S_OK;
  }
  const bool heldElsewhere = HeldByAnotherUser(locked) || detailsLockedElsewhere_ || addonsLockedElsewhere_;
  *status = heldElsewhere ? qzcorosREADONLY_RECORD_IN_USE : qzcorosREADONLY_OTHER;
  return _SetObjectandPropertiesReadOnly();
}

HRESULT CChangeEvent::RefreshProperties() {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::RefreshProperties()", [&] {
    for (auto& [name, property] : DomainProperties()) {
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      CComVariant value;
      ThrowIfFailed(GetProperty(name.m_str, &readOnly, &value));
      ThrowIfFailed(UpdateReadOnlyStatus(name.m_str, readOnly == VARIANT_TRUE));
    }
    return S_OK;
  });
}

HRESULT CChangeEvent::_SetObjectandPropertiesReadOnly() {
  SetReadOnly(true);
  for (auto& [name, property] : DomainProperties()) {
    const HRESULT hr = UpdateReadOnlyStatus(name.m_str, true);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CChangeEvent::PrefillContract(BSTR contract) {
  if (!contract) return E_POINTER;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillContract()", [&] {
    return UpdateValue(CComBSTR(QStringLiteral("Contract")), CComVariant(contract));
  });
}
