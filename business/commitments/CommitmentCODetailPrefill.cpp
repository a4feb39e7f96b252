// How a detail is filled from a prefill record (the mappers' pair
// collections) without overwriting what the user entered, and the job-cost
// and payables defaults: the unit description, the tax group, the vendor's
// cost code and category, the matching commitment item and the contacts.
#include "business/commitments/CommitmentCODetail.h"

#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/commitments/CommitmentCOParent.h"
#include "business/commitments/ObjectKeys.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qztiming.h"
#include "core/contacts/xmldocuments.h"
#include "suite/CostrailLookups.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/options.h"
#include "suite/vyAPBusiness.h"
#include "suite/vyAPVendor.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyComUtils.h"
#include "vyDataAccess.h"

#include <array>

namespace {


constexpr char kCommitmentCODetailPrefillSource[] = "commitmentcodetailprefill";
// What a job-cost look-up answers when nothing matches: no failure here.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80440334u);
// The cost type that stands when no look-up gives another (other).
constexpr long kDefaultCostType = 6;

// The properties a prefill may fill, in the order they are tested.
constexpr std::array<const char*, 20> kPrefillable = {
    "Commitment",  "ChangeRequestID", "ChangeRequestNumber", "ChangeRequestDetailID", "ChangeOrderID",
    "ChangeOrderNumber", "QZJobID", "Extra", "CostCode", "Description", "Category", "Units", "UnitCost",
    "UnitDescription", "PreTaxAmount", "Amount", "ReferenceNumber", "CommitmentItem", "CommitmentItemID", "TaxGroup"};

using changeevents::Name;

// Compares the whole name with each entry. A name outside the list is not an error:
// PrefillProperty answers S_OK for it and changes nothing.
bool Prefillable(const CComBSTR& name) {
  for (const char* candidate : kPrefillable) {
    if (name == Name(candidate)) return true;
  }
  return false;
}

// Decides by the variant's type what counts as not filled in. Types without a case here, such as
// VT_BOOL, VT_DATE or VT_NULL, count as filled, so an only-if-blank prefill leaves such a value
// alone.
bool IsBlankValue(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return true;
    case VT_I2: return value.iVal == 0;
    case VT_I4: return value.lVal == 0;
    case VT_R8: return changeevents::IsZeroAmount(value.dblVal);
    case VT_BSTR: return SysStringLen(value.bstrVal) == 0;
    default: return false;
  }
}

// Only VARCMP_EQ counts as equal. A comparison that fails or meets a null gives another result and
// so reads as a difference. The casts are there because VarCmp takes non-const pointers.
bool SameValue(const VARIANT& a, const VARIANT& b) { return VarCmp(const_cast<VARIANT*>(&a), const_cast<VARIANT*>(&b), 0, 0) == VARCMP_EQ; }

// Any answer other than 1 reads as not installed, and the vendor and payables defaults are then
// passed over.
bool PayablesInstalled() { return xa_appl_installed("AP") == 1; }

// The name and value of each pair of a prefill, in index order.
template <class Step>
HRESULT WalkPrefill(vyComUtils::IPairCollection* prefill, Step&& step) {
  // The step steers the walk by its result: S_OK goes on to the next pair, a failure ends the walk
  // and is returned, and S_FALSE ends it early as a success. An empty collection gives S_OK
  // without calling the step.
  long count = 0;
  HRESULT hr = prefill->get_Count(&count);
  for (long index = 0; SUCCEEDED(hr) && index < count; ++index) {
    CComPtr<vyComUtils::IPair> pair;
    hr = prefill->Item(CComVariant(static_cast<LONG>(index)), &pair);
    // A successful call that hands back no pair is turned into E_FAIL, since the pair is
    // dereferenced just below.
    if (FAILED(hr) || !pair) return FAILED(hr) ? hr : E_FAIL;
    CComBSTR name;
    CComVariant value;
    hr = pair->get_Key(&name);
    if (SUCCEEDED(hr)) hr = pair->get_Value(&value);
    if (SUCCEEDED(hr)) hr = step(name, value);
    // S_FALSE is only a stop signal between the step and this loop, so the caller gets S_OK. The
    // two overwrite queries use it once they have found their answer.
    if (hr == S_FALSE) return S_OK;
  }
  return hr;
}

}  // namespace

// Puts one value through UpdateValue if the property is on the prefill list. A Description that
// already has text is kept whatever the caller asked for; the other properties are overwritten
// here, so a caller that wants to protect them has to test them first, as PrefillProperties does.
HRESULT CCommitmentCODetail::PrefillProperty(BSTR name, VARIANT value) {
  const qzTiming timing("CCommitmentCODetail::PrefillProperty", kCommitmentCODetailPrefillSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::PrefillProperty()", [&] {
    const CComBSTR property(name);
    if (!Prefillable(property)) return S_OK;
    if (property == Name("Description") && TextValue("Description").Length() > 0) return S_OK;
    return UpdateValue(property, value);
  });
}

// Runs in a fixed order: identity for a detail not yet persisted, linked numbers unlocked, the
// pairs put one by one, linked numbers locked again, the read-only status updated, and last the
// vendor's defaults for what is still empty.
HRESULT CCommitmentCODetail::PrefillProperties(vyComUtils::IPairCollection* prefill, VARIANT_BOOL onlyIfBlank,
                                               VARIANT_BOOL overwriteReadOnly) {
  const qzTiming timing("CCommitmentCODetail::PrefillProperties", kCommitmentCODetailPrefillSource);
  if (!prefill) return E_POINTER;
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::PrefillProperties()", [&] {
    if (!GetPersisted()) ThrowIfFailed(SetObjectIdentityProperties());
    ThrowIfFailed(_UnlockLinkedNumbers(true));
    // While this is set, CommitmentItemPrefill answers 0 at once, so no item is looked up from a
    // half-filled set of job, cost code and category.
    prefillRunning_ = true;
    const HRESULT hr = WalkPrefill(prefill, [&](const CComBSTR& name, const CComVariant& value) -> HRESULT {
      // Updated ahead of each pair, not once before the walk, because a value put by an earlier
      // pair can alter the links on which the read-only test below depends.
      HRESULT step = _UpdateLinkedReadOnlyStatus(overwriteReadOnly == VARIANT_TRUE);
      if (FAILED(step)) return step;
      CDomainPropertyBase* property = GetDomainProperty(name);
      // A name the detail does not know, or a read-only property, is skipped with S_OK so that the
      // remaining pairs are still applied.
      if (!property || property->IsReadOnly()) return S_OK;
      CComVariant current;
      (void)property->GetValue(&current);
      // With onlyIfBlank, a CostCode of "100" stays when the prefill brings "200", while an empty
      // CostCode takes "200". Without it both end as "200".
      if (onlyIfBlank == VARIANT_TRUE && !IsBlankValue(current)) return S_OK;
      return PrefillProperty(name, value);
    });
    // The walk's result is held back until the flag is cleared and the linked numbers are locked
    // again, so a pair that returns a failure does not leave the detail unlocked. The failures are
    // then reported in order: the walk's first, then the locking, then the status update.
    prefillRunning_ = false;
    const HRESULT relocked = _UnlockLinkedNumbers(false);
    const HRESULT linked = _UpdateLinkedReadOnlyStatus(false);
    if (FAILED(hr)) return hr;
    if (FAILED(relocked)) return relocked;
    if (FAILED(linked)) return linked;
    // Comes after the pairs because it fills only an empty cost code or category; run earlier, the
    // vendor's defaults would take the place of blanks that the prefill was about to fill.
    return _PrefillVendorDefaults();
  });
}

// Changes nothing; it tells whether some pair differs from the detail's current value, and stops
// at the first that does. Read-only properties are compared too, unlike in
// WillPrefillOverwriteExistingData.
HRESULT CCommitmentCODetail::PrefillPropertiesOverride(vyComUtils::IPairCollection* prefill, VARIANT_BOOL ignoreBlanks,
                                                       VARIANT_BOOL* overrides) {
  const qzTiming timing("CCommitmentCODetail::PrefillPropertiesOverride", kCommitmentCODetailPrefillSource);
  if (!prefill || !overrides) return E_POINTER;
  *overrides = VARIANT_FALSE;
  return WalkPrefill(prefill, [&](const CComBSTR& name, const CComVariant& value) -> HRESULT {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    CComVariant current;
    const HRESULT hr = GetProperty(name, &readOnly, &current);
    if (FAILED(hr)) return hr;
    if (SameValue(current, value) || name == Name("Description")) return S_OK;
    // A blank current value that differs counts as an override only when ignoreBlanks is not set:
    // an empty CostCode against "100" gives true without it and false with it.
    if (IsBlankValue(current) && ignoreBlanks == VARIANT_TRUE) return S_OK;
    *overrides = VARIANT_TRUE;
    return S_FALSE;
  });
}

// Changes nothing; it tells whether a filled, writable property holds something other than the
// prefill's value. Blank values do not count, as filling them loses nothing, and neither do
// properties that PrefillProperties would skip as unknown or read-only.
HRESULT CCommitmentCODetail::WillPrefillOverwriteExistingData(vyComUtils::IPairCollection* prefill,
                                                              VARIANT_BOOL* overwrites) {
  const qzTiming timing("CCommitmentCODetail::WillPrefillOverwriteExistingData", kCommitmentCODetailPrefillSource);
  if (!prefill || !overwrites) return E_POINTER;
  *overwrites = VARIANT_FALSE;
  return WalkPrefill(prefill, [&](const CComBSTR& name, const CComVariant& value) -> HRESULT {
    CDomainPropertyBase* property = GetDomainProperty(name);
    if (!property || property->IsReadOnly()) return S_OK;
    // These two may differ without being reported. For Description this agrees with
    // PrefillProperty, which keeps existing text.
    if (name == Name("ChangeRequestDetailID") || name == Name("Description")) return S_OK;
    CComVariant current;
    (void)property->GetValue(&current);
    if (SameValue(current, value) || IsBlankValue(current)) return S_OK;
    *overwrites = VARIANT_TRUE;
    return S_FALSE;
  });
}

// The one commitment item that matches the detail's charge; 0 when none or
// several match.
HRESULT CCommitmentCODetail::CommitmentItemPrefill(short* itemNumber) {
  const qzTiming timing("CCommitmentCODetail::CommitmentItemPrefill", kCommitmentCODetailPrefillSource);
  if (!itemNumber) return E_POINTER;
  *itemNumber = 0;
  // An item that is already chosen is not looked up again, and the answer is then 0, not that
  // item's number. A 0 therefore means "nothing to prefill", not "no item".
  if (prefillRunning_ || LongValue("CommitmentItem") != 0) return S_OK;
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::CommitmentItemPrefill()", [&] {
    const CComBSTR commitment = TextValue("Commitment");
    const CComBSTR job = TextValue("JCJobID");
    const CComBSTR costCode = TextValue("CostCode");
    // Commitment, job and cost code are all needed for a match. Extra and Category may be empty
    // and go into the filter as empty values.
    if (commitment.Length() == 0 || job.Length() == 0 || costCode.Length() == 0) return S_OK;
    // The set is created and sorted once and kept in commitmentItemSet_ for later calls. It is
    // stored only after the sorting has succeeded, so a failure there lets the next call start
    // afresh.
    if (!commitmentItemSet_) {
      CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set;
      ThrowIfFailed(commitments::CreateByClsid(GetFactoryManager(), Costrail::CLSID_JCCommitmentItemContainer, set));
      CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set.p);
      if (sorting) {
        CComPtr<vyComUtils::IStringCollection> sort;
        ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
        long index = 0;
        for (const char* key : {"CommitmentID", "Job", "Extra", "CostCode", "Category", "ItemNumber"}) {
          ThrowIfFailed(sort->Add(Name(key), &index));
        }
        ThrowIfFailed(sorting->put_Sort(sort));
      }
      commitmentItemSet_ = set;
    }
    CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(commitmentItemSet_.p);
    if (filtering) {
      // A new filter is built on every call, since the kept set still carries the values of the
      // previous call and the detail's charge may have changed since.
      CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
      ThrowIfFailed(CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter));
      const std::pair<const char*, CComBSTR> items[] = {{"CommitmentID", commitment}, {"Job", job},
                                                        {"Extra", TextValue("Extra")}, {"CostCode", costCode},
                                                        {"Category", TextValue("Category")}};
      for (const auto& [property, value] : items) {
        CComPtr<vyMiddleLayer::IFilterItem> item;
        ThrowIfFailed(CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item));
        ThrowIfFailed(item->put_PropertyName(Name(property)));
        ThrowIfFailed(item->put_JoinType(0));
        ThrowIfFailed(item->put_Value(CComVariant(value)));
        ThrowIfFailed(item->put_Operation(1));
        long index = 0;
        ThrowIfFailed(filter->Add(item, &index));
      }
      ThrowIfFailed(filtering->put_Filter(filter));
    }
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set(commitmentItemSet_.p);
    // Starts as 1 so that a Begin which leaves it untouched does not pass for success; only 0
    // together with an iterator means there is a first item.
    long status = 1;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    ThrowIfFailed(set->Begin(&status, &iterator));
    if (status != 0 || !iterator) return S_OK;
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> first;
    ThrowIfFailed(iterator->get_Object(&first));
    CComQIPtr<Costrail::IJCCommitmentItem> item(first.p);
    if (!item) return E_FAIL;
    // The number is written before it is known to be the only one, and is taken back if Next finds
    // another. One match with number 3 answers 3; matches 3 and 4 answer 0.
    ThrowIfFailed(item->get_ItemNumber(itemNumber));
    VARIANT_BOOL more = VARIANT_FALSE;
    ThrowIfFailed(iterator->Next(&more));
    if (more == VARIANT_TRUE) *itemNumber = 0;
    return S_OK;
  });
}

// Tries three sources in turn, going on only while the group is still empty: the job, the
// commitment's vendor, then payables' default. The result goes straight to UpdateValue, so it
// replaces a tax group the detail already has. A persisted detail is left alone.
HRESULT CCommitmentCODetail::PrefillTaxGroup() {
  const qzTiming timing("CCommitmentCODetail::PrefillTaxGroup", kCommitmentCODetailPrefillSource);
  if (GetPersisted()) return S_OK;
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::PrefillTaxGroup()", [&] {
    CComBSTR group;
    // The job's tax group of the charge's cost type.
    long costType = kDefaultCostType;
    // The result is ignored: if the setting cannot be read, the flag stays false and the cost code
    // decides the cost type.
    bool categories = false;
    (void)qzJCControls::UsingCategories(&categories);
    bool costCodeFound = true;
    CComPtr<IUnknown> lookup;
    if (categories) {
      // An empty category or a failed look-up is not reported; the cost type then stays 6 and the
      // job is still asked for its group of that type.
      if (TextValue("Category").Length() > 0 &&
          SUCCEEDED(commitments::LoadByKeys(GetFactoryManager(), Costrail::CLSID_JCSTDCategory,
                                            {{"STDCategoryID", CComVariant(TextValue("Category"))}}, &lookup))) {
        CComQIPtr<Costrail::IJCSTDCategory> category(lookup.p);
        if (category) ThrowIfFailed(category->get_CostType(&costType));
      }
    } else {
      const HRESULT hr = commitments::LoadByKeys(GetFactoryManager(), Costrail::CLSID_JCCostCode,
                                                 {{"JobID", CComVariant(TextValue("JCJobID"))},
                                                  {"ExtraID", CComVariant(TextValue("Extra"))},
                                                  {"CostCodeID", CComVariant(TextValue("CostCode"))}},
                                                 &lookup);
      // Only the not-found answer rules out the job's tax group. Another failure leaves the flag
      // true and the cost type at 6, so the job is still asked.
      costCodeFound = hr != kNotFound;
      CComQIPtr<Costrail::IJCCostCode> costCode(lookup.p);
      if (SUCCEEDED(hr) && costCode) ThrowIfFailed(costCode->get_CostType(&costType));
    }
    // The job is asked only for cost types 1 to 6; a record with another type, say 0, leads on to
    // the vendor's group.
    if (costCodeFound && LongValue("QZJobID") != 0 && costType >= 1 && costType <= 6) {
      CComPtr<IUnknown> job;
      CComQIPtr<Costrail::IJCJob> typed;
      // Failures are dropped on purpose of the fallback: the group stays empty and the next source
      // is tried.
      if (SUCCEEDED(GetJobObject(&job)) && (typed = job.p)) (void)typed->get_TaxGroup(costType, &group);
    }
    // The commitment vendor's, then payables' default.
    if (group.Length() == 0 && PayablesInstalled()) {
      CComPtr<IUnknown> vendor;
      if (SUCCEEDED(_VendorOfParent(&vendor)) && vendor) {
        CComQIPtr<vyAPBusiness::IAPVendor> typed(vendor.p);
        group.Empty();
        if (typed) (void)typed->get_TaxGroup(&group);
      }
    }
    if (group.Length() == 0 && PayablesInstalled()) {
      CComPtr<vyAPBusiness::IAPSettings> settings;
      if (SUCCEEDED(commitments::CreateByClsid(GetFactoryManager(), vyAPBusiness::CLSID_APControls, settings))) {
        group.Empty();
        (void)settings->get_DefaultTaxGroup(&group);
      }
    }
    if (group.Length() == 0) return S_OK;
    return UpdateValue(Name("TaxGroup"), CComVariant(group));
  });
}

// Success does not mean a vendor was found: without a parent or a vendor ID the result is S_OK
// with a null pointer. Callers must test both, as PrefillTaxGroup and _PrefillVendorDefaults do.
HRESULT CCommitmentCODetail::_VendorOfParent(IUnknown** vendor) {
  *vendor = nullptr;
  if (!parent_) return S_OK;
  CComBSTR vendorId;
  HRESULT hr = commitments::CommitmentCOParent(parent_).APVendorID(&vendorId);
  if (FAILED(hr) || vendorId.Length() == 0) return hr;
  return commitments::LoadByKeys(GetFactoryManager(), vyAPBusiness::CLSID_APVendor, {{"ID", CComVariant(vendorId)}},
                                 vendor);
}

// Takes the unit of measure from the most specific record the detail can name. With categories in
// use that is the job's category if a cost code is given, else the standard category; without them
// it is the cost code. An existing unit description is kept.
HRESULT CCommitmentCODetail::_PrefillUnitDescription() {
  if (TextValue("UnitDescription").Length() > 0) return S_OK;
  bool categories = false;
  (void)qzJCControls::UsingCategories(&categories);
  const CComBSTR category = TextValue("Category");
  const CComBSTR costCode = TextValue("CostCode");
  const CComBSTR job = TextValue("JCJobID");
  CComBSTR description;
  CComPtr<IUnknown> lookup;
  HRESULT hr = S_OK;
  if (categories && category.Length() > 0) {
    if (costCode.Length() > 0) {
      // The job's category is keyed by job, extra, cost code and category, so without a job there
      // is nothing to look up.
      if (job.Length() == 0) return S_OK;
      hr = commitments::LoadByKeys(GetFactoryManager(), Costrail::CLSID_JCCategory,
                                   {{"JobID", CComVariant(job)}, {"ExtraID", CComVariant(TextValue("Extra"))},
                                    {"CostCodeID", CComVariant(costCode)}, {"CategoryID", CComVariant(category)}},
                                   &lookup);
      CComQIPtr<Costrail::IJCCategory> typed(lookup.p);
      if (SUCCEEDED(hr) && typed) hr = typed->get_UnitOfMeasure(&description);
    } else {
      hr = commitments::LoadByKeys(GetFactoryManager(), Costrail::CLSID_JCSTDCategory,
                                   {{"STDCategoryID", CComVariant(category)}}, &lookup);
      CComQIPtr<Costrail::IJCSTDCategory> typed(lookup.p);
      if (SUCCEEDED(hr) && typed) hr = typed->get_UnitOfMeasure(&description);
    }
  } else if (!categories && costCode.Length() > 0) {
    hr = commitments::LoadByKeys(GetFactoryManager(), Costrail::CLSID_JCCostCode,
                                 {{"JobID", CComVariant(job)}, {"ExtraID", CComVariant(TextValue("Extra"))},
                                  {"CostCodeID", CComVariant(costCode)}},
                                 &lookup);
    CComQIPtr<Costrail::IJCCostCode> typed(lookup.p);
    if (SUCCEEDED(hr) && typed) hr = typed->get_UnitOfMeasure(&description);
  }
  // A charge with no matching record is normal while the user is still entering it, so only other
  // failures reach the caller.
  if (hr == kNotFound) return S_OK;
  if (FAILED(hr)) return hr;
  if (description.Length() == 0) return S_OK;
  return PrefillProperty(Name("UnitDescription"), CComVariant(description));
}

HRESULT CCommitmentCODetail::_PrefillVendorDefaults() {
  if (!PayablesInstalled() || LongValue("QZJobID") == 0) return S_OK;
  // Both are read before anything is put, so the category's test below rests on the state before
  // the vendor's cost code was applied.
  const bool costCodeEmpty = TextValue("CostCode").Length() == 0;
  const bool categoryEmpty = TextValue("Category").Length() == 0;
  if (!costCodeEmpty && !categoryEmpty) return S_OK;
  CComPtr<IUnknown> found;
  HRESULT hr = _VendorOfParent(&found);
  if (FAILED(hr) || !found) return hr;
  CComQIPtr<vyAPBusiness::IAPVendor> vendor(found.p);
  if (!vendor) return S_OK;
  if (costCodeEmpty) {
    CComBSTR costCode;
    hr = vendor->get_DefaultCostCode(&costCode);
    // An empty default is not put. If putting the cost code fails, the method returns before it
    // tries the category.
    if (SUCCEEDED(hr) && costCode.Length() > 0) hr = PrefillProperty(Name("CostCode"), CComVariant(costCode));
    if (FAILED(hr)) return hr;
  }
  bool categories = false;
  (void)qzJCControls::UsingCategories(&categories);
  // The vendor's default category is used only where job cost works with categories; a failed
  // reading of that setting counts as not using them.
  if (categories && categoryEmpty) {
    CComBSTR category;
    hr = vendor->get_DefaultCategory(&category);
    if (SUCCEEDED(hr) && category.Length() > 0) hr = PrefillProperty(Name("Category"), CComVariant(category));
  }
  return hr;
}

// Gathers the contact IDs from the detail's MiscContact XML into a string collection and hands
// them to the job's contact list in one call.
HRESULT CCommitmentCODetail::AddContactsToJobContactCollection(IUnknown* job) {
  const qzTiming timing("CCommitmentCODetail::AddContactsToJobContactCollection", kCommitmentCODetailPrefillSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::AddContactsToJobContactCollection()", [&] {
    CComPtr<vyComUtils::IStringCollection> ids;
    const HRESULT made = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &ids);
    if (FAILED(made) || !ids) {
      return ReportError<ICommitmentCODetail>(
          FAILED(made) ? made : E_FAIL,
          QStringLiteral("CCommitmentCODetail::AddContactsToJobContactCollection - Failed to create StringCollection."),
          nullptr);
    }
    CContactsXML contacts;
    (void)contacts.LoadXML(TextValue("MiscContact").ToQString());
    ThrowIfFailed(_AddContactIDToJCLCollection(contacts, ids));
    long count = 0;
    ThrowIfFailed(ids->get_Count(&count));
    // With no IDs the job object is not touched, so its interface matters only when there is
    // something to add.
    if (count == 0) return S_OK;
    CComQIPtr<vyJobContactList::IJobContactList> typed(job);
    // A job that is null or lacks the contact list interface is reported as E_NOINTERFACE, with
    // the same message as a failed add.
    const HRESULT hr = typed ? typed->AddNewContacts(ids) : E_NOINTERFACE;
    if (FAILED(hr)) {
      return ReportError<ICommitmentCODetail>(
          hr, QStringLiteral("CCommitmentCODetail::AddContactsToJobContactCollection - Failed to add contacts to job contact list."),
          nullptr);
    }
    return S_OK;
  });
}
