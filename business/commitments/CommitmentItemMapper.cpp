/*
 * Collects commitment items and turns each into a set of named starting values for a change order
 * detail. Items come in by commitment and number, fetched from the suite's container, or as
 * objects the caller already holds; both ways append to entries_. Callers then ask for the count
 * and fetch the prefill of an index, at which point the item's properties are read and its
 * job-cost job is translated to a project job. The item and job containers are created at first
 * use and kept for later look-ups, even after the entries are cleared.
 */
#include "business/commitments/CommitmentItemMapper.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/commitments/CompanySettings.h"
#include "business/commitments/PrefillRecord.h"
#include "business/framework/BusinessModule.h"
#include "com/runtime.h"
#include "core/suite/qzsuitemanager.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"

namespace {

using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kCommitmentItemMapperSource[] = "commitmentitemmapper";
// The status with which FindObject reports a hit. The look-ups below start their status at -1, so
// one that was never set isn't taken for a hit.
constexpr long kFound = 0;

using changeevents::Name;

// A pair collection of (key, value) pairs.
HRESULT KeysOf(std::initializer_list<std::pair<const char*, CComVariant>> keys, CComVariant* out) {
  commitments::PrefillRecord record;
  for (const auto& [key, value] : keys) {
    const HRESULT hr = record.Add(key, value);
    if (FAILED(hr)) return hr;
  }
  CComPtr<vyComUtils::IPairCollection> pairs;
  const HRESULT hr = record.Detach(&pairs);
  if (FAILED(hr)) return hr;
  // The key travels in a variant as an IDispatch, so the collection is asked for that interface
  // first.
  CComQIPtr<IDispatch> dispatch(pairs.p);
  *out = CComVariant(dispatch.p);
  return S_OK;
}

HRESULT CreateFromSuite(const CLSID& clsid, IUnknown** made) {
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  if (!factory) return E_FAIL;
  CComPtr<IPersistentObjectSet> set;
  const HRESULT hr = factory->CreateObject(clsid, IIDOf<IPersistentObjectSet>, reinterpret_cast<void**>(&set));
  if (FAILED(hr)) return hr;
  // A factory that reports success but gives no object counts as a failure, so callers can use the
  // pointer whenever this succeeds. Detach then passes the reference on to them.
  if (!set) return E_FAIL;
  *made = set.Detach();
  return S_OK;
}

}  // namespace

QString CCItoCCODMapper::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CItoCCODMapper, "CItoCCODMapper", "CItoCCODMapper Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HRESULT CCItoCCODMapper::AddCommitmentItem(BSTR commitmentId, short itemNumber) {
  const qzTiming timing("CCItoCCODMapper::AddCommitmentItem", kCommitmentItemMapperSource);
  try {
    CComPtr<IUnknown> item;
    const HRESULT hr = _FetchCommitmentItem(commitmentId, itemNumber, &item);
    // An item that doesn't exist adds no entry, yet the call still returns S_OK; GetCount shows
    // whether the list grew. Nothing looks for duplicates, so adding the same item twice gives two
    // entries.
    if (SUCCEEDED(hr) && item) entries_.emplace_back(CComBSTR(commitmentId), item);
    return hr;
  } catch (...) {
    // No C++ exception may leave a COM method, so whatever was thrown is reported and returned as
    // E_ABORT.
    return ReportModuleError<ICItoCCODMapper>(E_ABORT, kUnhandledException, "CCItoCCODMapper::AddCommitmentItem()");
  }
}

HRESULT CCItoCCODMapper::AddCommitmentItems(BSTR commitmentId, vyComUtils::IPairCollection* itemNumbers) {
  const qzTiming timing("CCItoCCODMapper::AddCommitmentItems", kCommitmentItemMapperSource);
  if (!itemNumbers) return E_POINTER;
  try {
    long count = 0;
    HRESULT hr = itemNumbers->get_Count(&count);
    if (FAILED(hr)) return hr;
    for (long index = 0; index < count; ++index) {
      CComPtr<vyComUtils::IPair> pair;
      hr = itemNumbers->Item(CComVariant(static_cast<LONG>(index)), &pair);
      CComVariant value;
      if (SUCCEEDED(hr) && pair) hr = pair->get_Value(&value);
      // The item numbers are the values of the pairs; their keys aren't read. A value must be a
      // VT_I2: a 3 stored as VT_I4 is passed over, as is a pair that can't be read, and the loop
      // goes on with the next.
      if (FAILED(hr) || value.vt != VT_I2) continue;
      hr = AddCommitmentItem(commitmentId, value.iVal);
    }
    return hr;
  } catch (...) {
    return ReportModuleError<ICItoCCODMapper>(E_ABORT, kUnhandledException, "CCItoCCODMapper::AddCommitmentItems()");
  }
}

HRESULT CCItoCCODMapper::Clear() {
  // Indexes handed out before are void from here on. The cached containers stay, so the next item
  // doesn't have to create them again.
  entries_.clear();
  return S_OK;
}

// For an item the caller holds, saved or not: nothing is looked up. The entry refers to the object
// itself and its properties are read when the prefill is asked for, so changes made in between
// show up there.
HRESULT CCItoCCODMapper::AddMemoryCommitmentItem(IUnknown* item) {
  if (!item) return E_POINTER;
  CComQIPtr<Costrail::IJCCommitmentItem> typed(item);
  // An object of another kind is ignored with S_OK, which keeps the entries to items that
  // _GetCCODPrefill can read.
  if (!typed) return S_OK;
  CComBSTR commitment;
  const HRESULT hr = typed->get_CommitmentID(&commitment);
  if (FAILED(hr)) return hr;
  entries_.emplace_back(commitment, CComPtr<IUnknown>(item));
  return S_OK;
}

HRESULT CCItoCCODMapper::GetCount(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(entries_.size());
  return S_OK;
}

// An index outside the entries is a bad argument rather than a read past
// the end of the list.
HRESULT CCItoCCODMapper::GetCCODPrefill(long index, vyComUtils::IPairCollection** prefills) {
  const qzTiming timing("CCItoCCODMapper::GetCCODPrefill", kCommitmentItemMapperSource);
  // With three entries, 0 to 2 are accepted, while -1 and 3 are refused; an empty list refuses
  // every index.
  if (!prefills || index < 0 || index >= static_cast<long>(entries_.size())) return E_INVALIDARG;
  try {
    *prefills = nullptr;
    const auto& [commitmentId, item] = entries_[static_cast<size_t>(index)];
    return _GetCCODPrefill(item, commitmentId.ToQString(), prefills);
  } catch (...) {
    return ReportModuleError<ICItoCCODMapper>(E_ABORT, kUnhandledException, "CCItoCCODMapper::GetCCODPrefill()");
  }
}

HRESULT CCItoCCODMapper::_GetCCODPrefill(IUnknown* item, const QString& commitmentId,
                                         vyComUtils::IPairCollection** record) {
  // Settings are read anew for each prefill, not kept between calls. They decide which optional
  // values go into the record.
  commitments::CompanySettings settings;
  HRESULT hr = settings.Read();
  bool units = false;
  if (SUCCEEDED(hr)) hr = commitments::CommitmentUsesUnits(commitmentId, &units);
  if (FAILED(hr)) return hr;
  commitments::PrefillRecord prefill;
  CComQIPtr<Costrail::IJCCommitmentItem> typed(item);
  if (typed) {
    short number = 0;
    long id = 0;
    CComBSTR jcJob, extra, costCode, category, description, taxGroup, unitDescription;
    double unitCost = 0.0;
    long job = 0;
    // From here each step runs only if the one before it succeeded, so the first failure skips the
    // rest and is the result.
    hr = typed->get_ItemNumber(&number);
    if (SUCCEEDED(hr)) hr = prefill.Add("CommitmentItem", CComVariant(number));
    if (SUCCEEDED(hr)) hr = typed->get_ItemID(&id);
    if (SUCCEEDED(hr)) hr = prefill.Add("CommitmentItemID", CComVariant(static_cast<LONG>(id)));
    if (SUCCEEDED(hr)) hr = typed->get_JobID(&jcJob);
    // The item knows its job by the job-cost id, but the record needs the project job's index.
    // When no job matches, the call succeeds and leaves job at 0, and 0 is what goes into the
    // record.
    if (SUCCEEDED(hr)) hr = _GetQZJobFromJCJob(jcJob, &job);
    if (SUCCEEDED(hr)) hr = prefill.Add("QZJobID", CComVariant(static_cast<LONG>(job)));
    // Without extras the key is left out altogether, not added with an empty value. Category and
    // TaxGroup below follow the same pattern.
    if (SUCCEEDED(hr) && settings.trackingExtras) {
      hr = typed->get_ExtraID(&extra);
      if (SUCCEEDED(hr)) hr = prefill.Add("Extra", CComVariant(extra));
    }
    if (SUCCEEDED(hr)) hr = typed->get_CostCodeID(&costCode);
    if (SUCCEEDED(hr)) hr = prefill.Add("CostCode", CComVariant(costCode));
    if (SUCCEEDED(hr) && settings.usingCategories) {
      hr = typed->get_CategoryID(&category);
      if (SUCCEEDED(hr)) hr = prefill.Add("Category", CComVariant(category));
    }
    if (SUCCEEDED(hr)) hr = typed->get_Description(&description);
    if (SUCCEEDED(hr)) hr = prefill.Add("Description", CComVariant(description));
    if (SUCCEEDED(hr) && settings.apTrackingTaxes) {
      hr = typed->get_TaxGroup(&taxGroup);
      if (SUCCEEDED(hr)) hr = prefill.Add("TaxGroup", CComVariant(taxGroup));
    }
    // Unlike the settings above, this depends on the commitment: two items in the same list can
    // differ in whether their records hold a unit cost.
    if (SUCCEEDED(hr) && units) {
      hr = typed->get_UnitCost(&unitCost);
      if (SUCCEEDED(hr)) hr = prefill.Add("UnitCost", CComVariant(unitCost));
      if (SUCCEEDED(hr)) hr = typed->get_UnitDescription(&unitDescription);
      if (SUCCEEDED(hr)) hr = prefill.Add("UnitDescription", CComVariant(unitDescription));
    }
    // Leaves before Detach, so a half-filled record never reaches the caller, whose pointer stays
    // null as GetCCODPrefill set it.
    if (FAILED(hr)) return hr;
  }
  return prefill.Detach(record);
}

HRESULT CCItoCCODMapper::_FetchCommitmentItem(BSTR commitmentId, short itemNumber, IUnknown** item) {
  *item = nullptr;
  CComPtr<IUnknown> container;
  HRESULT hr = _GetCommitmentItemContainer(&container);
  CComVariant key;
  if (SUCCEEDED(hr)) {
    // A null commitment id is replaced by the string of a temporary CComBSTR, which lives until
    // this whole statement ends and so outlasts the KeysOf call.
    hr = KeysOf({{"CommitmentID", CComVariant(commitmentId ? commitmentId : CComBSTR(QString()).m_str)},
                 {"ItemNumber", CComVariant(itemNumber)}},
                &key);
  }
  long status = -1;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  if (SUCCEEDED(hr)) {
    CComQIPtr<IPersistentObjectSet> set(container.p);
    hr = set ? set->FindObject(key, &status, &object) : E_FAIL;
  }
  // Three outcomes: a hit hands the object to the caller, a miss leaves *item null and still
  // returns S_OK, and a hit that isn't a commitment item becomes E_FAIL.
  if (SUCCEEDED(hr) && status == kFound && object) {
    CComQIPtr<Costrail::IJCCommitmentItem> typed(object.p);
    if (!typed) hr = E_FAIL;
    else *item = object.Detach();
  }
  if (FAILED(hr)) {
    return ReportError<ICItoCCODMapper>(hr, QStringLiteral("CCItoCCODMapper::_FetchCommitmentItem - Failed to fetch JC Commitment Item"),
                                        nullptr);
  }
  return S_OK;
}

HRESULT CCItoCCODMapper::_GetCommitmentItemContainer(IUnknown** container) {
  // Created once and then shared by later fetches. A failed creation leaves the member empty, so
  // the next call tries again.
  if (!commitmentItems_) {
    const HRESULT hr = CreateFromSuite(Costrail::CLSID_JCCommitmentItemContainer, &commitmentItems_);
    if (FAILED(hr)) return hr;
  }
  // The caller gets a reference of its own and has to release it; the cached one stays with the
  // mapper.
  return commitmentItems_.CopyTo(container);
}

HRESULT CCItoCCODMapper::_GetJobContainer(IUnknown** container) {
  if (!jobs_) {
    CComPtr<IUnknown> made;
    HRESULT hr = CreateFromSuite(Costrail::CLSID_JCJobContainer, &made);
    if (FAILED(hr)) return hr;
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(made.p);
    // Sorting by Number is set when the container supports it; one that doesn't is used as it is.
    if (sorting) {
      CComPtr<vyComUtils::IStringCollection> sort;
      hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort);
      long index = 0;
      if (SUCCEEDED(hr)) hr = sort->Add(Name("Number"), &index);
      if (SUCCEEDED(hr)) hr = sorting->put_Sort(sort);
      if (FAILED(hr)) return hr;
    }
    // Kept only now that the sort is in place. Had a step above failed, jobs_ would still be empty
    // and the next call would start afresh, not find an unsorted container.
    jobs_ = made;
  }
  return jobs_.CopyTo(container);
}

// The project job whose number is the job-cost job id; untouched when none.
HRESULT CCItoCCODMapper::_GetQZJobFromJCJob(BSTR jcJobId, long* jobIndex) {
  CComPtr<IUnknown> container;
  HRESULT hr = _GetJobContainer(&container);
  CComVariant key;
  if (SUCCEEDED(hr)) hr = KeysOf({{"Number", CComVariant(jcJobId ? jcJobId : CComBSTR(QString()).m_str)}}, &key);
  long status = -1;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  if (SUCCEEDED(hr)) {
    CComQIPtr<IPersistentObjectSet> set(container.p);
    hr = set ? set->FindObject(key, &status, &object) : E_FAIL;
  }
  // A miss falls through to S_OK with *jobIndex as the caller set it, so callers must give it a
  // value first.
  if (SUCCEEDED(hr) && status == kFound && object) {
    CComQIPtr<Costrail::IJCJob> job(object.p);
    // The key was the job's number; what goes back is its index, the value the record stores as
    // QZJobID.
    hr = job ? job->get_JobIndex(jobIndex) : E_FAIL;
  }
  if (FAILED(hr)) {
    return ReportError<ICItoCCODMapper>(hr, QStringLiteral("CCItoCCODMapper::_GetQZJobFromJCJob - Failed to get QZJob from JCJob"),
                                        nullptr);
  }
  return S_OK;
}
