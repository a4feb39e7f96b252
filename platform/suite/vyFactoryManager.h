// The factory manager: an object factory with named initializers.  Every
// object the factory makes is handed to each initializer, in the order they
// were added, before it goes to the caller.
#pragma once

#include "suite/vyObjectFactory.h"

namespace vyFactoryManager {

// Prepares a new object (gives it the services it asks for).
struct IObjectInitializer : IUnknown {
  // S_OK also for an object that needs nothing from this initializer.
  virtual HRESULT InitObject(IUnknown* object) = 0;
};

struct IFactoryManager : IUnknown {
  // S_OK when added; S_FALSE (1) when an initializer of that name is present
  // already (it stays as it was); E_INVALIDARG for an empty name or a null
  // initializer.  Names compare without regard to case.
  virtual HRESULT AddInitializer(BSTR name, IObjectInitializer* initializer) = 0;
  // S_OK when removed, S_FALSE when there was none of that name.
  virtual HRESULT RemoveInitializer(BSTR name) = 0;
  // The initializer of that name with a reference; S_FALSE and null when
  // there is none.
  virtual HRESULT GetInitializer(BSTR name, IObjectInitializer** initializer) = 0;
  // A new factory manager with the same initializers.
  virtual HRESULT Clone(IFactoryManager** clone) = 0;
};

}  // namespace vyFactoryManager

template <> inline constexpr IID IIDOf<vyFactoryManager::IObjectInitializer> = MakeGuid("7201E936-0AD7-40FB-8A18-B3F43F29166F");
template <> inline constexpr IID IIDOf<vyFactoryManager::IFactoryManager> = MakeGuid("31756A32-4880-49D8-8C8B-D58827641074");

namespace vyFactoryManager {
inline constexpr CLSID CLSID_FactoryManager = MakeGuid("60EEF164-9109-40A2-B341-8D5DB588D413");
inline constexpr char kFactoryManagerProgId[] = "vyFactoryManager.FactoryManager";
}  // namespace vyFactoryManager

using vyFactoryManager::IFactoryManager;
using vyFactoryManager::IObjectInitializer;
