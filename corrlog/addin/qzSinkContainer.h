// The event connections an add-in object makes, undone together.
#pragma once

#include "com/dispevents.h"
#include "com/ptr.h"

#include <functional>
#include <vector>

class qzSinkContainer {
 public:
  qzSinkContainer() = default;
  qzSinkContainer(const qzSinkContainer&) = delete;
  qzSinkContainer& operator=(const qzSinkContainer&) = delete;
  virtual ~qzSinkContainer();

  // Connects `sink` to `source`'s connection point for `eventIid`.  The
  // connection is recorded whatever the outcome (cookie 0 after a failure).
  HRESULT Advise(IUnknown* source, IUnknown* sink, const IID& eventIid);
  // Connects a new sink that hands event `onlyId` of `eventIid` to `handler`
  // (other events of the interface are ignored), recorded as Advise does.
  HRESULT AdviseEvent(IUnknown* source, const IID& eventIid, DISPID onlyId, DispEventHandler handler);
  // Undoes every recorded connection (failures ignored) and forgets them.
  void UnadviseAll();
  // Undoes the connections whose event interface `matches`.
  void UnadviseWhere(const std::function<bool(const IID&)>& matches);
  // Undoes the first connection whose source is `source` (same identity).
  void UnadviseSource(IUnknown* source);

 private:
  struct Connection {
    CComPtr<IUnknown> source;
    IID eventIid;
    DWORD cookie;
  };
  static void Undo(const Connection& connection);

  std::vector<Connection> connections_;
};

// Argument `index` (0 = the first) of an event as `Interface`, or null.
template <class Interface>
CComPtr<Interface> EventObject(DISPPARAMS& params, UINT index) {
  VARIANT* argument = DispEventArgument(params, index);
  CComPtr<Interface> object;
  if (argument && argument->vt == VT_DISPATCH && argument->pdispVal)
    argument->pdispVal->QueryInterface(IIDOf<Interface>, reinterpret_cast<void**>(&object));
  return object;
}
// Argument `index` of an event as a Boolean (false when missing).
bool EventFlag(DISPPARAMS& params, UINT index);
