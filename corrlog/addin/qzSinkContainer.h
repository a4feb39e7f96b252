// The event connections an add-in object makes, undone together.
#pragma once

#include "com/ptr.h"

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
  // Undoes every recorded connection (failures ignored) and forgets them.
  void UnadviseAll();

 private:
  struct Connection {
    CComPtr<IUnknown> source;
    IID eventIid;
    DWORD cookie;
  };
  std::vector<Connection> connections_;
};
