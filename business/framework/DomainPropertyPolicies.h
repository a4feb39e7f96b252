// Value policies of the domain properties: for one value type, its VARIANT
// type and the conversions between the typed value and a VARIANT.
//
// A policy P gives:
//   using Value;                         the typed value
//   static constexpr VARTYPE kVarType;   the type a property of P stores
//   static Value Read(const VARIANT&);   the value of a VARIANT already of
//                                        kVarType (text: a new copy)
//   static void ToVariant(Value, VARIANT* out)   a copy into `out`
//   static void Adopt(Value, VARIANT* out)       takes over a getter's result
//   static void Free(Value&)                     lets go of an owned value
#pragma once

#include "com/bstr.h"
#include "com/variant.h"

namespace vyDomainPolicy {

// Builds `out` the way every policy does: the value under its source type,
// changed in place to the target type (a failed change keeps the source
// type), then copied into `out`.
inline void ChangedCopy(VARIANT& source, VARTYPE target, VARIANT* out) {
  (void)VariantChangeType(&source, &source, 0, target);
  (void)VariantCopy(out, &source);
  (void)VariantClear(&source);
}

template <class V, VARTYPE VarType, VARTYPE SourceType = VarType>
struct Scalar {
  using Value = V;
  static constexpr VARTYPE kVarType = VarType;
  static constexpr VARTYPE kSourceType = SourceType;
  static Value Read(const VARIANT& v) {
    if constexpr (SourceType == VT_I4) return static_cast<Value>(v.lVal);
    else if constexpr (SourceType == VT_I2) return static_cast<Value>(VarType == VT_BOOL ? v.boolVal : v.iVal);
    else if constexpr (SourceType == VT_R4) return v.fltVal;
    else if constexpr (SourceType == VT_CY) return v.cyVal;
    else return VarType == VT_DATE ? v.date : v.dblVal;
  }
  static void ToVariant(Value x, VARIANT* out) {
    VARIANT source;
    VariantInit(&source);
    source.vt = SourceType;
    if constexpr (SourceType == VT_I4) source.lVal = static_cast<LONG>(x);
    else if constexpr (SourceType == VT_I2) source.iVal = static_cast<SHORT>(x);
    else if constexpr (SourceType == VT_R4) source.fltVal = x;
    else if constexpr (SourceType == VT_CY) source.cyVal = x;
    else source.dblVal = x;
    ChangedCopy(source, VarType, out);
  }
  static void Adopt(Value x, VARIANT* out) { ToVariant(x, out); }
  static void Free(Value&) {}
};

struct Text {
  using Value = BSTR;
  static constexpr VARTYPE kVarType = VT_BSTR;
  static constexpr VARTYPE kSourceType = VT_BSTR;
  static Value Read(const VARIANT& v) { return SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal)); }
  static void ToVariant(Value x, VARIANT* out) {
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(x, SysStringLen(x));
    ChangedCopy(source, VT_BSTR, out);
  }
  static void Adopt(Value x, VARIANT* out) {
    VariantClear(out);
    out->vt = VT_BSTR;
    out->bstrVal = x ? x : SysAllocString(u"");
  }
  static void Free(Value& x) {
    SysFreeString(x);
    x = nullptr;
  }
};

}  // namespace vyDomainPolicy

// The policies, named after their value type.
struct long_DomainPropertyPolicies : vyDomainPolicy::Scalar<LONG, VT_I4> {};
struct short_DomainPropertyPolicies : vyDomainPolicy::Scalar<SHORT, VT_I2> {};
struct float_DomainPropertyPolicies : vyDomainPolicy::Scalar<float, VT_R4> {};
struct double_DomainPropertyPolicies : vyDomainPolicy::Scalar<double, VT_R8> {};
struct DATE_DomainPropertyPolicies : vyDomainPolicy::Scalar<double, VT_DATE, VT_R8> {};
struct CURRENCY_DomainPropertyPolicies : vyDomainPolicy::Scalar<CY, VT_CY> {};
struct VARIANT_BOOL_DomainPropertyPolicies : vyDomainPolicy::Scalar<SHORT, VT_BOOL, VT_I2> {};
struct BSTR_DomainPropertyPolicies : vyDomainPolicy::Text {};
// An enumeration stored as a 32-bit value.
template <class E>
struct Enum_DomainPropertyPolicies : vyDomainPolicy::Scalar<E, VT_I4> {};

// The custom policies behave as their base type; their property descriptions make
// properties that keep a baseline (QZDomainProperty).
struct QZCustomBstr_DomainPropertyPolicies : BSTR_DomainPropertyPolicies {
  static constexpr bool kKeepsBaseline = true;
};
struct QZCustomDate_DomainPropertyPolicies : DATE_DomainPropertyPolicies {
  static constexpr bool kKeepsBaseline = true;
};
struct QZCustomVariantBool_DomainPropertyPolicies : VARIANT_BOOL_DomainPropertyPolicies {
  static constexpr bool kKeepsBaseline = true;
};
struct QZCustomLong_DomainPropertyPolicies : long_DomainPropertyPolicies {
  static constexpr bool kKeepsBaseline = true;
};
