/*
 * Calls the owning order's members late-bound. The public methods hand a member name to Call,
 * which looks up the DISPID and invokes it. The answer arrives in a VARIANT that is checked or
 * converted before the out-parameter is filled, so a failing step comes back as its HRESULT.
 */
#include "business/commitments/CommitmentCOParent.h"

#include "com/bstr.h"
#include "com/dispatch.h"

namespace commitments {

HRESULT CommitmentCOParent::Call(const char* name, WORD flags, VARIANT* args, UINT count, VARIANT* result) const {
  CComQIPtr<IDispatch> dispatch(parent_);
  if (!dispatch) return E_NOINTERFACE;
  CComBSTR member(QString::fromLatin1(name));
  LPOLESTR names[] = {member.m_str};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
  if (FAILED(hr)) return hr;
  // No named arguments are passed. IDispatch reads the array last argument first, so a caller with
  // several must reverse them.
  DISPPARAMS params{args, nullptr, count, 0};
  return dispatch->Invoke(id, GUID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

HRESULT CommitmentCOParent::DetailSet(IUnknown** set) const {
  if (!set) return E_POINTER;
  *set = nullptr;
  CComVariant result;
  const HRESULT hr = Call("GetCCODSet", DISPATCH_METHOD, nullptr, 0, &result);
  if (FAILED(hr)) return hr;
  // Both types keep their pointer in the same union slot, and IDispatch derives from IUnknown, so
  // punkVal serves either.
  if ((result.vt != VT_UNKNOWN && result.vt != VT_DISPATCH) || !result.punkVal) return E_FAIL;
  return result.punkVal->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(set));
}

HRESULT CommitmentCOParent::ID(long* id) const {
  CComVariant result;
  HRESULT hr = Call("ID", DISPATCH_PROPERTYGET, nullptr, 0, &result);
  if (SUCCEEDED(hr)) hr = result.ChangeType(VT_I4);
  if (SUCCEEDED(hr)) *id = result.lVal;
  return hr;
}

HRESULT CommitmentCOParent::APVendorID(BSTR* vendor) const {
  CComVariant result;
  HRESULT hr = Call("APVendorID", DISPATCH_PROPERTYGET, nullptr, 0, &result);
  if (SUCCEEDED(hr)) hr = result.ChangeType(VT_BSTR);
  if (SUCCEEDED(hr)) *vendor = SysAllocString(result.bstrVal);
  return hr;
}

HRESULT CommitmentCOParent::UpdateTotal(double amount) const {
  CComVariant argument(amount);
  return Call("UpdateTotal", DISPATCH_METHOD, &argument, 1, nullptr);
}

}  // namespace commitments
