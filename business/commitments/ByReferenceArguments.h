// Out-arguments before the last one of a dispatch member (such as the
// transaction handler's GetNonCostedTax(id, double* tax, VARIANT_BOOL* sent)):
// a late-bound caller passes them by reference (VT_BYREF with the value's
// type), and the member writes through to the caller's variable.  Any other
// form is a type mismatch.
#pragma once

#include "com/dispatch.h"

namespace vycom::dispatch {

template <class T, VARTYPE Vt>
struct ByReferenceArg {
  T* target = nullptr;
  HRESULT Load(const VARIANT& source) {
    if (source.vt != (VT_BYREF | Vt) || !source.byref) return DISP_E_TYPEMISMATCH;
    target = static_cast<T*>(source.byref);
    return S_OK;
  }
  T* Get() { return target; }
};

template <>
struct InArg<short*> : ByReferenceArg<short, VT_I2> {};
template <>
struct InArg<double*> : ByReferenceArg<double, VT_R8> {};

}  // namespace vycom::dispatch
