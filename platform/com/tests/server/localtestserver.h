// The local server of the runtime's tests (vycom_localserver): one counter
// object for every client, reached through its typed proxy.
#pragma once

#include "com/dispatch.h"
#include "com/localserver.h"
#include "com/ptr.h"

struct ITestCounter : IDispatch {
  // Keeps the three values (a null text stays null).
  virtual HRESULT Remember(VARIANT_BOOL flag, BSTR text, long number) = 0;
  // The values kept last (a new copy of the text).
  virtual HRESULT Recall(VARIANT_BOOL* flag, BSTR* text, long* number) = 0;
  virtual HRESULT get_ProcessId(long* id) = 0;
  // Answers after `milliseconds`.
  virtual HRESULT Pause(long milliseconds) = 0;
  // Fails with E_INVALIDARG and the description "no such thing".
  virtual HRESULT Fail() = 0;
};
template <> inline constexpr IID IIDOf<ITestCounter> = MakeGuid("6A0E4C2B-31F5-4B7D-9C8E-2D4F6A8B0C13");

VY_DISPATCH_TABLE(ITestCounter,
                  DispMethod<&ITestCounter::Remember>("Remember", 1),
                  DispMethod<&ITestCounter::Recall>("Recall", 2),
                  DispGet<&ITestCounter::get_ProcessId>("ProcessId", 3),
                  DispMethod<&ITestCounter::Pause>("Pause", 4),
                  DispMethod<&ITestCounter::Fail>("Fail", 5))

inline constexpr CLSID CLSID_TestCounter = MakeGuid("0B7D3F61-8E2A-4C95-A1D4-73E5B9C20F48");
inline constexpr GUID APPID_TestLocalServer = MakeGuid("5C19E8A3-7D42-4F06-B8E1-9A3C5D7F2B64");
inline constexpr char kLocalServerProgram[] = "vycom_localserver";
inline constexpr char kLocalClientProgram[] = "vycom_localclient";

// The counter's proxy in a client process: each call through the remote
// object's IDispatch.
class TestCounterProxy final : public ITestCounter {
 public:
  explicit TestCounterProxy(IDispatch* remote) : remote_(remote) {}

  static HRESULT Make(IDispatch* remote, void** out) {
    auto* proxy = new TestCounterProxy(remote);
    proxy->AddRef();
    *out = static_cast<ITestCounter*>(proxy);
    return S_OK;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IIDOf<ITestCounter>) {
      *out = static_cast<ITestCounter*>(this);
      AddRef();
      return S_OK;
    }
    return remote_->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG count = --count_;
    if (count == 0) delete this;
    return count;
  }
  HRESULT GetTypeInfoCount(UINT* count) override { return remote_->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return remote_->GetTypeInfo(index, lcid, info);
  }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return remote_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    return remote_->Invoke(id, iid, lcid, flags, params, result, excepInfo, argErr);
  }

  HRESULT Remember(VARIANT_BOOL flag, BSTR text, long number) override {
    CComVariant a(flag != VARIANT_FALSE), b(static_cast<const OLECHAR*>(text)), c(number);
    return CallThroughDispatch(remote_, 1, DISPATCH_METHOD, {&a, &b, &c}, nullptr);
  }
  HRESULT Recall(VARIANT_BOOL* flag, BSTR* text, long* number) override {
    if (!flag || !text || !number) return E_POINTER;
    // The last pointer is the member's result; the others are out arguments.
    VARIANT a = ByRef(VT_BOOL, flag), b = ByRef(VT_BSTR, text);
    *text = nullptr;
    CComVariant result;
    const HRESULT hr = CallThroughDispatch(remote_, 2, DISPATCH_METHOD, {&a, &b}, &result);
    *number = SUCCEEDED(hr) ? result.lVal : 0;
    return hr;
  }
  HRESULT get_ProcessId(long* id) override {
    if (!id) return E_POINTER;
    CComVariant result;
    const HRESULT hr = CallThroughDispatch(remote_, 3, DISPATCH_PROPERTYGET, {}, &result);
    *id = SUCCEEDED(hr) ? result.lVal : 0;
    return hr;
  }
  HRESULT Pause(long milliseconds) override {
    CComVariant a(milliseconds);
    return CallThroughDispatch(remote_, 4, DISPATCH_METHOD, {&a}, nullptr);
  }
  HRESULT Fail() override { return CallThroughDispatch(remote_, 5, DISPATCH_METHOD, {}, nullptr); }

 private:
  static VARIANT ByRef(VARTYPE vt, void* where) {
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | vt;
    reference.byref = where;
    return reference;
  }

  CComPtr<IDispatch> remote_;
  std::atomic<ULONG> count_{0};
};
