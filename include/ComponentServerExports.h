// The four server exports of a module component whose registration starts
// with a registry script of its own (its AppID): DllRegisterServer runs that
// script, then registers the classes and the type library; unregistration
// goes the other way round.  The library unloads when MFC agrees and no
// object of it lives.
//
//   VY_COMPONENT_SERVER_EXPORTS(AlterwiseModuleScript)   // QString AlterwiseModuleScript();
#pragma once

#include "com/atlbase.h"
#include "mfc/modulestate.h"

#define VY_COMPONENT_SERVER_EXPORTS(moduleScript)                                         \
  extern "C" HRESULT DllCanUnloadNow() {                                                  \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                          \
    return AfxDllCanUnloadNow() == S_OK && theModule.GetLockCount() == 0 ? S_OK : S_FALSE; \
  }                                                                                       \
  extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {          \
    return theModule.GetClassObject(clsid, iid, out);                                     \
  }                                                                                       \
  extern "C" HRESULT DllRegisterServer() {                                                \
    const HRESULT hr = theModule.UpdateRegistryFromScript(moduleScript(), true);          \
    return FAILED(hr) ? hr : theModule.RegisterServer(true);                              \
  }                                                                                       \
  extern "C" HRESULT DllUnregisterServer() {                                              \
    const HRESULT hr = theModule.UnregisterServer(true);                                  \
    const HRESULT module = theModule.UpdateRegistryFromScript(moduleScript(), false);     \
    return FAILED(hr) ? hr : module;                                                      \
  }

// The same four exports for a component without a script of its own:
// registration is its classes and its type library alone.
#define VY_CLASS_SERVER_EXPORTS()                                                         \
  extern "C" HRESULT DllCanUnloadNow() {                                                  \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                          \
    return AfxDllCanUnloadNow() == S_OK && theModule.GetLockCount() == 0 ? S_OK : S_FALSE; \
  }                                                                                       \
  extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {          \
    return theModule.GetClassObject(clsid, iid, out);                                     \
  }                                                                                       \
  extern "C" HRESULT DllRegisterServer() { return theModule.RegisterServer(true); }       \
  extern "C" HRESULT DllUnregisterServer() { return theModule.UnregisterServer(true); }
