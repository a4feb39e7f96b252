// The suite's object factory: every business object and outside service of
// the suite is made through it, so that the factory can hand each new object
// the services it needs (data connection, security, ...) before the caller
// sees it.
#pragma once

#include "com/unknwn.h"

namespace vyObjectFactory {

struct IObjectFactory : IUnknown {
  // Makes an object of class `clsid`, initialises it and asks it for `iid`.
  // E_POINTER for a null `object`; otherwise what creation, initialisation
  // or the query answer (with *object null on failure).
  virtual HRESULT CreateObject(CLSID clsid, IID iid, void** object) = 0;
  // The same by ProgID; the object comes back as its IUnknown.
  // CO_E_CLASSSTRING for an unknown ProgID.
  virtual HRESULT CreateObjectByName(BSTR progId, IUnknown** object) = 0;
};

}  // namespace vyObjectFactory

template <> inline constexpr IID IIDOf<vyObjectFactory::IObjectFactory> = MakeGuid("DDD1385C-3EA3-40A4-8AB7-0BEAB40FB29F");

// The module's code names it without its namespace.
using vyObjectFactory::IObjectFactory;
