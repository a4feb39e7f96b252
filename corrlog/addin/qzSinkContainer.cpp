/*
 * Connects COM event sinks to connection points and keeps a record of each attempt, so that an
 * owner can undo them all, by event interface or by source. AdviseEvent wraps a handler in a
 * filtering sink and passes it to Advise, which records the attempt; the Unadvise methods take
 * records off the shared list first and then call Undo. The destructor undoes whatever is left.
 */
#include "qzSinkContainer.h"

#include "com/connpt.h"
#include "com/variant.h"

namespace {

HRESULT FindPoint(IUnknown* source, const IID& eventIid, CComPtr<IConnectionPoint>& point) {
  if (!source) return E_INVALIDARG;
  CComQIPtr<IConnectionPointContainer> container(source);
  if (!container) return E_NOINTERFACE;
  return container->FindConnectionPoint(eventIid, &point);
}

}  // namespace

qzSinkContainer::~qzSinkContainer() { UnadviseAll(); }

HRESULT qzSinkContainer::Advise(IUnknown* source, IUnknown* sink, const IID& eventIid) {
  DWORD cookie = 0;
  CComPtr<IUnknown> sinkUnknown;
  HRESULT hr = sink ? sink->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&sinkUnknown)) : E_POINTER;
  CComPtr<IConnectionPoint> point;
  if (SUCCEEDED(hr)) hr = FindPoint(source, eventIid, point);
  if (SUCCEEDED(hr)) hr = point->Advise(sinkUnknown, &cookie);
  if (FAILED(hr)) cookie = 0;
  connections_.push_back({source, eventIid, cookie});
  return hr;
}

void qzSinkContainer::UnadviseAll() {
  // The list is emptied before any Unadvise call, so a call that comes back into this object finds
  // no connection half undone.
  std::vector<Connection> connections;
  connections.swap(connections_);
  for (const Connection& connection : connections) Undo(connection);
}

void qzSinkContainer::Undo(const Connection& connection) {
  CComPtr<IConnectionPoint> point;
  if (SUCCEEDED(FindPoint(connection.source, connection.eventIid, point))) (void)point->Unadvise(connection.cookie);
}

void qzSinkContainer::UnadviseWhere(const std::function<bool(const IID&)>& matches) {
  std::vector<Connection> undone;
  std::erase_if(connections_, [&](const Connection& connection) {
    if (!matches(connection.eventIid)) return false;
    undone.push_back(connection);
    return true;
  });
  for (const Connection& connection : undone) Undo(connection);
}

void qzSinkContainer::UnadviseSource(IUnknown* source) {
  CComPtr<IUnknown> identity;
  if (!source || FAILED(source->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&identity)))) return;
  // COM promises one stable pointer per object only for IUnknown, so both sides are queried for it
  // before they are compared.
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    CComPtr<IUnknown> held;
    if (!it->source || FAILED(it->source->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&held))) ||
        held.p != identity.p)
      continue;
    // Copied because the erase destroys the record, and Undo still needs its source and cookie.
    const Connection connection = *it;
    connections_.erase(it);
    Undo(connection);
    return;
  }
}

HRESULT qzSinkContainer::AdviseEvent(IUnknown* source, const IID& eventIid, DISPID onlyId, DispEventHandler handler) {
  CComPtr<IUnknown> sink;
  const HRESULT hr = CreateDispEventSink(
      eventIid,
      [onlyId, handler = std::move(handler)](DISPID id, DISPPARAMS& params) {
        if (id == onlyId) handler(id, params);
      },
      &sink);
  if (FAILED(hr)) return hr;
  return Advise(source, sink, eventIid);
}

bool EventFlag(DISPPARAMS& params, UINT index) {
  VARIANT* argument = DispEventArgument(params, index);
  if (!argument) return false;
  // Conversion goes to a separate variant, leaving the event's own argument unchanged for other
  // readers.
  CComVariant value;
  return SUCCEEDED(VariantChangeType(&value, argument, 0, VT_BOOL)) && value.boolVal != VARIANT_FALSE;
}
