/*
 * Plays the objects the totaller walks and reports to, so that a test decides what each member
 * adds. A test makes members, puts them into sets and gives the sets to a change event. A walk
 * runs from the event's container to Begin, then through get_Object and Next; UpdateTotals reaches
 * a member by name through GetIDsOfNames and Invoke, which runs the member's script on the totals
 * passed in. OnTotalsChange keeps a list of what the event was told. Objects start with no
 * references, and each Make returns the first one.
 */
#include "totalsfakes.h"

#include "com/bstr.h"

// The test program's own COM module: the doubles and the totaller count on it.
CComModule theModule;

namespace totalstest {

namespace {
// GetIDsOfNames gives this id out and Invoke accepts no other, so both must use the constant.
constexpr DISPID kUpdateTotalsId = 38;
}

// The pointer put into made carries no reference: it lets a test read lastJob, but only while the
// returned pointer or a set keeps the member alive. On failure the result is null and made is left
// untouched.
CComPtr<IPersistentObject> FakeMember::Make(TotalsScript script, CComObject<FakeMember>** made) {
  CComObject<FakeMember>* member = nullptr;
  if (FAILED(CComObject<FakeMember>::CreateInstance(&member))) return {};
  member->script = std::move(script);
  if (made) *made = member;
  return CComPtr<IPersistentObject>(member);
}

HRESULT FakeMember::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT FakeMember::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Takes exactly one name, in exact case, so a lookup that also names arguments is refused.
  if (count != 1 || QString::fromUtf16(names[0]) != QStringLiteral("UpdateTotals")) return DISP_E_UNKNOWNNAME;
  ids[0] = kUpdateTotalsId;
  return S_OK;
}

HRESULT FakeMember::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (id != kUpdateTotalsId || params->cArgs != 2) return DISP_E_MEMBERNOTFOUND;
  // IDispatch passes arguments last first: for UpdateTotals(job, totals), index 0 is the totals
  // and index 1 the job.
  const VARIANT& totalsArg = params->rgvarg[0];
  const VARIANT& jobArg = params->rgvarg[1];
  // Nothing is converted: totals passed as VT_DISPATCH or a job passed by reference is a type
  // mismatch.
  if (totalsArg.vt != VT_UNKNOWN || jobArg.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  // Kept before the totals are looked at, so a test sees the job even when the call fails further
  // on.
  lastJob = jobArg.bstrVal;
  CComQIPtr<ICETotals> totals(totalsArg.punkVal);
  if (!totals) return E_NOINTERFACE;
  // A member without a script adds nothing and succeeds; otherwise the script's result is the
  // call's result, which lets a test play a failing member.
  return script ? script(totals) : S_OK;
}

// ---- set

CComPtr<IPersistentObjectSet> FakeSet::Make(std::vector<CComPtr<IPersistentObject>> members) {
  CComObject<FakeSet>* set = nullptr;
  if (FAILED(CComObject<FakeSet>::CreateInstance(&set))) return {};
  set->members = std::move(members);
  return CComPtr<IPersistentObjectSet>(set);
}

HRESULT FakeSet::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

namespace {

// Stands on the first member from the start and holds a reference to its set, so the set outlives
// the walk.
class FakeIterator : public CComObjectRootEx<CComSingleThreadModel>, public IPersistentObjectIterator {
 public:
  VY_COM_INTERFACES(FakeIterator, VY_COM_ENTRY(IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, IPersistentObjectIterator))
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT Previous(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Next(VARIANT_BOOL* moved) override {
    // With two members the first call moves to 1 and reports true, the second moves to 2 and
    // reports false; get_Object then gives E_FAIL.
    ++position;
    *moved = position < set->members.size() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Object(IPersistentObject** object) override {
    if (position >= set->members.size()) return E_FAIL;
    *object = set->members[position];
    (*object)->AddRef();
    return S_OK;
  }
  HRESULT EqualTo(IPersistentObjectIterator*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT LessThan(IPersistentObjectIterator*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Clone(IPersistentObjectIterator**) override { return E_NOTIMPL; }
  HRESULT IsValid(VARIANT_BOOL*) override { return E_NOTIMPL; }

  CComPtr<CComObject<FakeSet>> set;
  std::size_t position = 0;
};

}  // namespace

// An empty set is no error: the caller gets S_OK, POS_NOT_FOUND and a null iterator, and so has to
// look at the status before using the iterator.
HRESULT FakeSet::Begin(long* status, IPersistentObjectIterator** iterator) {
  *iterator = nullptr;
  if (members.empty()) {
    *status = vyMiddleLayerBusiness::POS_NOT_FOUND;
    return S_OK;
  }
  CComObject<FakeIterator>* made = nullptr;
  if (const HRESULT hr = CComObject<FakeIterator>::CreateInstance(&made); FAILED(hr)) return hr;
  // The cast holds because Make creates every set as a CComObject<FakeSet>; a set made as another
  // class would break it.
  made->set = static_cast<CComObject<FakeSet>*>(this);
  *status = vyMiddleLayerBusiness::POS_FOUND;
  *iterator = made;
  made->AddRef();
  return S_OK;
}

// ---- change event

CComPtr<CComObject<FakeChangeEvent>> FakeChangeEvent::Make(IPersistentObjectSet* details,
                                                           IPersistentObjectSet* addons) {
  CComObject<FakeChangeEvent>* event = nullptr;
  if (FAILED(CComObject<FakeChangeEvent>::CreateInstance(&event))) return {};
  event->details = details;
  event->addons = addons;
  return CComPtr<CComObject<FakeChangeEvent>>(event);
}

// The caller receives a reference of its own and must release it. An event made without details
// gives null and still S_OK.
HRESULT FakeChangeEvent::GetDetailContainer(ICEDetailMemoryContainer** out) {
  IPersistentObjectSet* set = details;
  if (set) set->AddRef();
  *out = reinterpret_cast<ICEDetailMemoryContainer*>(set);
  return S_OK;
}

HRESULT FakeChangeEvent::GetAddonContainer(IAddonMemoryContainer** out) {
  IPersistentObjectSet* set = addons;
  if (set) set->AddRef();
  *out = reinterpret_cast<IAddonMemoryContainer*>(set);
  return S_OK;
}

HRESULT FakeChangeEvent::OnTotalsChange(ICETotals* totals, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  double price = 0;
  (void)totals->GetTotal(CETT_CE_TOTAL_PRICE, &price);
  // Stores the price as it is at this moment, since the totals may change after the call. It stays
  // 0 if it cannot be read.
  heard.push_back({originator, newRow, price});
  return S_OK;
}

// The script holds its own copy of the amounts and can be run again, adding them each time. A kind
// listed twice is incremented twice; a failure stops the loop and leaves the earlier amounts
// added.
TotalsScript Adds(std::vector<std::pair<EnumCETotalType, double>> amounts) {
  return [amounts](ICETotals* totals) {
    for (const auto& [kind, amount] : amounts)
      if (const HRESULT hr = totals->IncrementTotal(kind, amount); FAILED(hr)) return hr;
    return S_OK;
  };
}

}  // namespace totalstest
