// The plain property accessors of the change event and its detail: a get
// runs the object's read check and copies the typed value out; a put wraps
// the value in a VARIANT of its C type (a date as VT_R8, a flag as VT_I2),
// runs the object's pre-put check and stores it marked changed.  Neither
// reports anything of its own: the checks report their refusals.
#pragma once

#include "business/ChangeManagementEnums.h"
#include "business/framework/DomainProperty.h"
#include "com/variant.h"
#include "suite/dataaccess/vyStringCollection.h"

namespace changeevents {

// A property's stored value, without the read check (for the object's own
// questions, such as the validation helper's).
template <class Policy, class T>
[[nodiscard]] HRESULT StoredValue(T& object, const char* name, typename Policy::Value* out) {
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(object.GetDomainProperty(CComBSTR(QString::fromLatin1(name))));
  return typed ? typed->GetTypedValue(out) : E_UNEXPECTED;
}

template <class Policy, class T>
[[nodiscard]] HRESULT PlainGet(T& object, const char* name, typename Policy::Value* out) {
  if (!out) return E_POINTER;
  const CComBSTR key(QString::fromLatin1(name));
  HRESULT hr = object.BeforePropertyGet(key);
  if (FAILED(hr)) return hr;
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(object.GetDomainProperty(key));
  return typed ? typed->GetTypedValue(out) : E_UNEXPECTED;
}

// The value as the pre-put check sees it: under its C type.
template <class Policy>
CComVariant ProposedValue(typename Policy::Value value) {
  CComVariant proposed;
  Policy::ToVariant(value, &proposed);
  if (Policy::kSourceType != Policy::kVarType) (void)VariantChangeType(&proposed, &proposed, 0, Policy::kSourceType);
  return proposed;
}

template <class Policy, class T>
[[nodiscard]] HRESULT PlainPut(T& object, const char* name, typename Policy::Value value) {
  const CComBSTR key(QString::fromLatin1(name));
  HRESULT hr = object.BeforePropertyPut(key, ProposedValue<Policy>(value));
  if (FAILED(hr)) return hr;
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(object.GetDomainProperty(key));
  return typed ? typed->PutTypedValue(value, true) : E_UNEXPECTED;
}

}  // namespace changeevents

struct StringCollection_DomainPropertyPolicies;

// The value policies of the change events' and details' properties.
namespace changeevents::policies {
using Long = long_DomainPropertyPolicies;
using Text = BSTR_DomainPropertyPolicies;
using Date = DATE_DomainPropertyPolicies;
using Flag = VARIANT_BOOL_DomainPropertyPolicies;
using Amount = double_DomainPropertyPolicies;
using DetailKind = Enum_DomainPropertyPolicies<EnumDetailType>;
using Status = Enum_DomainPropertyPolicies<EnumCEStatusType>;
using EstimateStatus = Enum_DomainPropertyPolicies<EnumCEEstimateStatusType>;
using Pricing = Enum_DomainPropertyPolicies<EnumCEPricingMethodType>;
using Links = StringCollection_DomainPropertyPolicies;
}  // namespace changeevents::policies

// A string collection held as VT_DISPATCH (the file links).  The getter
// hands out a counted reference that the caller releases.
struct StringCollection_DomainPropertyPolicies {
  using Value = vyComUtils::IStringCollection*;
  static constexpr VARTYPE kVarType = VT_DISPATCH;
  static constexpr VARTYPE kSourceType = VT_DISPATCH;
  static Value Read(const VARIANT& v) {
    Value collection = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal) {
      (void)v.pdispVal->QueryInterface(IIDOf<vyComUtils::IStringCollection>, reinterpret_cast<void**>(&collection));
    }
    return collection;
  }
  static void ToVariant(Value x, VARIANT* out) {
    VariantClear(out);
    out->vt = VT_DISPATCH;
    out->pdispVal = x;
    if (x) x->AddRef();
  }
  static void Adopt(Value x, VARIANT* out) {
    VariantClear(out);
    out->vt = VT_DISPATCH;
    out->pdispVal = x;
  }
  static void Free(Value& x) {
    if (x) x->Release();
    x = nullptr;
  }
};
