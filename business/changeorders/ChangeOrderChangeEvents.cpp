// The change events of a change order: the set of linked change events and
// the set of those taken off it, adding and removing one, and the coupling
// of the order's status, number, contract item and estimates to them.
//
// A change event's row is locked by the set that holds it (in locking mode
// 1), and a set cannot lock a row that another set of this process holds:
// so a change event always leaves one set, which lets its row go, before
// it joins the other.
#include "business/changeorders/ChangeOrder.h"

#include "business/AlterwiseConstants.h"
#include "business/IChangeEvent.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/IChangeManagementFamilySharedObject.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "core/suite/qztiming.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"

#include <functional>
#include <vector>

namespace {

using namespace changeorder;
using changeevents::MemberAs;
using changeevents::StoredValue;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kChangeOrderChangeEventsSource[] = "changeorderchangeevents";
constexpr long kNotAChangeEvent = vyMiddleLayerMessage::kMissingDataSourceInterface;  // 159
constexpr long kNoObject = vyMiddleLayerMessage::kNoResultInterface;                  // 458
// Every lock status variable here starts with this value, so a call that leaves its out argument
// alone reads as a row locked by us.
constexpr long kLockedHere = vyMiddleLayerBusiness::MSLS_LOCKED;

// Bodies passed in may use ThrowIfFailed, and so may the helpers they call. Being noexcept, this
// wrapper ends the process if an exception gets past RunReported, so no throwing work belongs
// outside the body.
template <class Body>
HRESULT Guarded(const char* method, Body&& body) noexcept {
  return RunReported<CChangeOrder, IChangeOrder>(method, std::forward<Body>(body));
}
HRESULT MissingInterface(const char* method) {
  return CChangeOrder::ReportModuleError<IChangeOrder>(E_FAIL, kFailedToQueryInterface, method);
}

using changeevents::Name;

// A manager that is null or does not answer for IObjectFactory gives E_FAIL. On success the caller
// owns the reference left in `made`, so pass the address of an empty CComPtr.
template <class I>
HRESULT Create(IUnknown* manager, const CLSID& clsid, I** made) {
  CComQIPtr<IObjectFactory> factory(manager);
  if (!factory) return E_FAIL;
  return factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(made));
}

// Each doubt counts as not saved: an object without IPersistentObject, or an IsPersisted that
// fails. AddNewChangeEvent then accepts the object, and RemoveChangeEvent drops it instead of
// keeping it for the save.
bool IsSaved(IUnknown* object) {
  CComPtr<IPersistentObject> persistent = MemberAs<IPersistentObject>(object);
  VARIANT_BOOL persisted = VARIANT_FALSE;
  return persistent && SUCCEEDED(persistent->IsPersisted(&persisted)) && persisted == VARIANT_TRUE;
}

// Every change event of `set` in set order; a member that is no change
// event (159) or an empty iterator slot (458) ends the walk with E_FAIL.
HRESULT ForEachEvent(IUnknown* set, const char* method, const std::function<HRESULT(IChangeEvent*)>& step) {
  WalkEnd end = WalkEnd::kDone;
  // The event pointer given to `step` is held for that one call. A step that wants to keep the
  // event must take a reference of its own, as UnlinkAllChangeEvents does.
  const HRESULT hr = WalkMembers(MemberAs<IPersistentObjectSet>(set), [&](IPersistentObject* member) -> HRESULT {
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
    if (!event) return CChangeOrder::ReportMiddleLayerError<IChangeOrder>(E_FAIL, kNotAChangeEvent, method);
    return step(event);
  }, &end);
  // Tested before `hr` is returned, so that an empty slot is reported under its own message number
  // whatever the walk answered.
  if (end == WalkEnd::kBadMember) return CChangeOrder::ReportMiddleLayerError<IChangeOrder>(E_FAIL, kNoObject, method);
  return hr;
}

// A collection of names in order, for a sort.
HRESULT SortOf(IUnknown* manager, std::initializer_list<const char*> names, vyComUtils::IStringCollection** sort) {
  HRESULT hr = Create(manager, vyComUtils::CLSID_StringCollection, sort);
  // The order of the names is the order of the sort keys. After a failure the remaining names are
  // passed over, and the half-filled collection stays in `*sort` for the caller's smart pointer to
  // release.
  for (const char* name : names) {
    long index = 0;
    if (SUCCEEDED(hr)) hr = (*sort)->Add(Name(name), &index);
  }
  return hr;
}

// The change events whose ChangeOrderID is `id`.
HRESULT ChangeEventFilter(IUnknown* manager, LONG id, vyMiddleLayer::IFilterItemCollection** filter) {
  CComPtr<vyMiddleLayer::IFilterItem> byOrder;
  // Each step runs only while `hr` is good, so the first failure is the one returned. The
  // condition joins the filter last, once its name, operation and value are all set.
  HRESULT hr = Create(manager, vyMiddleLayer::CLSID_FilterItemCollection, filter);
  if (SUCCEEDED(hr)) hr = Create(manager, vyMiddleLayer::CLSID_FilterItem, &byOrder);
  if (SUCCEEDED(hr)) hr = byOrder->put_PropertyName(Name("ChangeOrderID"));
  if (SUCCEEDED(hr)) hr = byOrder->put_Operation(kFilterEquals);
  if (SUCCEEDED(hr)) hr = byOrder->put_Value(CComVariant(id));
  long index = 0;
  if (SUCCEEDED(hr)) hr = (*filter)->Add(byOrder, &index);
  return hr;
}

// One pair object serves all the entries of PairsOf, so it is reset first; otherwise a key or
// value of the entry before could still be in it.
HRESULT AddPair(vyComUtils::IPairCollection* pairs, vyComUtils::IPair* pair, const char* key, const VARIANT& value) {
  HRESULT hr = pair->Reset();
  if (SUCCEEDED(hr)) hr = pair->put_Key(Name(key));
  if (SUCCEEDED(hr)) hr = pair->put_Value(value);
  long index = 0;
  if (SUCCEEDED(hr)) hr = pairs->Add(pair, &index);
  return hr;
}

// A new pair collection holding `entries` in order.
HRESULT PairsOf(IUnknown* manager, const std::vector<std::pair<const char*, CComVariant>>& entries,
                vyComUtils::IPairCollection** pairs) {
  CComPtr<vyComUtils::IPair> pair;
  HRESULT hr = Create(manager, vyComUtils::CLSID_PairCollection, pairs);
  if (SUCCEEDED(hr)) hr = Create(manager, vyComUtils::CLSID_Pair, &pair);
  for (const auto& [key, value] : entries) {
    if (SUCCEEDED(hr)) hr = AddPair(*pairs, pair, key, value);
  }
  return hr;
}

// The variant is filled in by hand and takes its own reference, because its destructor releases
// what it holds. The caller keeps its reference as well. `pairs` must not be null.
CComVariant DispatchOf(vyComUtils::IPairCollection* pairs) {
  CComVariant value;
  value.vt = VT_DISPATCH;
  value.pdispVal = pairs;
  pairs->AddRef();
  return value;
}

HRESULT AddText(vyComUtils::IStringCollection* texts, BSTR text) {
  long index = 0;
  return texts->Add(text, &index);
}

// The change event of that id in the removed set, or none.
HRESULT FindRemovedChangeEvent(IChangeEventMemoryContainer* removed, long changeEventId, IPersistentObject** found) {
  // Errors are reported under the name of the public method that runs this search, not under the
  // helper's own.
  static constexpr char kMethod[] = "CChangeOrder::AddChangeEvent()";
  WalkEnd end = WalkEnd::kDone;
  const HRESULT hr = WalkMembers(MemberAs<IPersistentObjectSet>(removed), [&](IPersistentObject* member) -> HRESULT {
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(member);
    if (!event) return CChangeOrder::ReportMiddleLayerError<IChangeOrder>(E_FAIL, kNotAChangeEvent, kMethod);
    LONG id = 0;
    ThrowIfFailed(event->get_ID(&id));
    if (id != changeEventId) return S_OK;
    // The caller receives a reference of its own, which keeps the event alive once the removed set
    // lets it go. Without a match `*found` is not written, so it must be null on entry:
    // AddChangeEvent reads null as not found. S_FALSE marks the match and is still a success code.
    member->AddRef();
    *found = member;
    return S_FALSE;
  }, &end);
  if (end == WalkEnd::kBadMember) return CChangeOrder::ReportMiddleLayerError<IChangeOrder>(E_FAIL, kNoObject, kMethod);
  return hr;
}

// Steps after the event joined the linked set: its commitment change-order
// details must be locked too, or it cannot follow the order.
HRESULT LinkAddedChangeEvent(CChangeOrder& order, IPersistentObject* object, long lockStatus, AddChangeEventStatusEnum* status,
                             vyComUtils::IStringCollection* lockedDetails) {
  static constexpr char kMethod[] = "CChangeOrder::AddChangeEvent()";
  CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(object);
  if (!event) return MissingInterface(kMethod);
  QZChangeManagementObjectReadOnlyStatusEnum writable = qzcorosREADONLY_OTHER;
  // Writes are enabled before the steps below, since linking may set the event's contract and the
  // prefill changes more of it. The status returned in `writable` is not looked at.
  ThrowIfFailed(event->EnableObjectForWrites(VARIANT_FALSE, &writable));
  VARIANT_BOOL detailsLocked = VARIANT_FALSE;
  // The details are locked before the linking test but judged after it, so a refusal by the test
  // takes precedence. An event of another contract with a detail locked elsewhere gives
  // aceINVALID_CONTRACT, not aceLOCK_FAILED.
  ThrowIfFailed(event->LockAllLinkedCCODs(&detailsLocked, lockedDetails));
  ThrowIfFailed(order._AddChangeEvent(event, status, lockStatus));
  // On a refusal _AddChangeEvent has already taken the event out of the linked set, so nothing is
  // left to undo here.
  if (*status != aceOK) return S_OK;
  if (detailsLocked != VARIANT_TRUE) {
    // Not linked: the answer says that something is locked elsewhere, and
    // the collection names what.
    CComPtr<IChangeEventMemoryContainer> linked;
    // The linking test passed, so the event is still in the linked set and has to be taken out
    // here.
    ThrowIfFailed(order.GetChangeEventSet(&linked));
    ThrowIfFailed(MemberAs<ISupportMemorySet>(linked)->RemoveFromSet(object));
    *status = aceLOCK_FAILED;
    return S_OK;
  }
  // Reached only by an event that stays linked. The total comes after the prefill, so that it is
  // summed from the event as the prefill left it.
  ThrowIfFailed(order.PrefillChangeEvent(event));
  return order.UpdateTotal();
}

// The linking test in its order: another order's event, the contract (an
// event without one takes the order's), the row lock, the order's state.
AddChangeEventStatusEnum LinkingStatus(CChangeOrder& order, IChangeEvent* event, long lockStatus) {
  LONG orderId = 0;
  LONG eventOrder = 0;
  ThrowIfFailed(StoredValue<Long>(order, "ID", &orderId));
  ThrowIfFailed(event->get_ChangeOrderID(&eventOrder));
  // An id of 0 means no order. For order 12, an event that holds 0 or 12 goes on to the next test,
  // while one that holds 15 is refused.
  if (eventOrder != 0 && eventOrder != orderId) return aceALREADY_LINKED;
  CComBSTR contract;
  CComBSTR eventContract;
  ThrowIfFailed(StoredValue<Text>(order, "ContractID", &contract));
  ThrowIfFailed(event->get_Contract(&eventContract));
  // The result of the put is ignored on purpose: the contract is read back, and the comparison
  // below judges what the event really holds. If the event did not take the order's contract, it
  // still reads as empty and fails against a contract that is not empty.
  if (eventContract.Length() == 0) {
    (void)event->put_Contract(contract);
    // Even a string of length 0 can be an allocated BSTR. It is freed first, because the getter
    // writes over the pointer without releasing it.
    eventContract.Empty();
    ThrowIfFailed(event->get_Contract(&eventContract));
  }
  // VarBstrCmp treats a null BSTR and an empty one as equal, so an order without a contract
  // matches an event without one. With flags of 0 the comparison does not ignore case.
  if (VarBstrCmp(contract, eventContract, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ) return aceINVALID_CONTRACT;
  // The lock is judged after owner and contract, so the user hears of a lasting obstacle before a
  // passing one.
  if (lockStatus != kLockedHere) return aceLOCK_FAILED;
  VARIANT_BOOL can = VARIANT_FALSE;
  ThrowIfFailed(order.CanAddExistingChangeEvents(&can));
  // This one status covers each reason the order itself may have: no job, denied, voided, or no
  // contract where the billing method calls for one.
  return can == VARIANT_TRUE ? aceOK : aceINCOMPLETE_CO;
}

// The caller must have taken the object out of the linked set already. The removed set is created
// here if this is the first event to leave. A missing interface is reported under
// RemoveChangeEvent, also when the call comes from UnlinkAllChangeEvents.
HRESULT MoveToRemovedSet(CChangeOrder& order, IPersistentObject* object) {
  static constexpr char kMethod[] = "CChangeOrder::RemoveChangeEvent()";
  CComPtr<IChangeEventMemoryContainer> removed;
  ThrowIfFailed(order.GetRemovedChangeEventSet(&removed));
  CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(removed);
  if (!memorySet) return MissingInterface(kMethod);
  long lockStatus = kLockedHere;
  return memorySet->AddObjectToSet(object, &lockStatus);
}

// The change-event status that the order's present values give.
HRESULT CurrentCEStatus(CChangeOrder& order, EnumCEStatusType* ceStatus) {
  QZChangeOrderStatusEnum status = qzcosNOT_ISSUED;
  VARIANT_BOOL release = VARIANT_FALSE;
  VARIANT_BOOL posted = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<OrderStatus>(order, "Status", &status));
  ThrowIfFailed(StoredValue<Flag>(order, "ReleaseToAccounting", &release));
  ThrowIfFailed(StoredValue<Flag>(order, "PostApproved", &posted));
  return order.GetCEStatus(ceStatus, status, release, posted);
}

// A voided order keeps no change events: every one is unlinked and moved to
// the removed set, whose save writes it unlinked.  Each leaves the linked
// set (which lets its row go) before the removed set takes it; a change
// event not saved yet moves too, so that what the user entered is saved
// rather than dropped.
HRESULT UnlinkAllChangeEvents(CChangeOrder& order, IChangeEventMemoryContainer* linked) {
  static constexpr char kMethod[] = "CChangeOrder::UpdateAllChangeEventsStatus()";
  CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(linked);
  if (!memorySet) return MissingInterface(kMethod);
  // The events are unlinked while they are still members, since this call works on the linked set
  // as a whole; after the moves below it would find none of them.
  ThrowIfFailed(linked->RemoveAllChangeEventsFromChangeOrder());
  // Members are gathered first and moved afterwards, because taking them out during the walk would
  // change the set being walked. The smart pointers also keep each event alive in the moment when
  // neither set holds it.
  std::vector<CComPtr<IPersistentObject>> members;
  ThrowIfFailed(ForEachEvent(linked, kMethod, [&](IChangeEvent* event) {
    members.emplace_back(MemberAs<IPersistentObject>(event));
    return S_OK;
  }));
  for (const CComPtr<IPersistentObject>& member : members) {
    ThrowIfFailed(memorySet->RemoveFromSet(member));
    ThrowIfFailed(MoveToRemovedSet(order, member));
  }
  ThrowIfFailed(memorySet->ClearSet());
  // With the linked set emptied, the sum has no terms and the order's total becomes 0.
  return order.UpdateTotal();
}

bool IsComplete(IChangeEvent* event) {
  // The reason for a failed test is dropped; callers here need only the yes or no. A call that
  // fails is thrown rather than read as incomplete, so use this inside a Guarded body.
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL complete = VARIANT_FALSE;
  ThrowIfFailed(event->IsChangeEventComplete(&failure, &complete));
  return complete == VARIANT_TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// The two sets.

HRESULT CChangeOrder::GetChangeEventSet(IChangeEventMemoryContainer** set) {
  static constexpr char kMethod[] = "CChangeOrder::GetChangeEventSet()";
  const qzTiming timing("CChangeOrder::GetChangeEventSet", kChangeOrderChangeEventsSource);
  if (!set) return E_POINTER;
  *set = nullptr;
  // Only a call that finds no set loads one. Calls made from within the load find the member
  // already filled and get the set as far as it is built, which keeps the load from starting
  // itself again.
  if (!changeEvents_) {
    const HRESULT hr = Guarded(kMethod, [&] { return LoadChangeEventSet(); });
    // The set is emptied before it is released, since others may still hold a reference to it. The
    // result of that clearing is ignored, so that the caller gets the error of the load itself.
    if (FAILED(hr)) {
      // A set that did not load is not kept: the next call loads it again.
      if (CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(changeEvents_)) (void)memorySet->ClearSet();
      changeEvents_.Release();
      return hr;
    }
  }
  *set = changeEvents_;
  (*set)->AddRef();
  return S_OK;
}

// The set is held from the start of its load, since what the load runs
// (the read-only states, the total) asks for it.
HRESULT CChangeOrder::LoadChangeEventSet() {
  static constexpr char kMethod[] = "CChangeOrder::GetChangeEventSet()";
  CComPtr<IChangeEventMemoryContainer> made;
  ThrowIfFailed(Create(GetFactoryManager(), CLSID_ChangeEventMemoryContainer, &made));
  // Made once and then kept, also when a failed load drops the set: the next set is given the same
  // shared object.
  if (!familySharedObject_) {
    ThrowIfFailed(Create(GetFactoryManager(), CLSID_ChangeManagementFamilySharedObject, &familySharedObject_));
  }
  ThrowIfFailed(made->SetSharedObject(familySharedObject_));
  CComPtr<vyComUtils::IStringCollection> sort;
  // Sorted by job, then by number, then by id, so that events equal in the first two still have a
  // fixed order. The same collection serves the load and, further down, the set's own sorting.
  ThrowIfFailed(SortOf(GetFactoryManager(), {"QZJobID", "NumberSortAs", "ID"}, &sort));
  LONG id = 0;
  ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  ThrowIfFailed(ChangeEventFilter(GetFactoryManager(), id, &filter));
  CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(made);
  CComPtr<IPersistentObjectSet> objects = MemberAs<IPersistentObjectSet>(made);
  // Both interfaces are checked before the member is assigned, so a set that lacks one of them is
  // never held.
  if (!memorySet || !objects) return MissingInterface(kMethod);
  changeEvents_ = made;
  // With this access mask the set is handed out empty: no rows are read or locked, and the total
  // is not recomputed. As the member is now filled, later calls return that same empty set.
  if (GetAccessMask() == qzcoocLimitedCOForLists) return S_OK;
  const bool readOnly = GetReadOnly();
  ThrowIfFailed(objects->put_ReadOnly(readOnly ? VARIANT_TRUE : VARIANT_FALSE));
  long lockStatus = kLockedHere;
  // Mode 1 locks the rows as they are read and mode 0 does not, so an order opened read-only takes
  // no locks on its change events.
  ThrowIfFailed(memorySet->LoadSet(readOnly ? 0 : 1, filter, sort, &lockStatus));
  if (!readOnly) {
    VARIANT_BOOL childrenLocked = VARIANT_FALSE;
    // The two answers run in opposite senses: kLockedHere is the good case for `lockStatus`, while
    // VARIANT_TRUE is the bad one for `childrenLocked`. The second question is skipped if the rows
    // themselves could not be locked, because the outcome is then settled.
    if (lockStatus == kLockedHere) ThrowIfFailed(made->AreChangeEventsLocked(&childrenLocked));
    if (lockStatus != kLockedHere || childrenLocked == VARIANT_TRUE) {
      // A row in use elsewhere does not fail the load. The whole order turns read-only instead,
      // recordInUse_ remembers why, and the events can still be viewed.
      ThrowIfFailed(_SetObjectandPropertiesReadOnly());
      recordInUse_ = true;
    }
  }
  if (CComPtr<vyMiddleLayer::ISupportSorting> sorting = MemberAs<vyMiddleLayer::ISupportSorting>(made)) {
    ThrowIfFailed(sorting->put_Sort(sort));
  }
  ThrowIfFailed(made->MakeObjectsWriteable());
  DATE estimateDate = 0.0;
  // A date of 0.0 stands for no date. A getter that fails is treated the same way, so it does not
  // stop the load, and an order not saved yet proposes nothing.
  if (GetPersisted() && SUCCEEDED(get_EstimateTransactionDate(&estimateDate)) && estimateDate != 0.0) {
    ThrowIfFailed(made->ProposeEstimateSendDate(estimateDate));
  }
  // UpdateTotal asks GetChangeEventSet for the set, which works at this point only because the
  // member was assigned before the load.
  return UpdateTotal();
}

HRESULT CChangeOrder::GetRemovedChangeEventSet(IChangeEventMemoryContainer** set) {
  static constexpr char kMethod[] = "CChangeOrder::GetRemovedChangeEventSet()";
  const qzTiming timing("CChangeOrder::GetRemovedChangeEventSet", kChangeOrderChangeEventsSource);
  if (!set) return E_POINTER;
  *set = nullptr;
  return Guarded(kMethod, [&] {
    // This set starts empty and reads no rows by a filter; its members are the events moved into
    // it from the linked set. Its read-only state and locking mode are fixed at creation, from the
    // order's state at that moment.
    if (!removedChangeEvents_) {
      CComPtr<IChangeEventMemoryContainer> made;
      ThrowIfFailed(Create(GetFactoryManager(), CLSID_ChangeEventMemoryContainer, &made));
      CComPtr<IPersistentObjectSet> objects = MemberAs<IPersistentObjectSet>(made);
      CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(made);
      if (!objects || !memorySet) return MissingInterface(kMethod);
      const bool readOnly = GetReadOnly();
      ThrowIfFailed(objects->put_ReadOnly(readOnly ? VARIANT_TRUE : VARIANT_FALSE));
      ThrowIfFailed(memorySet->Initialize(readOnly ? 0 : 1));
      ThrowIfFailed(made->MakeObjectsWriteable());
      // Assigned last, unlike the linked set: if a step above fails, no half-prepared set is kept
      // and the next call starts afresh.
      removedChangeEvents_ = made;
    }
    *set = removedChangeEvents_;
    (*set)->AddRef();
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Adding and removing a change event.

namespace {

// An object that is no change event, or whose order id cannot be read, counts as belonging to
// none.
bool BelongsToAChangeOrder(IUnknown* object) {
  CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(object);
  LONG changeOrder = 0;
  return event && SUCCEEDED(event->get_ChangeOrderID(&changeOrder)) && changeOrder != 0;
}

}  // namespace

// S_OK alone does not mean that the event was linked: a refusal also returns S_OK, with the reason
// in `*status`. An event taken off this order earlier comes back from the removed set; any other
// is read by its id. Both then go through LinkAddedChangeEvent, and a refused event ends up back
// where it came from, either in the removed set or in no set.
HRESULT CChangeOrder::AddChangeEvent(LONG changeEventId, AddChangeEventStatusEnum* status,
                                     vyComUtils::IStringCollection* lockedDetails) {
  static constexpr char kMethod[] = "CChangeOrder::AddChangeEvent()";
  const qzTiming timing("CChangeOrder::AddChangeEvent", kChangeOrderChangeEventsSource);
  if (changeEventId == 0 || !status || !lockedDetails) return E_INVALIDARG;
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> linked;
    CComPtr<IChangeEventMemoryContainer> removed;
    ThrowIfFailed(GetChangeEventSet(&linked));
    ThrowIfFailed(GetRemovedChangeEventSet(&removed));
    CComPtr<ISupportMemorySet> linkedSet = MemberAs<ISupportMemorySet>(linked);
    CComPtr<ISupportMemorySet> removedSet = MemberAs<ISupportMemorySet>(removed);
    // The walk through the removed set needs its IPersistentObjectSet, so that interface is
    // checked here too, before either set is changed.
    if (!linkedSet || !removedSet || !MemberAs<IPersistentObjectSet>(removed)) return MissingInterface(kMethod);
    CComPtr<IPersistentObject> object;
    ThrowIfFailed(FindRemovedChangeEvent(removed, changeEventId, &object));
    // Noted now because the other branch fills `object` as well, after which the pointer no longer
    // tells where the event came from.
    const bool fromRemoved = object != nullptr;
    long lockStatus = kLockedHere;
    if (fromRemoved) {
      // Taken back without reading the data source; the removed set lets
      // its row go first, and takes it again unless the event stays linked.
      ThrowIfFailed(removedSet->RemoveFromSet(object));
      ThrowIfFailed(linkedSet->AddObjectToSet(object, &lockStatus));
    } else {
      CComPtr<vyComUtils::IPairCollection> key;
      // The key asks for an event of that id with no order. For id 57 it holds ChangeOrderID 0 and
      // ID 57.
      ThrowIfFailed(PairsOf(GetFactoryManager(), {{"ChangeOrderID", CComVariant(0L)}, {"ID", CComVariant(changeEventId)}}, &key));
      ThrowIfFailed(linkedSet->AddToSet(DispatchOf(key), &lockStatus, &object));
      // The row is found by its id alone: one that belongs to a change order
      // does not pass the filter, and is let go again as not found.
      if (BelongsToAChangeOrder(object)) {
        // `object` holds its own reference, so the event outlives its removal. `*status` is not
        // written on this path; the returned code is the whole answer.
        ThrowIfFailed(linkedSet->RemoveFromSet(object));
        return kObjectRowNotFound;
      }
    }
    const HRESULT hr = LinkAddedChangeEvent(*this, object, lockStatus, status, lockedDetails);
    const bool stays = SUCCEEDED(hr) && *status == aceOK;
    // A refused event is already out of the linked set: _AddChangeEvent takes it out for its own
    // refusals, LinkAddedChangeEvent for a locked detail. The removed set can therefore lock the
    // row again, and the order's save still finds the event there.
    if (fromRemoved && !stays) {
      long relocked = kLockedHere;
      ThrowIfFailed(removedSet->AddObjectToSet(object, &relocked));
    }
    return hr;
  });
}


// Expects the event to be in the linked set already and decides whether it may stay. A refusal is
// given in `*status` with S_OK, and the event is then no longer a member. `lockStatus` is what the
// set answered when the event joined.
HRESULT CChangeOrder::_AddChangeEvent(IUnknown* object, AddChangeEventStatusEnum* status, long lockStatus) {
  static constexpr char kMethod[] = "CChangeOrder::_AddChangeEvent()";
  const qzTiming timing("CChangeOrder::_AddChangeEvent", kChangeOrderChangeEventsSource);
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(linked);
    CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(object);
    if (!memorySet || !event) return MissingInterface(kMethod);
    *status = LinkingStatus(*this, event, lockStatus);
    // Taking the event out lets its row go, so a refused event does not stay locked by this order.
    if (*status != aceOK) ThrowIfFailed(memorySet->RemoveFromSet(MemberAs<IPersistentObject>(object)));
    return S_OK;
  });
}

HRESULT CChangeOrder::AddNewChangeEvent(IPersistentObject* changeEvent, AddChangeEventStatusEnum* status) {
  static constexpr char kMethod[] = "CChangeOrder::AddNewChangeEvent()";
  const qzTiming timing("CChangeOrder::AddNewChangeEvent", kChangeOrderChangeEventsSource);
  // Events already saved are turned away here; those are added by id through AddChangeEvent, which
  // looks in the removed set first.
  if (!changeEvent || !status || IsSaved(changeEvent)) return E_INVALIDARG;
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    CComPtr<ISupportMemorySet> memorySet = MemberAs<ISupportMemorySet>(linked);
    if (!memorySet) return MissingInterface(kMethod);
    long lockStatus = kLockedHere;
    ThrowIfFailed(memorySet->AddObjectToSet(changeEvent, &lockStatus));
    // The same linking test as for a saved event. This path calls neither PrefillChangeEvent nor
    // UpdateTotal itself.
    return _AddChangeEvent(changeEvent, status, lockStatus);
  });
}

// A saved change event goes to the removed set, so that the order's save
// writes it unlinked; one never saved is simply dropped.
HRESULT CChangeOrder::RemoveChangeEvent(LONG changeEventId, IPersistentObject** removedEvent) {
  static constexpr char kMethod[] = "CChangeOrder::RemoveChangeEvent()";
  const qzTiming timing("CChangeOrder::RemoveChangeEvent", kChangeOrderChangeEventsSource);
  if (!removedEvent) return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *removedEvent = nullptr;
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    CComPtr<IPersistentObject> object;
    // The event leaves the linked set here and `object` keeps it alive. It may come back null, in
    // which case only the total is recomputed and the caller gets S_OK with a null event.
    ThrowIfFailed(linked->RemoveChangeEventFromSet(changeEventId, &object));
    if (object && IsSaved(object)) {
      CComPtr<IChangeEvent> event = MemberAs<IChangeEvent>(object);
      if (!event) return ReportMiddleLayerError<IChangeOrder>(E_FAIL, kNotAChangeEvent, kMethod);
      // Unlinked before it joins the removed set, so that the set holds the event in the state the
      // save is to write.
      ThrowIfFailed(event->RemoveFromChangeOrder());
      ThrowIfFailed(MoveToRemovedSet(*this, object));
    }
    // The out pointer is filled only after this has succeeded, so on a failure the caller sees
    // null and has no reference to release.
    ThrowIfFailed(UpdateTotal());
    *removedEvent = object.Detach();
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// What flows down from the order.

HRESULT CChangeOrder::GetCEStatus(EnumCEStatusType* ceStatus, QZChangeOrderStatusEnum status,
                                  VARIANT_BOOL releaseToAccounting, VARIANT_BOOL postApproved) {
  // The values come in as arguments, so a caller can ask about a combination the order does not
  // hold. The two flags matter for an approved order alone: a pending one gives the same answer
  // whatever they are.
  const qzTiming timing("CChangeOrder::GetCEStatus", kChangeOrderChangeEventsSource);
  if (!ceStatus) return E_POINTER;
  switch (status) {
    case qzcosNOT_ISSUED: *ceStatus = CES_NOT_ISSUED; break;
    case qzcosPENDING1: *ceStatus = CES_PENDING_1; break;
    case qzcosPENDING2: *ceStatus = CES_PENDING_2; break;
    case qzcosPENDING3: *ceStatus = CES_PENDING_3; break;
    case qzcosAPPROVED:
      // Release is tested first and outranks posting: not released but posted gives
      // CES_APPROVED_NOT_RELEASED, while released and posted gives CES_APPROVED_POSTED.
      // VARIANT_TRUE is -1, so a flag of 1 counts as not set.
      if (releaseToAccounting != VARIANT_TRUE) {
        *ceStatus = CES_APPROVED_NOT_RELEASED;
      } else {
        *ceStatus = postApproved == VARIANT_TRUE ? CES_APPROVED_POSTED : CES_APPROVED_RELEASED;
      }
      break;
    case qzcosDENIED: *ceStatus = CES_DENIED; break;
    case qzcosVOIDED: *ceStatus = CES_VOIDED; break;
    default: *ceStatus = CES_UNKNOWN; break;
  }
  return S_OK;
}

HRESULT CChangeOrder::UpdateAllChangeEventsStatus() {
  static constexpr char kMethod[] = "CChangeOrder::UpdateAllChangeEventsStatus()";
  const qzTiming timing("CChangeOrder::UpdateAllChangeEventsStatus", kChangeOrderChangeEventsSource);
  return Guarded(kMethod, [&] {
    QZChangeOrderStatusEnum status = qzcosNOT_ISSUED;
    ThrowIfFailed(StoredValue<OrderStatus>(*this, "Status", &status));
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    // Returns before the steps below, which would otherwise write this order's id and status to
    // events that no longer belong to it.
    if (status == qzcosVOIDED) return UnlinkAllChangeEvents(*this, linked);
    EnumCEStatusType ceStatus = CES_UNKNOWN;
    LONG id = 0;
    ThrowIfFailed(CurrentCEStatus(*this, &ceStatus));
    ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
    // Id and status go down together. An approved order 12 that is released but not posted gives
    // its events 12 and CES_APPROVED_RELEASED, and then its date as their approval date.
    ThrowIfFailed(linked->DownfillChangeEventsStatusFromChangeOrder(ceStatus, id));
    if (status != qzcosAPPROVED) return S_OK;
    DATE date = 0.0;
    ThrowIfFailed(StoredValue<Date>(*this, "Date", &date));
    return linked->PrefillChangeEventsApprovedDate(date);
  });
}

HRESULT CChangeOrder::UpdateAllChangeEventsChangeOrderNumber() {
  static constexpr char kMethod[] = "CChangeOrder::UpdateAllChangeEventsChangeOrderNumber()";
  const qzTiming timing("CChangeOrder::UpdateAllChangeEventsChangeOrderNumber", kChangeOrderChangeEventsSource);
  return Guarded(kMethod, [&] {
    CComBSTR number;
    ThrowIfFailed(StoredValue<Text>(*this, "Number", &number));
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    return linked->ChangeAllChangeEventsChangeOrderNumber(number);
  });
}

HRESULT CChangeOrder::put_ContractItem(BSTR item) {
  static constexpr char kMethod[] = "CChangeOrder::put_ContractItem()";
  const qzTiming timing("CChangeOrder::put_ContractItem", kChangeOrderChangeEventsSource);
  return Guarded(kMethod, [&] {
    // The order's own value comes first: if it is refused, neither the read-only state nor the
    // change events are touched.
    ThrowIfFailed(changeevents::PlainPut<Text>(*this, "ContractItem", item));
    VARIANT_BOOL persisted = GetPersisted() ? VARIANT_TRUE : VARIANT_FALSE;
    ThrowIfFailed(SetContractItemReadOnlyStatus(&persisted));
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    return linked->PrefillAllChangeEventsContractItem(item, VARIANT_TRUE);
  });
}

HRESULT CChangeOrder::SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) {
  static constexpr char kMethod[] = "CChangeOrder::SetTransactionManagers()";
  const qzTiming timing("CChangeOrder::SetTransactionManagers", kChangeOrderChangeEventsSource);
  if (!jobCost) return E_INVALIDARG;
  return Guarded(kMethod, [&] {
    // Contracts may be null only where the order says that none are available. `available` starts
    // as true, so an answer left unwritten refuses the call.
    if (!contracts) {
      VARIANT_BOOL available = VARIANT_TRUE;
      ThrowIfFailed(IsContractAvailable(&available));
      if (available != VARIANT_FALSE) return E_INVALIDARG;
    }
    // Only a linked set already held receives the managers; the call does not load one for this
    // purpose. The removed set is created if need be, which involves no LoadSet.
    if (changeEvents_) ThrowIfFailed(changeEvents_->SetTransactionManagers(jobCost, contracts));
    CComPtr<IChangeEventMemoryContainer> removed;
    ThrowIfFailed(GetRemovedChangeEventSet(&removed));
    return removed->SetTransactionManagers(jobCost, contracts);
  });
}

// ---------------------------------------------------------------------------
// Questions about the change events.

HRESULT CChangeOrder::UpdateTotal() {
  static constexpr char kMethod[] = "CChangeOrder::UpdateTotal()";
  const qzTiming timing("CChangeOrder::UpdateTotal", kChangeOrderChangeEventsSource);
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> linked;
    ThrowIfFailed(GetChangeEventSet(&linked));
    // Only linked events count; those in the removed set do not. Prices of 100, 250.5 and -50 give
    // 300.5, and an empty set gives 0.
    double total = 0.0;
    ThrowIfFailed(ForEachEvent(linked, kMethod, [&](IChangeEvent* event) {
      double price = 0.0;
      ThrowIfFailed(event->get_TotalPrice(&price));
      total += price;
      return S_OK;
    }));
    // The total is written straight to its typed property. The cast gives null if the property is
    // absent or is not an Amount, and the method then fails before anything is stored or
    // announced.
    auto* property = dynamic_cast<CDomainProperty<Amount>*>(GetDomainProperty(Name("TotalPrice")));
    if (!property) return E_UNEXPECTED;
    ThrowIfFailed(property->PutTypedValue(total, true));
    // Fired after the value is stored, so that a listener that reads the property back finds the
    // new total.
    FirePropertyUpdateEvent(Name("TotalPrice"), VARIANT_TRUE, CComVariant(total));
    return S_OK;
  });
}

HRESULT CChangeOrder::CanAddExistingChangeEvents(VARIANT_BOOL* can) {
  static constexpr char kMethod[] = "CChangeOrder::CanAddExistingChangeEvents()";
  const qzTiming timing("CChangeOrder::CanAddExistingChangeEvents", kChangeOrderChangeEventsSource);
  if (!can) return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *can = VARIANT_FALSE;
  return Guarded(kMethod, [&] {
    LONG job = 0;
    QZChangeOrderStatusEnum status = qzcosNOT_ISSUED;
    ThrowIfFailed(StoredValue<Long>(*this, "QZJobID", &job));
    ThrowIfFailed(StoredValue<OrderStatus>(*this, "Status", &status));
    // A refusal is an ordinary answer: S_OK with `*can` still false from above.
    if (job == 0 || status == qzcosDENIED || status == qzcosVOIDED) return S_OK;
    long billing = 0;
    ThrowIfFailed(GetJobBillingMethod(&billing));
    // Only under contract billing must the order name a contract. Under another method a job and
    // an open status are enough.
    if (billing != kContractsBillingMethod) {
      *can = VARIANT_TRUE;
      return S_OK;
    }
    CComBSTR contract;
    ThrowIfFailed(StoredValue<Text>(*this, "ContractID", &contract));
    *can = contract.Length() != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CChangeOrder::CanAddNewChangeEvents(VARIANT_BOOL* can) {
  static constexpr char kMethod[] = "CChangeOrder::CanAddNewChangeEvents()";
  const qzTiming timing("CChangeOrder::CanAddNewChangeEvents", kChangeOrderChangeEventsSource);
  if (!can) return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *can = VARIANT_FALSE;
  return Guarded(kMethod, [&] {
    VARIANT_BOOL allowed = VARIANT_FALSE;
    ThrowIfFailed(PermissionForChangeRequest(&allowed));
    // Permission comes on top of the conditions for existing events. Without it the order's state
    // is not examined and `*can` keeps its false.
    return allowed == VARIANT_TRUE ? CanAddExistingChangeEvents(can) : S_OK;
  });
}

HRESULT CChangeOrder::CanEditChangeEvents(VARIANT_BOOL* can) {
  static constexpr char kMethod[] = "CChangeOrder::CanEditChangeEvents()";
  const qzTiming timing("CChangeOrder::CanEditChangeEvents", kChangeOrderChangeEventsSource);
  if (!can) return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *can = VARIANT_FALSE;
  return Guarded(kMethod, [&] { return PermissionForChangeRequest(can); });
}

// Each flag says that at least one event is in that state, so several can be true together. Events
// that are not issued, approved and approved give linked, notSent and approved, but not pending.
// An event with some other status sets `linked` alone, and an order without events leaves all four
// false.
HRESULT CChangeOrder::ChangeEventsEstimateStatusRange(VARIANT_BOOL* linked, VARIANT_BOOL* notSent, VARIANT_BOOL* pending,
                                                      VARIANT_BOOL* approved) {
  static constexpr char kMethod[] = "CChangeOrder::ChangeEventsEstimateStatusRange()";
  const qzTiming timing("CChangeOrder::ChangeEventsEstimateStatusRange", kChangeOrderChangeEventsSource);
  if (!linked || !notSent || !pending || !approved) {
    return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  }
  *linked = *notSent = *pending = *approved = VARIANT_FALSE;
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    return ForEachEvent(set, kMethod, [&](IChangeEvent* event) {
      *linked = VARIANT_TRUE;
      EnumCEEstimateStatusType status = CEES_UNKNOWN;
      ThrowIfFailed(event->get_ActualEstimateStatus(&status));
      if (status == CEES_NOT_ISSUED) *notSent = VARIANT_TRUE;
      if (status == CEES_PENDING) *pending = VARIANT_TRUE;
      if (status == CEES_APPROVED) *approved = VARIANT_TRUE;
      return S_OK;
    });
  });
}

HRESULT CChangeOrder::SetChangeEventEstimates(EnumCEEstimateStatusType status, DATE sentDate) {
  static constexpr char kMethod[] = "CChangeOrder::SetChangeEventEstimates()";
  const qzTiming timing("CChangeOrder::SetChangeEventEstimates", kChangeOrderChangeEventsSource);
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    return ForEachEvent(set, kMethod, [&](IChangeEvent* event) {
      VARIANT_BOOL missing = VARIANT_FALSE;
      VARIANT_BOOL canPrefill = VARIANT_FALSE;
      ThrowIfFailed(event->AreAllDetailEstimatesMissing(&missing));
      // The prefill is meant for events with no detail estimate at all; one that has some keeps
      // them untouched. Whether a prefill is possible is asked only in that case.
      if (missing == VARIANT_TRUE) ThrowIfFailed(event->CanAutoPrefillChangeEvent(&canPrefill));
      if (missing == VARIANT_TRUE && canPrefill == VARIANT_TRUE) ThrowIfFailed(event->PrefillEstimate());
      // Tested after the prefill, which may have supplied what the event lacked. An incomplete
      // event is passed over without an error; GetIncompleteChangeEvents is the way to list such
      // events.
      if (!IsComplete(event)) return S_OK;
      // Set inside the walk so that the order takes the date only if at least one event is
      // complete. Further complete events just set the same date again.
      ThrowIfFailed(put_EstimateTransactionDate(sentDate));
      // Built by hand because VARIANT_BOOL is a short: the CComVariant constructor would make it a
      // VT_I2 number and not a VT_BOOL.
      CComVariant persist;
      persist.vt = VT_BOOL;
      persist.boolVal = VARIANT_TRUE;
      ThrowIfFailed(event->ProposeEstimateSendDate(sentDate, persist));
      return event->ProposeEstimateStatus(status);
    });
  });
}

HRESULT CChangeOrder::GetIncompleteChangeEvents(vyComUtils::IStringCollection* incomplete, VARIANT_BOOL* anyValid) {
  static constexpr char kMethod[] = "CChangeOrder::GetIncompleteChangeEvents()";
  const qzTiming timing("CChangeOrder::GetIncompleteChangeEvents", kChangeOrderChangeEventsSource);
  if (!incomplete || !anyValid) return E_INVALIDARG;
  *anyValid = VARIANT_FALSE;
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    return ForEachEvent(set, kMethod, [&](IChangeEvent* event) {
      // `*anyValid` and the list are independent. With one complete event and two incomplete ones
      // the flag is true and two numbers are added. Numbers are appended, so whatever the
      // collection already held stays in it.
      if (IsComplete(event)) {
        *anyValid = VARIANT_TRUE;
        return S_OK;
      }
      CComBSTR number;
      ThrowIfFailed(event->get_Number(&number));
      return AddText(incomplete, number);
    });
  });
}

HRESULT CChangeOrder::GetUnsentEstimates(vyComUtils::IStringCollection* unsent) {
  static constexpr char kMethod[] = "CChangeOrder::GetUnsentEstimates()";
  const qzTiming timing("CChangeOrder::GetUnsentEstimates", kChangeOrderChangeEventsSource);
  if (!unsent) return E_INVALIDARG;
  return Guarded(kMethod, [&] {
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    return ForEachEvent(set, kMethod, [&](IChangeEvent* event) {
      if (!IsComplete(event)) return S_OK;
      EnumCEEstimateStatusType status = CEES_UNKNOWN;
      ThrowIfFailed(event->get_ActualEstimateStatus(&status));
      // Everything complete but not approved is listed, and that includes an event whose estimate
      // is pending.
      if (status == CEES_APPROVED) return S_OK;
      CComBSTR number;
      ThrowIfFailed(event->get_Number(&number));
      return AddText(unsent, number);
    });
  });
}

// ---------------------------------------------------------------------------
// What a new change event of this order receives.

HRESULT CChangeOrder::GetChangeEventPrefills(vyComUtils::IPairCollection** prefills) {
  static constexpr char kMethod[] = "CChangeOrder::GetChangeEventPrefills()";
  const qzTiming timing("CChangeOrder::GetChangeEventPrefills", kChangeOrderChangeEventsSource);
  if (!prefills) return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *prefills = nullptr;
  return Guarded(kMethod, [&] {
    CComBSTR number, contract, item;
    LONG job = 0;
    QZChangeOrderStatusEnum status = qzcosNOT_ISSUED;
    ThrowIfFailed(StoredValue<Text>(*this, "Number", &number));
    ThrowIfFailed(StoredValue<Long>(*this, "QZJobID", &job));
    ThrowIfFailed(StoredValue<Text>(*this, "ContractID", &contract));
    ThrowIfFailed(StoredValue<Text>(*this, "ContractItem", &item));
    ThrowIfFailed(StoredValue<OrderStatus>(*this, "Status", &status));
    CComVariant link;
    // The order's id and change-event status travel as one value, a pair collection nested in this
    // one, and not as two separate entries.
    ThrowIfFailed(GetChangeOrderIDAndStatusPrefillValue(&link));
    std::vector<std::pair<const char*, CComVariant>> entries = {
        {"ChangeOrderNumber", CComVariant(number)}, {"QZJobID", CComVariant(job)}, {"Contract", CComVariant(contract)},
        {"ContractItem", CComVariant(item)}, {"ChangeOrderIDAndStatus", link}};
    // The date counts as an approval date only once the order is approved. In any other status the
    // entry is left out altogether, not sent as an empty date.
    if (status == qzcosAPPROVED) {
      DATE date = 0.0;
      ThrowIfFailed(StoredValue<Date>(*this, "Date", &date));
      // DATE is a plain double, so the constructor would make this a VT_R8 number; the type is set
      // by hand to mark it as a date.
      CComVariant approval;
      approval.vt = VT_DATE;
      approval.date = date;
      entries.emplace_back("ProceedOrApprovalDate", approval);
    }
    CComPtr<vyComUtils::IPairCollection> made;
    ThrowIfFailed(PairsOf(GetFactoryManager(), entries, &made));
    *prefills = made.Detach();
    return S_OK;
  });
}

HRESULT CChangeOrder::GetChangeOrderIDAndStatusPrefillValue(VARIANT* value) {
  static constexpr char kMethod[] = "CChangeOrder::GetChangeOrderIDAndStatusPrefillValue()";
  const qzTiming timing("CChangeOrder::GetChangeOrderIDAndStatusPrefillValue", kChangeOrderChangeEventsSource);
  if (!value) return E_POINTER;
  return Guarded(kMethod, [&] {
    LONG id = 0;
    EnumCEStatusType ceStatus = CES_UNKNOWN;
    ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
    ThrowIfFailed(CurrentCEStatus(*this, &ceStatus));
    CComPtr<vyComUtils::IPairCollection> pairs;
    ThrowIfFailed(PairsOf(GetFactoryManager(),
                          {{"ChangeOrderID", CComVariant(id)}, {"Status", CComVariant(static_cast<LONG>(ceStatus))}}, &pairs));
    // Detach clears the target before moving the value into it, so `value` must be an initialised
    // VARIANT. The caller then owns the reference to the pairs and releases it with VariantClear.
    CComVariant made = DispatchOf(pairs);
    return made.Detach(value);
  });
}

// The object validator's callback: the change events' own validity.
HRESULT CChangeOrder::IsValid(VARIANT_BOOL* valid, IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::AreChangeEventsValid", kChangeOrderChangeEventsSource);
  if (!valid || !failure) {
    return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, "CChangeOrder::IsValid()");
  }
  // The verdict is left entirely to the linked set. Asking for it loads the set if that has not
  // happened yet, so validation can fail with a load error as well as answer that something is
  // invalid.
  return Guarded("CChangeOrder::AreChangeEventsValid()", [&] {
    CComPtr<IChangeEventMemoryContainer> set;
    ThrowIfFailed(GetChangeEventSet(&set));
    return set->DoChangeEventSetIsValidTest(failure, valid);
  });
}
