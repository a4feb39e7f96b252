// The local server of the runtime's tests (vycom_localserver): one counter
// object for every client, reached through its typed proxy.
#pragma once

#include "com/dispproxy.h"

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
class TestCounterProxy final : public CDispatchProxy<ITestCounter, TestCounterProxy> {
 public:
  using CDispatchProxy::CDispatchProxy;

  HRESULT Remember(VARIANT_BOOL flag, BSTR text, long number) override {
    CComVariant a(flag != VARIANT_FALSE), b(static_cast<const OLECHAR*>(text)), c(number);
    return Call(1, DISPATCH_METHOD, {&a, &b, &c});
  }
  HRESULT Recall(VARIANT_BOOL* flag, BSTR* text, long* number) override {
    if (!flag || !text || !number) return E_POINTER;
    // The last pointer is the member's result; the others are out arguments.
    VARIANT a = OutArgument(VT_BOOL, flag), b = OutArgument(VT_BSTR, text);
    *text = nullptr;
    CComVariant result;
    const HRESULT hr = Call(2, DISPATCH_METHOD, {&a, &b}, &result);
    *number = SUCCEEDED(hr) ? result.lVal : 0;
    return hr;
  }
  HRESULT get_ProcessId(long* id) override {
    if (!id) return E_POINTER;
    CComVariant result;
    const HRESULT hr = Call(3, DISPATCH_PROPERTYGET, {}, &result);
    *id = SUCCEEDED(hr) ? result.lVal : 0;
    return hr;
  }
  HRESULT Pause(long milliseconds) override {
    CComVariant a(milliseconds);
    return Call(4, DISPATCH_METHOD, {&a});
  }
  HRESULT Fail() override { return Call(5, DISPATCH_METHOD, {}); }
};
