// Prefills of a memory container: property values that the container puts
// into every member it holds when the value is given, and into every new
// member that joins the set later.  IObject is the members' own dual
// interface, through whose PrefillProperty(name, value) a member takes a
// prefill (what it does with it is its class's business).
//
// The prefills are kept by name in VarBstrCmp order (user default locale, no
// flags: letter case counts), which is also the order in which they are put
// into a new member, after the ones a member must have first.
#pragma once

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"

#include <array>
#include <map>

namespace vyPrefill {

// The prefills a new member takes before all others, in this order: its
// pricing method first, then the job and the contract, which the member's
// other properties depend on.  The job and the contract are put only then.
inline constexpr std::array<const OLECHAR*, 3> kFirstPrefills = {u"PricingMethod", u"QZJobID", u"Contract"};
inline bool PutFirstOnly(const CComBSTR& name) { return name == kFirstPrefills[1] || name == kFirstPrefills[2]; }

}  // namespace vyPrefill

template <class Container, class IObject>
class CPrefillPropertyImpl {
 public:
  // Records the prefill (a later value of the same name replaces the
  // earlier one) and, unless `doNotUpdate`, puts it into every member of
  // `set` in the set's order.  The prefill stays recorded whatever happens
  // to the members: E_FAIL when a member cannot be had or lacks IObject,
  // else the first failure of the walk or of a member's PrefillProperty.
  // Nothing is reported: the container hands the result back as it is.
  [[nodiscard]] HRESULT SetPrefill(BSTR name, VARIANT value, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                                   VARIANT_BOOL doNotUpdate) noexcept {
    try {
      prefills_[CComBSTR(name)] = CComVariant(value);
      if (!set || doNotUpdate != VARIANT_FALSE) return S_OK;
      return PutIntoMembers(name, value, set);
    } catch (...) {
      return E_FAIL;
    }
  }

  // Puts every recorded prefill into one object: the first ones in their
  // fixed order, then the map in its order.  A member that refuses one
  // prefill still gets the others; an object without IObject gets none.
  [[nodiscard]] HRESULT ApplyPrefills(IUnknown* object) {
    if (!object) return E_POINTER;
    CComPtr<IObject> member;
    if (FAILED(object->QueryInterface(IIDOf<IObject>, reinterpret_cast<void**>(&member))) || !member) return S_OK;
    for (const OLECHAR* first : vyPrefill::kFirstPrefills) {
      const auto found = prefills_.find(CComBSTR(first));
      if (found != prefills_.end()) (void)member->PrefillProperty(found->first, found->second);
    }
    for (const auto& [name, value] : prefills_) {
      if (!vyPrefill::PutFirstOnly(name)) (void)member->PrefillProperty(name, value);
    }
    return S_OK;
  }

  // The target's prefills become a copy of these (for a clone).
  [[nodiscard]] HRESULT TransferPrefills(Container* target) {
    if (!target) {
      return vyErrorReport::ReportNoClass(E_FAIL,
                                         QStringLiteral("CPrefillPropertyImpl::TransferPrefills() dynamic_cast failed."));
    }
    CPrefillPropertyImpl& other = *target;
    if (&other != this) other.prefills_ = prefills_;
    return S_OK;
  }

  // The recorded prefills, by name.
  const std::map<CComBSTR, CComVariant>& Prefills() const { return prefills_; }

 private:
  HRESULT PutIntoMembers(BSTR name, const VARIANT& value, vyMiddleLayerBusiness::IPersistentObjectSet* set) {
    long status = vyMiddleLayerBusiness::POS_UNDETERMINED;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    HRESULT hr = set->Begin(&status, &iterator);
    if (FAILED(hr)) return hr;
    if (status != vyMiddleLayerBusiness::POS_FOUND || !iterator) return S_OK;
    for (VARIANT_BOOL more = VARIANT_TRUE; more != VARIANT_FALSE;) {
      CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
      if (FAILED(iterator->get_Object(&object)) || !object) return E_FAIL;
      CComPtr<IObject> member;
      if (FAILED(object->QueryInterface(IIDOf<IObject>, reinterpret_cast<void**>(&member))) || !member) return E_FAIL;
      hr = member->PrefillProperty(name, value);
      if (FAILED(hr)) return hr;
      hr = iterator->Next(&more);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  std::map<CComBSTR, CComVariant> prefills_;
};
