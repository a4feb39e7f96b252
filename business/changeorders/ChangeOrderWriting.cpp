// How a loaded change order becomes writable (its row locked through a data
// source of its own) and how its contacts reach the job's contact list.
#include "business/changeorders/ChangeOrder.h"

#include "business/AlterwiseConstants.h"
#include "business/IChangeEvent.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "business/framework/RowLockAnswer.h"
#include "business/shared/JobContactLists.h"
#include "com/runtime.h"
#include "core/suite/qztiming.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/vyComUtils.h"

namespace {

using namespace changeorder;
using changeevents::MemberAs;
using changeevents::StoredValue;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

// Makes a loaded change order writable and adds its contacts to the job's contact list.
// EnableObjectForWrites has LockRowForWrites lock the order's row and then
// LoadWritableChangeEventSet bring in the change events; both report through the same status, and
// the second runs only while that status is still not read-only. lockingDataSource_ marks the row
// as held by this order, and recordInUse_ carries a refused lock from one step to the next.
// UpdateJobContactList opens the job's list and hands it to AddContactsToJobContactCollection,
// which passes the same object on to the change events.
constexpr char kChangeOrderWritingSource[] = "changeorderwriting";

}  // namespace

// A new order is writable at once; a loaded one once its row is locked for
// it.  A row held by another user leaves the order read-only with status 3
// (4 for another lock failure); the call itself succeeds.  Called again on
// a writable order, it answers 1.
HRESULT CChangeOrder::EnableObjectForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CChangeOrder::EnableObjectForWrites()";
  const qzTiming timing("CChangeOrder::EnableObjectForWrites", kChangeOrderWritingSource);
  if (!status) return E_INVALIDARG;
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    *status = qzcorosNOT_READONLY;
    // Function security comes first: no lock is tried, and the read-only flag stays as it was.
    if (functionSecurity_) {
      *status = qzcorosREADONLY_FUNCTION_SECURITY;
    } else {
      // A new order skips both steps below, so this alone makes it writable; a refused lock sets a
      // loaded order read-only again.
      SetReadOnly(false);
      // A data source already in hand means the row is locked, so a repeated call does not lock it
      // twice.
      if (GetPersisted() && !lockingDataSource_) ThrowIfFailed(LockRowForWrites(status));
      // The status is tested because LockRowForWrites can succeed as a call although the lock was
      // refused.
      if (GetPersisted() && *status == qzcorosNOT_READONLY) ThrowIfFailed(LoadWritableChangeEventSet(status));
    }
    return GetReadOnly() ? S_OK : RefreshProperties();
  });
}

// Finds the row by the order's stored ID in a newly created data source and locks it there. The
// lock goes with that source: kept in lockingDataSource_ it lasts, dropped on return it is gone.
HRESULT CChangeOrder::LockRowForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CChangeOrder::EnableObjectForWrites()";
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return ReportMiddleLayerError<IChangeOrder>(E_FAIL, vyMiddleLayerMessage::kDataSourceNotCreated, kMethod);
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
  ThrowIfFailed(factory->CreateObject(CLSID_ChangeOrderDataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                      reinterpret_cast<void**>(&source)));
  LONG id = 0;
  ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
  ThrowIfFailed(source->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  ThrowIfFailed(source->FindRowEQ(CComVariant(id), &found));
  // The search can succeed as a call and still match no row, so the flag is tested as well.
  if (found != VARIANT_TRUE) return ReportMiddleLayerError<IChangeOrder>(E_FAIL, vyMiddleLayerMessage::kNoRowForKey, kMethod);
  CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking> locking(source.p);
  // A source that cannot lock counts as a refused lock, which also keeps a null pointer from
  // reaching put_LockingMode.
  const HRESULT locked = locking ? locking->LockRow() : E_NOINTERFACE;
  if (FAILED(locked)) {
    // The data source is let go, so that a later call tries the lock again.
    *status = vyRowLock::HeldByAnotherUser(locked) ? qzcorosREADONLY_RECORD_IN_USE : qzcorosREADONLY_OTHER;
    recordInUse_ = true;
    return _SetObjectandPropertiesReadOnly();
  }
  ThrowIfFailed(locking->put_LockingMode(vyRowLock::kHoldRowLocks));
  // Stored only after the locking mode is set: a failure before this leaves the member empty, and
  // the next call starts over.
  lockingDataSource_ = source;
  SetReadOnly(false);
  // Clears what an earlier refusal left; LoadWritableChangeEventSet reads this flag next and would
  // report the record as in use.
  recordInUse_ = false;
  return S_OK;
}

// A read-only change-event set is dropped and loaded again, now writable
// with its rows locked; a change event held by another user makes the order
// read-only with status 3.
HRESULT CChangeOrder::LoadWritableChangeEventSet(QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CChangeOrder::EnableObjectForWrites()";
  if (changeEvents_) {
    CComQIPtr<IPersistentObjectSet> members(changeEvents_.p);
    if (!members) return ReportModuleError<IChangeOrder>(E_FAIL, kFailedToQueryInterface, kMethod);
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    ThrowIfFailed(members->get_ReadOnly(&readOnly));
    // A set that is already writable is kept, and with it whatever its members hold unsaved.
    if (readOnly == VARIANT_FALSE) return S_OK;
    ClearAndReleaseSet(changeEvents_);
  }
  CComPtr<IChangeEventMemoryContainer> set;
  // The pointer is let go on return; the call is made for the loading itself and for recordInUse_,
  // read right after it.
  ThrowIfFailed(GetChangeEventSet(&set));
  if (recordInUse_) *status = qzcorosREADONLY_RECORD_IN_USE;
  return S_OK;
}

HRESULT CChangeOrder::_CreateAndLoadJobObjectForJCL(IUnknown** jobObject) {
  static constexpr char kMethod[] = "CChangeOrder::_CreateAndLoadJobObjectForJCL()";
  const qzTiming timing("CChangeOrder::_CreateAndLoadJobObjectForJCL", kChangeOrderWritingSource);
  *jobObject = nullptr;
  long job = 0;
  // A failure is thrown here, not returned, so the caller has to run inside RunReported, as
  // UpdateJobContactList does.
  ThrowIfFailed(GetQZJobID(&job));
  jobcontacts::OpenStep failed = jobcontacts::OpenStep::kOpened;
  const HRESULT hr = jobcontacts::OpenJobContactList(job, nullptr, jobObject, &failed);
  if (const char* text = jobcontacts::FailureText(failed)) {
    return ReportError<IChangeOrder>(
        hr, QStringLiteral("CChangeOrder::_CreateAndLoadJobObjectForJCL - ") + QString::fromLatin1(text), kMethod);
  }
  return hr;
}

HRESULT CChangeOrder::UpdateJobContactList() {
  const qzTiming timing("CChangeOrder::UpdateJobContactList", kChangeOrderWritingSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::UpdateJobContactList()", [&] {
    CComPtr<IUnknown> job;
    ThrowIfFailed(_CreateAndLoadJobObjectForJCL(&job));
    return AddContactsToJobContactCollection(job);
  });
}

// The order's contacts and those of its change events join the job's list.
HRESULT CChangeOrder::AddContactsToJobContactCollection(IUnknown* job) {
  static constexpr char kMethod[] = "CChangeOrder::AddContactsToJobContactCollection()";
  const qzTiming timing("CChangeOrder::AddContactsToJobContactCollection", kChangeOrderWritingSource);
  CComQIPtr<vyJobContactList::IJobContactList> list(job);
  // A null object, or one without the contact list interface, ends here with a bare E_FAIL, before
  // RunReported begins.
  if (!list) return E_FAIL;
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    std::vector<CComBSTR> contactsXml;
    for (const char* name : {"ToContact", "FromContact"}) {
      // The new element's address is used at once, since the next emplace_back may move the
      // vector's elements.
      ThrowIfFailed(StoredValue<Text>(*this, name, &contactsXml.emplace_back()));
    }
    jobcontacts::AddStep failed = jobcontacts::AddStep::kAdded;
    const HRESULT added = jobcontacts::AddContactsNamedIn(list, contactsXml, &failed);
    if (const char* text = jobcontacts::FailureText(failed)) {
      return ReportError<IChangeOrder>(
          added, QStringLiteral("CChangeOrder::AddContactsToJobContactCollection - ") + QString::fromLatin1(text), kMethod);
    }
    // Catches a failure that has no text of its own and so passed the branch above.
    ThrowIfFailed(added);
    CComQIPtr<IPersistentObjectSet> members(changeEvents_.p);
    // Nothing is loaded here: without a set in hand, only the order's own two contacts are added.
    if (!members) return S_OK;
    changeevents::WalkEnd end = changeevents::WalkEnd::kDone;
    const HRESULT walked = changeevents::WalkMembers(
        members,
        [&](IPersistentObject* member) {
          CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
          if (!event)
            return ReportError<IChangeOrder>(
                E_FAIL, QStringLiteral("CChangeOrder::AddContactsToJobContactCollection - Failed to QI for request object."),
                kMethod);
          return event->AddContactsToJobContactCollection(job);
        },
        &end);
    // A member that could not be fetched never reached the lambda, so its error is reported here;
    // other results go back unchanged.
    if (end == changeevents::WalkEnd::kBadMember)
      return ReportError<IChangeOrder>(
          E_FAIL, QStringLiteral("CChangeOrder::AddContactsToJobContactCollection - Failed to get persistent object."), kMethod);
    return walked;
  });
}
