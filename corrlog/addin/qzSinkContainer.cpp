#include "qzSinkContainer.h"

#include "com/connpt.h"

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
  std::vector<Connection> connections;
  connections.swap(connections_);
  for (const Connection& connection : connections) {
    CComPtr<IConnectionPoint> point;
    if (SUCCEEDED(FindPoint(connection.source, connection.eventIid, point))) (void)point->Unadvise(connection.cookie);
  }
}
