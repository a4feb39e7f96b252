// The change event's child objects: the detail set, the add-on set and the
// totaller, made together on first need, loaded from the data for a saved
// event or started empty for a new one, sorted, and copied for a clone.
#include "business/changeevents/ChangeEvent.h"

#include "business/AlterwiseConstants.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/SetWalk.h"
#include "com/runtime.h"
#include "core/suite/qztiming.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

constexpr char kChangeEventChildSetsSource[] = "changeeventchildsets";

// The sort of a child set: the names in order in `sort`, after emptying it.
HRESULT FillSort(vyComUtils::IStringCollection* sort, std::initializer_list<const char*> names,
                 std::initializer_list<const char*> failureTexts) {
  // Emptying first lets a caller refill one collection for each set in turn: the add-ons' two
  // names replace the details' three instead of following them.
  HRESULT hr = sort->Clear();
  if (FAILED(hr)) return hr;
  // Names and texts are read in step, so the text list must be at least as long as the name list.
  // With two names and the three texts of kLoadSortTexts, the third text is simply not used.
  auto text = failureTexts.begin();
  for (const char* name : names) {
    long index = -1;
    hr = sort->Add(CComBSTR(QString::fromLatin1(name)), &index);
    // The index starts at -1, so an Add that reports success but gives no position counts as a
    // failure too, reported with the text that belongs to this name.
    if (FAILED(hr) || index == -1) {
      return CChangeEvent::ReportError<IChangeEvent>(E_FAIL, QString::fromLatin1(*text), nullptr);
    }
    ++text;
  }
  return S_OK;
}

// The filter of a child set: its ChangeEventID equal to the event's id.
HRESULT FillFilter(vyMiddleLayer::IFilterItemCollection* filter, long id, const char* failureText) {
  // The collection is emptied first, so a refill for the second set holds one condition, not two.
  // For an event with id 42 the result is the single item ChangeEventID equal to 42.
  HRESULT hr = filter->Clear();
  if (FAILED(hr)) return hr;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item);
  // Each step runs only if the one before succeeded, so the first failing HRESULT is the one
  // returned and a half-filled item is not added to the filter.
  if (SUCCEEDED(hr)) hr = item->put_PropertyName(CComBSTR(QStringLiteral("ChangeEventID")));
  if (SUCCEEDED(hr)) hr = item->put_Operation(kFilterEquals);
  if (SUCCEEDED(hr)) hr = item->put_Value(CComVariant(static_cast<LONG>(id)));
  if (FAILED(hr)) return hr;
  long index = -1;
  hr = filter->Add(item, &index);
  if (FAILED(hr) || index == -1) return CChangeEvent::ReportError<IChangeEvent>(E_FAIL, QString::fromLatin1(failureText), nullptr);
  return S_OK;
}

// In the order of the sort names: ChangeEventID, Sequence, ID. FillSort pairs them by position, so
// a change to the order of the names needs the same change here.
constexpr std::initializer_list<const char*> kLoadSortTexts = {
    "CChangeEvent::_LoadChildContainersForExistingCE - Failed to add CEID sort item.",
    "CChangeEvent::_LoadChildContainersForExistingCE - Failed to add sequence sort item.",
    "CChangeEvent::_LoadChildContainersForExistingCE - Failed to add CEDID sort item."};
constexpr char kLoadFilterText[] = "CChangeEvent::_LoadChildContainersForExistingCE - Failed to add CEID filter item.";

}  // namespace

// ---------------------------------------------------------------------------
// Initialize: the child objects, once.

HRESULT CChangeEvent::Initialize() {
  static constexpr char kMethod[] = "CChangeEvent::Initialize()";
  const qzTiming timing("CChangeEvent::Initialize", kChangeEventChildSetsSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // A repeated call ends here and keeps the child objects it finds. The flag is set only at the
    // very end, so a call that failed midway is followed by a full new attempt, which makes new
    // objects and replaces the old ones.
    if (initialized_) return S_OK;
    ThrowIfFailed(CreateChildObjects());
    {
      // The guard lives to the end of this block, around the wiring, the loading and the job
      // prefill. It must be gone before CalculateTotals below, which works out the totals once
      // over the finished sets.
      CSuppressTotaller suspended(totaller_);
      SetUpChildObjects();
      ThrowIfFailed(_PrefillTotallerJCJobID());
    }
    // The event's pricing method is handed to the details after they are loaded and before the
    // totals are calculated, so the calculation already finds it there.
    EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    ThrowIfFailed(get_PricingMethod(&pricing));
    CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(details_);
    ThrowIfFailed(details->PrefillProperty(CComBSTR(QStringLiteral("PricingMethod")),
                                           CComVariant(static_cast<LONG>(pricing)), VARIANT_FALSE));
    ThrowIfFailed(totaller_->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
    // Set last, since AfterClone also reads this flag to decide whether there are child objects to
    // copy.
    initialized_ = true;
    return S_OK;
  });
}

HRESULT CChangeEvent::CreateChildObjects() {
  // The three objects are made into locals and reach the members only when all of them exist. If
  // the totaller cannot be made, the two sets already made are released on return and details_,
  // addons_ and totaller_ stay as they were.
  CComPtr<ICEDetailMemoryContainer> details;
  CComPtr<IAddonMemoryContainer> addons;
  CComPtr<ICETotaller> totaller;
  IFactoryManager* manager = GetFactoryManager();
  HRESULT hr = changeevents::CreateChild(manager, CLSID_CEDetailMemoryContainer, details);
  if (SUCCEEDED(hr)) hr = changeevents::CreateChild(manager, CLSID_AddonMemoryContainer, addons);
  if (SUCCEEDED(hr)) hr = changeevents::CreateChild(manager, CLSID_CETotaller, totaller);
  if (FAILED(hr)) return hr;
  details_ = details;
  addons_ = addons;
  totaller_ = totaller;
  return S_OK;
}

// Each step runs only after the ones before it went through.  A set that
// cannot be loaded leaves the event uninitialized: totals worked out over
// missing details would be saved over the real ones.
void CChangeEvent::SetUpChildObjects() {
  CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(details_);
  CComPtr<IAddonMemoryContainer> addons = MemberAs<IAddonMemoryContainer>(addons_);
  // The event passes itself to the totaller in two roles, as a sink and as the access to its
  // details. An event that does not offer the sink interface is not an error: AddSink is skipped
  // and the set-up goes on.
  CComPtr<ICETotalsSink> sink = MemberAs<ICETotalsSink>(GetUnknown());
  CComPtr<IChangeEventDetailAccess> access = MemberAs<IChangeEventDetailAccess>(GetUnknown());
  // The wiring comes before the loading, so both sets hold the totaller by the time their members
  // arrive.
  if (FAILED(details->SetTotaller(totaller_)) || FAILED(addons->SetTotaller(totaller_))) return;
  if (sink && FAILED(totaller_->AddSink(sink))) return;
  if (FAILED(totaller_->SetContainerAccess(access))) return;
  // This method returns nothing, so a failed load or sort leaves it as a throw. Initialize then
  // does not get as far as setting initialized_.
  ThrowIfFailed(_SetupChildContainersData());
  ThrowIfFailed(_SortContainers());
}

HRESULT CChangeEvent::_SetupChildContainersData() {
  const qzTiming timing("CChangeEvent::_SetupChildContainersData", kChangeEventChildSetsSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::_SetupChildContainersData()", [&] {
    CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(details_);
    CComPtr<IAddonMemoryContainer> addons = MemberAs<IAddonMemoryContainer>(addons_);
    // The id, the job's billing method and the revenue status are handed over before either set is
    // loaded or started empty. Keep this order, so that the sets do not take in members without
    // these values.
    LONG id = 0;
    ThrowIfFailed(get_ID(&id));
    (void)details->SetCEID(id);
    (void)addons->SetCEID(id);
    long billingMethod = 1;
    ThrowIfFailed(GetJobBillingMethod(&billingMethod));
    (void)addons->SetJobBillingMethod(billingMethod);
    EnumCEStatusType revenueStatus = CES_UNKNOWN;
    ThrowIfFailed(get_ActualRevenueStatus(&revenueStatus));
    (void)addons->SetCEStatus(revenueStatus);
    // The saved state decides: a persisted event loads its members by id, while a new one, which
    // has no stored members to find, starts its sets empty.
    return GetPersisted() ? _LoadChildContainersForExistingCE(id) : _LoadChildContainersForNewCE();
  });
}

HRESULT CChangeEvent::_LoadChildContainersForExistingCE(long id) {
  static constexpr char kMethod[] = "CChangeEvent::_LoadChildContainersForExistingCE()";
  const qzTiming timing("CChangeEvent::_LoadChildContainersForExistingCE", kChangeEventChildSetsSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    CComPtr<ISupportMemorySet> details = MemberAs<ISupportMemorySet>(details_);
    CComPtr<ISupportMemorySet> addons = MemberAs<ISupportMemorySet>(addons_);
    // Both interfaces are checked before either set loads, so a missing one fails the call with
    // nothing loaded.
    if (!details || !addons) return ReportMiddleLayerError<IChangeEvent>(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
    CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
    CComPtr<vyComUtils::IStringCollection> sort;
    ThrowIfFailed(CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter));
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
    // FillFilter and FillSort report their own texts on a failed Add, and ThrowIfFailed stops
    // here, so LoadSet does not run with a partial filter, which could bring in the members of
    // other events.
    ThrowIfFailed(FillFilter(filter, id, kLoadFilterText));
    ThrowIfFailed(FillSort(sort, {"ChangeEventID", "Sequence", "ID"}, kLoadSortTexts));
    long lockRefused = 0;
    HRESULT hr = details->LoadSet(kLockingMode, filter, sort, &lockRefused);
    if (FAILED(hr)) {
      return ReportError<IChangeEvent>(
          hr, QStringLiteral("CChangeEvent::_LoadChildContainersForExistingCE - Failed to load detail set."), kMethod);
    }
    // A refused lock does not fail the load. The set is kept and the refusal is remembered in this
    // flag, one for the details and one for the add-ons.
    detailsLockedElsewhere_ = lockRefused != 0;
    ThrowIfFailed(FillFilter(filter, id, kLoadFilterText));
    // The add-ons are sorted by two names only, without the ID that the details use as the last
    // tie-break. _SortContainers uses the same two lists, so change both places together.
    ThrowIfFailed(FillSort(sort, {"ChangeEventID", "Sequence"}, kLoadSortTexts));
    // Reset so that a refusal for the details is not taken for one of the add-ons if LoadSet
    // leaves the value alone.
    lockRefused = 0;
    ThrowIfFailed(addons->LoadSet(kLockingMode, filter, sort, &lockRefused));
    addonsLockedElsewhere_ = lockRefused != 0;
    return S_OK;
  });
}

HRESULT CChangeEvent::_LoadChildContainersForNewCE() {
  static constexpr char kMethod[] = "CChangeEvent::_LoadChildContainersForNewCE()";
  const qzTiming timing("CChangeEvent::_LoadChildContainersForNewCE", kChangeEventChildSetsSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    CComPtr<ISupportMemorySet> details = MemberAs<ISupportMemorySet>(details_);
    CComPtr<ISupportMemorySet> addons = MemberAs<ISupportMemorySet>(addons_);
    CComPtr<IPersistentObjectSet> addonSet = MemberAs<IPersistentObjectSet>(addons_);
    // The add-on set is needed through two interfaces here: one to walk its members, the other to
    // initialize it. All are checked before anything is changed.
    if (!details || !addons || !addonSet) return ReportMiddleLayerError<IChangeEvent>(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
    ThrowIfFailed(details->Initialize(kLockingMode));
    // The add-ons that go take their transactions with them.
    ThrowIfFailed(WalkMembers(addonSet, [&](IPersistentObject* member) {
      CComPtr<IAddon> addon = MemberAs<IAddon>(member);
      if (!addon) return ReportMiddleLayerError<IChangeEvent>(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
      return addon->PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE);
    }));
    // This has to come after the walk, which needs the add-ons still in the set in order to reach
    // their transactions.
    return addons->Initialize(kLockingMode);
  });
}

HRESULT CChangeEvent::_SortContainers() {
  static constexpr char kMethod[] = "CChangeEvent::_SortContainers()";
  const qzTiming timing("CChangeEvent::_SortContainers", kChangeEventChildSetsSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    CComPtr<vyComUtils::IStringCollection> sort;
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
    CComPtr<vyMiddleLayer::ISupportSorting> details = MemberAs<vyMiddleLayer::ISupportSorting>(details_);
    if (!details) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::_SortContainers - Failed to QI for sorting interface of details set."), kMethod);
    }
    // The same order as in the load: by event, then by sequence, then by id, so two details with
    // sequence 3 and ids 10 and 11 keep that order.
    ThrowIfFailed(FillSort(sort, {"ChangeEventID", "Sequence", "ID"}, kLoadSortTexts));
    ThrowIfFailed(details->put_Sort(sort));
    CComPtr<vyMiddleLayer::ISupportSorting> addons = MemberAs<vyMiddleLayer::ISupportSorting>(addons_);
    if (!addons) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::_SortContainers - Failed to QI for sorting interface of add-ons set."), kMethod);
    }
    ThrowIfFailed(FillSort(sort, {"ChangeEventID", "Sequence"}, kLoadSortTexts));
    return addons->put_Sort(sort);
  });
}

// ---------------------------------------------------------------------------
// A clone owns its own totaller and child sets; only the job is shared.

HRESULT CChangeEvent::AfterClone(CChangeEvent* clone) {
  static constexpr char kMethod[] = "CChangeEvent::AfterClone()";
  const qzTiming timing("CChangeEvent::AfterClone", kChangeEventChildSetsSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    clone->initialChangeOrderId_ = initialChangeOrderId_;
    // The proposals, the job and the restricted mode are copied before the test of initialized_,
    // so a clone of an event without child objects has them too.
    CopySendProposalsTo(*clone);
    CComPtr<IUnknown> job;
    // A job that cannot be had does not stop the cloning; the clone is then left without a shared
    // one.
    if (SUCCEEDED(GetJobObject(&job)) && job) (void)clone->_ShareJobObject(job);
    clone->restrictedMode_ = restrictedMode_;
    clone->installedSuiteFactory_ = false;
    // Without child objects there is nothing to copy. The clone's own flag is not set here, so its
    // Initialize can still make them.
    if (!initialized_) return S_OK;
    // The totaller is cloned first because the Clone of each set takes the new totaller as an
    // argument. Passing the original's would tie the copied sets to the wrong event.
    CComPtr<vyMiddleLayerBusiness::ISupportCloning> cloning = MemberAs<vyMiddleLayerBusiness::ISupportCloning>(totaller_);
    if (!cloning) return E_NOINTERFACE;
    CComPtr<IUnknown> copied;
    ThrowIfFailed(cloning->Clone(&copied));
    clone->totaller_ = MemberAs<ICETotaller>(copied);
    if (!clone->totaller_) return E_NOINTERFACE;
    // The sink is the clone, not this event, so that the copied totaller reports to the event it
    // belongs to.
    if (CComPtr<ICETotalsSink> sink = MemberAs<ICETotalsSink>(clone->GetUnknown())) {
      ThrowIfFailed(clone->totaller_->AddSink(sink));
    }
    {
      // It is the clone's totaller that is held still while the sets are copied; this event's
      // totaller is not touched.
      CSuppressTotaller suspended(clone->totaller_);
      CComPtr<IUnknown> details;
      ThrowIfFailed(MemberAs<ICEDetailMemoryContainer>(details_)->Clone(clone->totaller_, &details));
      clone->details_ = details;
      CComPtr<IUnknown> addons;
      ThrowIfFailed(MemberAs<IAddonMemoryContainer>(addons_)->Clone(clone->totaller_, &addons));
      clone->addons_ = addons;
    }
    // Done once both sets are in place, since the access object is the clone itself and its
    // details are reached through it.
    ThrowIfFailed(clone->totaller_->SetContainerAccess(static_cast<IChangeEventDetailAccess*>(clone)));
    // From here on the clone's Initialize returns at once. Without this it would make new child
    // objects and drop the copies.
    clone->initialized_ = true;
    return S_OK;
  });
}

// What the next send is to use goes with the clone: the proposed statuses
// and dates, and whether the dates are to be kept.
void CChangeEvent::CopySendProposalsTo(CChangeEvent& clone) const {
  // Plain copies of values, with no rules run and no property set, so the clone takes the
  // proposals exactly as they stand.
  clone.revenueStatus_ = revenueStatus_;
  clone.proposedEstimateStatus_ = proposedEstimateStatus_;
  clone.proposedEstimateSendDate_ = proposedEstimateSendDate_;
  clone.proposedRevenueSendDate_ = proposedRevenueSendDate_;
  clone.persistEstimateSendDate_ = persistEstimateSendDate_;
  clone.persistRevenueSendDate_ = persistRevenueSendDate_;
}
