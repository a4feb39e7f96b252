#include "business/shared/CETotaller.h"

#include "business/Alterwise_i.h"
#include "business/IChangeEvent.h"
#include "business/IChangeEventDetail.h"
#include "business/framework/MembersVersion.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "suite/jobcostdata/store.h"
#include "win/module.h"

#include <algorithm>

namespace {

#define CE_TOTALLER_TIMING(method) qzTiming timing("CCETotaller::" method, __FILE__)

// The add-on's interface (dual): the totaller calls its UpdateTotals by name,
// so that it needs no more of the add-on than the add-on publishes for
// automation.
constexpr IID kIID_IAddon = MakeGuid("806140DB-1A09-4826-A92C-538F37FC20F7");

// Every COM interface begins with IUnknown's slots, so a container handed out
// under its own interface is also its IUnknown for QueryInterface.
template <class Container>
IUnknown* AsUnknown(Container* container) {
  return reinterpret_cast<IUnknown*>(container);
}

HRESULT UpdateDetailTotals(IUnknown* member, BSTR jcJob, ICETotals* totals) {
  CComQIPtr<IChangeEventDetail> detail(member);
  if (!detail) return E_FAIL;
  return detail->UpdateTotals(jcJob, &totals);
}

HRESULT UpdateAddonTotals(IUnknown* member, BSTR jcJob, ICETotals* totals) {
  CComPtr<IDispatch> addon;
  if (FAILED(member->QueryInterface(kIID_IAddon, reinterpret_cast<void**>(&addon))) || !addon) return E_FAIL;
  CComBSTR name(u"UpdateTotals");
  LPOLESTR names[] = {name.m_str};
  DISPID id = 0;
  if (const HRESULT hr = addon->GetIDsOfNames(GUID_NULL, names, 1, 0, &id); FAILED(hr)) return hr;
  CComVariant arguments[2];  // last argument first
  arguments[0] = CComVariant(static_cast<IUnknown*>(totals));
  arguments[1] = CComVariant(jcJob);
  DISPPARAMS params{arguments, nullptr, 2, 0};
  CComVariant result;
  EXCEPINFO exception{};
  return addon->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, nullptr);
}

// Hands each member of a set to `step`, in the set's order.
template <class Step>
HRESULT WalkSet(IUnknown* container, Step&& step) {
  if (!container) return E_FAIL;
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set(container);
  if (!set) return E_FAIL;
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  if (const HRESULT hr = set->Begin(&status, &iterator); FAILED(hr)) return hr;
  if (status != 0 || !iterator) return S_OK;
  for (VARIANT_BOOL more = VARIANT_TRUE; more != VARIANT_FALSE;) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
    if (const HRESULT hr = iterator->get_Object(&object); FAILED(hr)) return hr;
    if (!object) return E_FAIL;
    if (const HRESULT hr = step(object.p); FAILED(hr)) return hr;
    if (const HRESULT hr = iterator->Next(&more); FAILED(hr)) return hr;
  }
  return S_OK;
}

// The object's identity: the same pointer whichever interface it is reached by.
CComPtr<IUnknown> IdentityOf(IUnknown* object) {
  CComPtr<IUnknown> identity;
  if (object) (void)object->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&identity));
  return identity;
}

}  // namespace

CCETotaller::~CCETotaller() { _ReleaseSinks(); }

QString CCETotaller::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CETotaller, "CETotaller", "Brackwater Change Management CETotaller Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

// ---- ICETotaller

HRESULT CCETotaller::CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  CE_TOTALLER_TIMING("CalculateTotals");
  return Calculate(nullptr, originator, newRow);
}

HRESULT CCETotaller::MemberChanged(IUnknown* member, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  CE_TOTALLER_TIMING("MemberChanged");
  const CComPtr<IUnknown> changed = IdentityOf(member);
  return Calculate(sharesKnown_ && changed ? changed.p : nullptr, originator, newRow);
}

HRESULT CCETotaller::Calculate(IUnknown* changed, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  if (suspendCount_ > 0) return S_OK;
  // The lines of one job look up the same cost codes and categories.
  const vysuite::jc::LookupScope lookups;
  // The members write into the current totals while they compute; a failure
  // part way gives back the totals of the last complete calculation, so that
  // half-summed totals are never read or stored as the event's totals.
  Totals complete;
  std::swap(complete, current_);
  try {
    HRESULT hr = CalculateDetailTotals(changed);
    if (SUCCEEDED(hr)) hr = CalculateAddonTotals();
    if (FAILED(hr)) {
      std::swap(current_, complete);
      return hr;
    }
    _SetTotal(CETT_CE_TOTAL_PRICE, _GetTotal(CETT_ACCUMULATOR_AMOUNT));
    _SetTotal(CETT_CE_TOTAL_ESTIMATE, _GetTotal(CETT_ACCUMULATOR_COST));
    if (!initialTaken_) {
      initial_ = current_;
      initialTaken_ = true;
    }
    TellSinks(originator, newRow);
    return S_OK;
  } catch (...) {
    ForgetShares();
    std::swap(current_, complete);
    return E_FAIL;
  }
}

void CCETotaller::TellSinks(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  CComPtr<ICETotals> self(static_cast<ICETotals*>(this));
  // A sink may remove itself while it is told: walk a copy.
  const std::vector<ICETotalsSink*> sinks = sinks_;
  for (ICETotalsSink* sink : sinks)
    if (sink) (void)sink->OnTotalsChange(self, originator, newRow);
}

// Each detail adds its share in the set's order.  A detail that is not the
// changed one and whose share is known adds that share again without being
// asked; the sums come out as a walk asking every detail gives them.  While
// the set's members and their order are as the shares saw them, the shares
// are gone through without walking the set.
HRESULT CCETotaller::CalculateDetailTotals(IUnknown* changed) {
  CE_TOTALLER_TIMING("CalculateDetailTotals");
  const std::optional<ULONGLONG> version = DetailSetVersion();
  const bool unchanged = changed && sharesKnown_ && version && version == sharesVersion_;
  const HRESULT hr = unchanged ? ReplayDetailShares(changed) : WalkDetailShares(changed);
  sharesKnown_ = SUCCEEDED(hr) && !runningTotalRead_;
  sharesVersion_ = sharesKnown_ ? version : std::nullopt;
  if (!sharesKnown_) {
    shares_.clear();
    increments_.clear();
  }
  return hr;
}

HRESULT CCETotaller::WalkDetailShares(IUnknown* changed) {
  KeptShares previous;
  if (changed) {
    previous.shares.swap(shares_);
    previous.increments.swap(increments_);
  }
  ForgetShares();
  size_t hint = 0;
  return WalkSet(detailContainer_, [&](IUnknown* detail) { return AddDetailShare(detail, changed, previous, hint); });
}

HRESULT CCETotaller::AddDetailShare(IUnknown* detail, IUnknown* changed, const KeptShares& previous, size_t& hint) {
  const CComPtr<IUnknown> identity = IdentityOf(detail);
  if (!identity) return E_FAIL;
  // The set mostly keeps its order between calculations: look where the
  // last match left off first, the changed detail's place included.
  const std::vector<Share>& kept = previous.shares;
  const auto known = hint < kept.size() && kept[hint].member == identity.p
                   ? kept.begin() + static_cast<std::ptrdiff_t>(hint)
                   : std::find_if(kept.begin(), kept.end(), [&](const Share& share) { return share.member == identity.p; });
  if (known != kept.end()) hint = static_cast<size_t>(known - kept.begin()) + 1;
  shares_.push_back(Share{identity.p, increments_.size(), 0});
  if (known == kept.end() || identity.p == changed) {
    if (const HRESULT hr = AskDetail(detail); FAILED(hr)) return hr;
  } else {
    AddKeptShare(*known, previous.increments);
  }
  shares_.back().count = increments_.size() - shares_.back().first;
  return S_OK;
}

// The shares in the order they were taken, the changed detail asked again in
// its place.  The increments are laid out anew in that order.
HRESULT CCETotaller::ReplayDetailShares(IUnknown* changed) {
  std::vector<Increment> kept;
  kept.swap(increments_);
  increments_.reserve(kept.size());
  for (Share& share : shares_) {
    const size_t first = increments_.size();
    if (share.member == changed) {
      if (const HRESULT hr = AskDetail(changed); FAILED(hr)) return hr;
    } else {
      AddKeptShare(share, kept);
    }
    share.first = first;
    share.count = increments_.size() - first;
  }
  return S_OK;
}

// Adds a share kept in `from` again, and keeps it at the end of increments_.
void CCETotaller::AddKeptShare(const Share& share, const std::vector<Increment>& from) {
  const auto begin = from.begin() + static_cast<std::ptrdiff_t>(share.first);
  const auto end = begin + static_cast<std::ptrdiff_t>(share.count);
  for (auto increment = begin; increment != end; ++increment) current_.Add(increment->kind, increment->value);
  increments_.insert(increments_.end(), begin, end);
}

// The detail adds its amounts; what it adds is kept at the end of
// increments_.
HRESULT CCETotaller::AskDetail(IUnknown* detail) {
  recording_ = true;
  CComPtr<ICETotals> held(static_cast<ICETotals*>(this));
  const HRESULT hr = UpdateDetailTotals(detail, jcJobId_, held);
  recording_ = false;
  return hr;
}

// The detail set's version; none when the set keeps none (its members are
// then walked every time).
std::optional<ULONGLONG> CCETotaller::DetailSetVersion() const {
  CComQIPtr<vyMemoryContainer::IMembersVersion> versioned(detailContainer_.p);
  ULONGLONG version = 0;
  if (!versioned || FAILED(versioned->GetMembersVersion(&version))) return std::nullopt;
  return version;
}

void CCETotaller::ForgetShares() {
  shares_.clear();
  increments_.clear();
  sharesKnown_ = false;
  sharesVersion_.reset();
  runningTotalRead_ = false;
  recording_ = false;
}

HRESULT CCETotaller::CalculateAddonTotals() {
  CE_TOTALLER_TIMING("CalculateAddonTotals");
  return WalkSet(addonContainer_, [&](IUnknown* addon) {
    CComPtr<ICETotals> held(static_cast<ICETotals*>(this));
    return UpdateAddonTotals(addon, jcJobId_, held);
  });
}

HRESULT CCETotaller::SetContainerAccess(IChangeEventDetailAccess* access) {
  CE_TOTALLER_TIMING("SetContainerAccess");
  if (!access) return E_INVALIDARG;
  ICEDetailMemoryContainer* details = nullptr;
  if (const HRESULT hr = access->GetDetailContainer(&details); FAILED(hr)) return hr;
  detailContainer_.Attach(AsUnknown(details));
  IAddonMemoryContainer* addons = nullptr;
  if (const HRESULT hr = access->GetAddonContainer(&addons); FAILED(hr)) return hr;
  addonContainer_.Attach(AsUnknown(addons));
  ForgetShares();
  return S_OK;
}

std::vector<ICETotalsSink*>::iterator CCETotaller::_FindSink(ICETotalsSink* sink) {
  CE_TOTALLER_TIMING("_FindSink");
  return std::find(sinks_.begin(), sinks_.end(), sink);
}

HRESULT CCETotaller::AddSink(ICETotalsSink* sink) {
  CE_TOTALLER_TIMING("AddSink");
  if (_FindSink(sink) == sinks_.end()) sinks_.push_back(sink);
  return S_OK;
}

HRESULT CCETotaller::RemoveSink(ICETotalsSink* sink) {
  CE_TOTALLER_TIMING("RemoveSink");
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
  return S_OK;
}

HRESULT CCETotaller::SetChangeEventID(LONG id) {
  CE_TOTALLER_TIMING("SetChangeEventID");
  changeEventId_ = id;
  return S_OK;
}

HRESULT CCETotaller::ReleaseContainers() {
  CE_TOTALLER_TIMING("ReleaseContainers");
  detailContainer_.Release();
  addonContainer_.Release();
  ForgetShares();
  return S_OK;
}

HRESULT CCETotaller::UpdateInitialTotals() {
  CE_TOTALLER_TIMING("UpdateInitialTotals");
  try {
    initial_ = current_;
    initialTaken_ = true;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CCETotaller::Suspend(VARIANT_BOOL suspend) {
  CE_TOTALLER_TIMING("Suspend");
  if (suspend == VARIANT_TRUE)
    ++suspendCount_;
  else if (suspendCount_ > 0)
    --suspendCount_;
  return S_OK;
}

HRESULT CCETotaller::SetJCJobID(BSTR jcJob) {
  CE_TOTALLER_TIMING("SetJCJobID");
  jcJobId_ = jcJob ? CComBSTR(jcJob) : CComBSTR(u"");
  ForgetShares();  // a detail's share depends on the job's cost codes
  return S_OK;
}

HRESULT CCETotaller::IsSuspended(VARIANT_BOOL* suspended) {
  CE_TOTALLER_TIMING("IsSuspended");
  if (!suspended) return E_POINTER;
  *suspended = suspendCount_ > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- ICETotals

double CCETotaller::Totals::Get(long kind) const {
  if (Known(kind)) return known_[static_cast<size_t>(kind)];
  const auto found = other_.find(kind);
  return found == other_.end() ? 0.0 : found->second;
}

void CCETotaller::Totals::Set(long kind, double value) {
  if (Known(kind))
    known_[static_cast<size_t>(kind)] = value;
  else
    other_[kind] = value;
}

void CCETotaller::Totals::Add(long kind, double value) {
  if (Known(kind))
    known_[static_cast<size_t>(kind)] += value;
  else
    other_[kind] += value;
}

double CCETotaller::_GetTotal(long kind) const {
  CE_TOTALLER_TIMING("_GetTotal");
  return current_.Get(kind);
}

double CCETotaller::_GetInitialTotal(long kind) {
  CE_TOTALLER_TIMING("_GetInitialTotal");
  if (!initialTaken_) (void)CalculateTotals(CETO_OTHER, VARIANT_FALSE);
  return initial_.Get(kind);
}

void CCETotaller::_SetTotal(long kind, double value) {
  CE_TOTALLER_TIMING("_SetTotal");
  current_.Set(kind, value);
}

void CCETotaller::_IncrementTotal(long kind, double value) {
  CE_TOTALLER_TIMING("_IncrementTotal");
  _SetTotal(kind, _GetTotal(kind) + value);
}

HRESULT CCETotaller::GetTotal(EnumCETotalType kind, double* value) {
  CE_TOTALLER_TIMING("GetTotal");
  if (!value) return E_POINTER;
  if (recording_) runningTotalRead_ = true;
  *value = _GetTotal(kind);
  return S_OK;
}

HRESULT CCETotaller::GetInitialTotal(EnumCETotalType kind, double* value) {
  CE_TOTALLER_TIMING("GetInitialTotal");
  if (!value) return E_POINTER;
  *value = _GetInitialTotal(kind);
  return S_OK;
}

HRESULT CCETotaller::Refresh() {
  CE_TOTALLER_TIMING("Refresh");
  const HRESULT hr = CalculateTotals(CETO_OTHER, VARIANT_FALSE);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CCETotaller::IncrementTotal(EnumCETotalType kind, double value) {
  CE_TOTALLER_TIMING("IncrementTotal");
  try {
    if (recording_) increments_.push_back(Increment{kind, value});
    _IncrementTotal(kind, value);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CCETotaller::SetTotal(EnumCETotalType kind, double value) {
  CE_TOTALLER_TIMING("SetTotal");
  try {
    if (recording_) runningTotalRead_ = true;
    _SetTotal(kind, value);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// ---- ISupportCloning

HRESULT CCETotaller::ReportCloneFailure(HRESULT hr, const char* text) {
  return ReportError(hr, QString::fromLatin1(text), "CCETotaller::Clone");
}

HRESULT CCETotaller::Clone(IUnknown** clone) {
  CE_TOTALLER_TIMING("Clone");
  if (!clone) return E_POINTER;
  *clone = nullptr;
  CComObject<CCETotaller>* made = nullptr;
  HRESULT hr = CComObject<CCETotaller>::CreateInstance(&made);
  if (FAILED(hr) || !made)
    return ReportCloneFailure(FAILED(hr) ? hr : E_FAIL, "CCETotaller::Clone() - CreateInstance failed.");
  CComPtr<IUnknown> unknown;
  hr = made->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&unknown));
  if (FAILED(hr) || !unknown) {
    delete made;
    return ReportCloneFailure(FAILED(hr) ? hr : E_FAIL, "CCETotaller::Clone() - QueryInterface failed.");
  }
  CComQIPtr<vyFactoryManager::IObjectInitializer> initializer(GetFactoryManager());
  if (!initializer)
    return ReportCloneFailure(E_FAIL, "CCETotaller::Clone() - failed to retrieve from the factory manager");
  if (hr = initializer->InitObject(unknown); FAILED(hr))
    return ReportCloneFailure(hr, "CCETotaller::Clone() - InitObject failed.");
  made->changeEventId_ = changeEventId_;
  made->jcJobId_ = jcJobId_;
  made->initialTaken_ = initialTaken_;
  made->initial_ = initial_;
  made->current_ = current_;
  *clone = unknown.Detach();
  return S_OK;
}
