// Registration of the suite's servers: the registry script of a class, the
// list of the suite's server components, and the four exports that every
// server component gives.
#pragma once

#include "com/types.h"

#include <QString>
#include <QStringList>

namespace vysuite {

struct ClassRegistration {
  const CLSID* clsid;
  const char* progId;       // version-independent
  const char* description;  // the class's name for people
  const GUID* libid = nullptr;
  const char* otherProgId = nullptr;  // a second name that callers use for the class
};

// The script that registers a class under HKCR: its ProgID naming the CLSID,
// and the CLSID naming its ProgID and its in-process server (%MODULE%).
QString ClassRegistryScript(const ClassRegistration& registration);

// The suite's server components, by module name, in registration order.
QStringList SuiteServerNames();
// Registers (or unregisters) every suite server found in the module search
// path; the first failure is answered (CO_E_DLLNOTFOUND when a server is
// missing).
HRESULT RegisterSuiteServers();
// The same for a start: only the servers whose registration does not stand
// are loaded and registered (see ServerRegistrationRecord).
HRESULT RegisterChangedSuiteServers();
HRESULT UnregisterSuiteServers();

}  // namespace vysuite

// Inside a class of a suite server: its registry script.
#define VY_SUITE_CLASS_REGISTRATION(clsid, progId, description) \
  static QString GetRegistryScript() { return ::vysuite::ClassRegistryScript({&(clsid), progId, description}); }

// The module object and the exports of a suite server component over its
// object map (an array of ObjectMapEntry):  VY_SUITE_SERVER(objectMap)
#define VY_SUITE_SERVER(objectMap)                                                       \
  CComModule theModule;                                                                  \
  extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {                    \
    if (reason == DLL_PROCESS_ATTACH) return SUCCEEDED(theModule.Init(objectMap, instance)); \
    if (reason == DLL_PROCESS_DETACH) theModule.Term();                                  \
    return TRUE;                                                                         \
  }                                                                                      \
  extern "C" HRESULT DllCanUnloadNow() { return theModule.CanUnloadNow(); }              \
  extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {         \
    return theModule.GetClassObject(clsid, iid, out);                                    \
  }                                                                                      \
  extern "C" HRESULT DllRegisterServer() { return theModule.RegisterServer(); }          \
  extern "C" HRESULT DllUnregisterServer() { return theModule.UnregisterServer(); }
