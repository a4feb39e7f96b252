/*
 * Carries events over IDispatch in both directions. CreateDispEventSink wraps a handler in an
 * object that answers one event interface, chosen at run time, and passes each Invoke to that
 * handler. FireDispEvent is the sending side: it turns the arguments into the reversed order of
 * DISPPARAMS and invokes each sink of a connection point in turn. DispEventArgument undoes that
 * reversal for handlers.
 */
#include "com/dispevents.h"

#include "com/atlbase.h"

#include <vector>

namespace {

class DispEventSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch {
 public:
  // The event IID is known only at run time, so the map entry names none and leaves the comparison
  // to AnswerEventInterface.
  VY_COM_INTERFACES(DispEventSink, VY_COM_ENTRY(IDispatch), ::ComInterfaceEntry{nullptr, &AnswerEventInterface})

  void Set(const IID& eventIid, DispEventHandler handler) {
    eventIid_ = eventIid;
    handler_ = std::move(handler);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    DISPPARAMS none;
    if (handler_) handler_(id, params ? *params : none);
    return S_OK;
  }

 private:
  // The event interface is the sink's IDispatch.
  static HRESULT AnswerEventInterface(void* object, REFIID iid, void** out, bool addRef) {
    auto* self = static_cast<DispEventSink*>(object);
    if (iid != self->eventIid_) return E_NOINTERFACE;
    IDispatch* dispatch = self;
    if (addRef) dispatch->AddRef();
    *out = dispatch;
    return S_OK;
  }

  IID eventIid_{};
  DispEventHandler handler_;
};

}  // namespace

HRESULT CreateDispEventSink(const IID& eventIid, DispEventHandler handler, IUnknown** sink) {
  if (!sink) return E_POINTER;
  *sink = nullptr;
  CComObjectNoLock<DispEventSink>* object = nullptr;
  const HRESULT hr = CComObjectNoLock<DispEventSink>::CreateInstance(&object);
  if (FAILED(hr)) return hr;
  object->Set(eventIid, std::move(handler));
  // CreateInstance gives an object that holds no reference yet, as in ATL; this one is the
  // caller's.
  object->AddRef();
  *sink = static_cast<IDispatch*>(object);
  return S_OK;
}

VARIANT* DispEventArgument(DISPPARAMS& params, UINT index) {
  if (!params.rgvarg || index >= params.cArgs) return nullptr;
  // With cArgs 3, index 0 reads rgvarg[2] and index 2 reads rgvarg[0]. The check above keeps the
  // unsigned subtraction from wrapping.
  return &params.rgvarg[params.cArgs - 1 - index];
}

void FireDispEvent(const ConnectionPoint& point, DISPID id, std::span<VARIANT> arguments) {
  std::vector<VARIANT> lastFirst(arguments.rbegin(), arguments.rend());
  for (const CComPtr<IUnknown>& sink : point.Sinks()) {
    // Rebuilt for each sink, so a sink that alters the count or pointer does not affect the next
    // one.
    DISPPARAMS params;
    params.rgvarg = lastFirst.data();
    params.cArgs = static_cast<UINT>(lastFirst.size());
    // No QueryInterface happens here: the stored pointer must already be the sink's IDispatch,
    // which is what AnswerEventInterface gives for the event IID.
    auto* dispatch = reinterpret_cast<IDispatch*>(sink.p);
    (void)dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
}
