// The plain property accessors of the change event and its detail: a get
// runs the object's read check and copies the typed value out; a put wraps
// the value in a VARIANT of its C type (a date as VT_R8, a flag as VT_I2),
// runs the object's pre-put check and stores it marked changed.  Neither
// reports anything of its own: the checks report their refusals.
#pragma once

#include "business/ChangeManagementEnums.h"
#include "business/framework/DomainProperty.h"
#include "business/framework/PersistentObjectImpl.h"
#include "com/variant.h"
#include "suite/dataaccess/vyStringCollection.h"

#include <type_traits>

namespace changeevents {

// A property's name as the objects take it.
inline CComBSTR Name(const char* name) { return CComBSTR(QString::fromLatin1(name)); }

// An accessor's property name (plain ASCII, short) as text to look up by,
// without making a string of it.
class PropertyKey {
 public:
  explicit PropertyKey(const char* name) {
    while (name[size_] != '\0' && size_ < kLongest) {
      text_[size_] = static_cast<char16_t>(static_cast<unsigned char>(name[size_]));
      ++size_;
    }
    longer_ = name[size_] != '\0';
  }
  bool Fits() const { return !longer_; }
  QStringView View() const { return QStringView(text_, size_); }

 private:
  static constexpr qsizetype kLongest = 63;
  char16_t text_[kLongest];
  qsizetype size_ = 0;
  bool longer_ = false;
};

// The object's property of that name, found without making a string of it
// (a name too long for a key is looked up as a string).
template <class T>
CDomainPropertyBase* PropertyNamed(T& object, const char* name) {
  const PropertyKey key(name);
  return key.Fits() ? object.FindDomainProperty(key.View()) : object.GetDomainProperty(CComBSTR(QString::fromLatin1(name)));
}

// A property's stored value, without the read check (for the object's own
// questions, such as the validation helper's).
template <class Policy, class T>
[[nodiscard]] HRESULT StoredValue(T& object, const char* name, typename Policy::Value* out) {
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(PropertyNamed(object, name));
  return typed ? typed->GetTypedValue(out) : E_UNEXPECTED;
}

// Whether the class reads with the framework's own read check, which needs
// only the property found (a class with a check of its own is asked by name).
template <class T>
concept FrameworkReadCheck =
    std::is_same_v<decltype(&T::BeforePropertyGet), HRESULT (IPersistentObjectImpl<T>::*)(const CComBSTR&)>;

template <class Policy, class T>
[[nodiscard]] HRESULT PlainGet(T& object, const char* name, typename Policy::Value* out) {
  if (!out) return E_POINTER;
  CDomainPropertyBase* property = nullptr;
  HRESULT hr = S_OK;
  if constexpr (FrameworkReadCheck<T>) {
    // Looked up once; a name not found, or a failed look-up, takes the
    // path by name below, which reports it.
    const PropertyKey key(name);
    try {
      if (key.Fits() && (property = object.FindDomainProperty(key.View()))) hr = object.ReadCheck(property);
    } catch (...) {
      property = nullptr;
    }
  }
  if (!property) {
    const CComBSTR key(QString::fromLatin1(name));
    hr = object.BeforePropertyGet(key);
    property = object.GetDomainProperty(key);
  }
  if (FAILED(hr)) return hr;
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(property);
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
using Short = short_DomainPropertyPolicies;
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
