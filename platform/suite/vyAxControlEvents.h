// A host's ear on the control it shows: the control's _IAxControlUIEvents
// become calls of one function, from Connect until Disconnect (or the end
// of the object).
//
//   vyAxControlEvents events;
//   events.Connect(control, [this](DISPID id, const DISPPARAMS& params) { ... });
#pragma once

#include "com/connpt.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "suite/vyAxControlUI.h"

#include <functional>

class vyAxControlEvents {
 public:
  using Handler = std::function<void(DISPID id, const DISPPARAMS& params)>;

  vyAxControlEvents() = default;
  ~vyAxControlEvents() { Disconnect(); }
  vyAxControlEvents(const vyAxControlEvents&) = delete;
  vyAxControlEvents& operator=(const vyAxControlEvents&) = delete;

  // False when the control fires no such events (nothing is connected then).
  bool Connect(IUnknown* control, Handler handler) {
    Disconnect();
    CComPtr<IConnectionPointContainer> container;
    if (!control ||
        FAILED(control->QueryInterface(IIDOf<IConnectionPointContainer>, reinterpret_cast<void**>(&container))) ||
        !container || FAILED(container->FindConnectionPoint(DIID__IAxControlUIEvents, &point_)) || !point_) {
      point_.Release();
      return false;
    }
    sink_ = new Sink;
    sink_->handler = std::move(handler);
    if (FAILED(point_->Advise(sink_, &cookie_))) {
      Disconnect();
      return false;
    }
    return true;
  }

  // The control's events reach nobody any more.
  void Disconnect() {
    if (point_ && cookie_) (void)point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.Release();
    if (sink_) {
      sink_->handler = nullptr;
      sink_->Release();
      sink_ = nullptr;
    }
  }

  // An event's argument at a place counted from the first (rgvarg holds
  // them last first); null when there is none.
  static const VARIANT* Argument(const DISPPARAMS& params, UINT place) {
    if (place >= params.cArgs || !params.rgvarg) return nullptr;
    return &params.rgvarg[params.cArgs - 1 - place];
  }
  // Whether the argument at a place is an object that carries error
  // information (what the error event hands over when the control failed).
  static bool IsErrorObject(const DISPPARAMS& params, UINT place) {
    const VARIANT* value = Argument(params, place);
    IUnknown* object = value && value->vt == VT_UNKNOWN ? value->punkVal : nullptr;
    CComPtr<IErrorInfo> error;
    return object && SUCCEEDED(object->QueryInterface(IIDOf<IErrorInfo>, reinterpret_cast<void**>(&error)));
  }
  // An integer argument (VT_I4 or VT_I2); 0 when there is none.
  static long LongArgument(const DISPPARAMS& params, UINT place) {
    const VARIANT* value = Argument(params, place);
    if (!value) return 0;
    if (value->vt == VT_I4) return value->lVal;
    if (value->vt == VT_I2) return value->iVal;
    return 0;
  }

 private:
  // The object the control calls: kept alive by its references (one the
  // host's), so that a call under way outlives a disconnection.  It needs
  // no module of its own, which lets any program host a control.
  class Sink final : public IDispatch {
   public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
      if (!object) return E_POINTER;
      if (iid != IIDOf<IUnknown> && iid != IIDOf<IDispatch> && iid != DIID__IAxControlUIEvents) {
        *object = nullptr;
        return E_NOINTERFACE;
      }
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
      const ULONG left = --references_;
      if (left == 0) delete this;
      return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
      if (count) *count = 0;
      return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
      // A copy: the handler may disconnect the host from this sink.
      const Handler call = handler;
      if (call) call(id, params ? *params : DISPPARAMS{});
      return S_OK;
    }

    Handler handler;

   private:
    ~Sink() = default;
    ULONG references_ = 1;
  };

  CComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
  Sink* sink_ = nullptr;  // one reference held
};
