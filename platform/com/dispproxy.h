// The base of a typed proxy: interface I of a remote object, each of whose
// members the derived class carries through the remote object's IDispatch
// with CallThroughDispatch (see localserver.h).  IUnknown answers I itself
// and asks the remote object for anything else; IDispatch is the remote's.
//
//   class CounterProxy final : public CDispatchProxy<ICounter, CounterProxy> {
//    public:
//     using CDispatchProxy::CDispatchProxy;
//     HRESULT Add(long n) override { CComVariant a(n); return Call(1, DISPATCH_METHOD, {&a}); }
//   };
//   CoRegisterInterfaceProxy(IIDOf<ICounter>, &CounterProxy::Make);
#pragma once

#include "com/dispatch.h"
#include "com/localserver.h"
#include "com/ptr.h"

#include <atomic>

template <class I, class Derived>
class CDispatchProxy : public I {
 public:
  explicit CDispatchProxy(IDispatch* remote) : remote_(remote) {}
  virtual ~CDispatchProxy() = default;

  // An InterfaceProxyMaker.
  static HRESULT Make(IDispatch* remote, void** out) {
    if (!out) return E_POINTER;
    auto* proxy = new (std::nothrow) Derived(remote);
    if (!proxy) return E_OUTOFMEMORY;
    proxy->AddRef();
    *out = static_cast<I*>(proxy);
    return S_OK;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IIDOf<I>) {
      *out = static_cast<I*>(this);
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

 protected:
  HRESULT Call(DISPID id, WORD flags, std::initializer_list<VARIANT*> arguments, VARIANT* result = nullptr) {
    return CallThroughDispatch(remote_, id, flags, arguments, result);
  }
  // An out argument of type `vt` written to `where`.
  static VARIANT OutArgument(VARTYPE vt, void* where) {
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | vt;
    reference.byref = where;
    return reference;
  }

 private:
  CComPtr<IDispatch> remote_;
  std::atomic<ULONG> count_{0};
};
