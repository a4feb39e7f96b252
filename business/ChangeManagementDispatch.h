// The enumerations of Alterwise's type library travel in a VARIANT as
// 32-bit integers (VT_I4), as the type library declares them.
#pragma once

#include "business/ChangeManagementEnums.h"
#include "com/dispatch.h"

namespace vycom::dispatch {

template <class E>
struct EnumDispType : ScalarDispType<E, VT_I4> {
  static E From(const VARIANT& v) { return static_cast<E>(v.lVal); }
  static HRESULT Put(VARIANT* v, E value) {
    v->vt = VT_I4;
    v->lVal = static_cast<LONG>(value);
    return S_OK;
  }
};

template <> struct DispType<EnumCEStatusType> : EnumDispType<EnumCEStatusType> {};
template <> struct DispType<EnumCEPricingMethodType> : EnumDispType<EnumCEPricingMethodType> {};
template <> struct DispType<EnumCEEstimateStatusType> : EnumDispType<EnumCEEstimateStatusType> {};
template <> struct DispType<EnumRestrictedModeType> : EnumDispType<EnumRestrictedModeType> {};
template <> struct DispType<EnumDetailType> : EnumDispType<EnumDetailType> {};
template <> struct DispType<EnumTransactionPopuateFor> : EnumDispType<EnumTransactionPopuateFor> {};
template <> struct DispType<QZChangeManagementObjectReadOnlyStatusEnum>
    : EnumDispType<QZChangeManagementObjectReadOnlyStatusEnum> {};

}  // namespace vycom::dispatch
