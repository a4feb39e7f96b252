// The COM runtime: apartments, the class registry by CLSID and ProgID, and
// creation of objects from in-process servers.
//
// An in-process server is a component library registered under
// HKCR\CLSID\{clsid}\InprocServer32 (its path as the default value).  The
// runtime loads it on the first request for one of its classes, asks its
// DllGetClassObject for the class factory and keeps it loaded until
// CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK, or until
// the last apartment ends (CoUninitialize) or the process exits.
//
// Class objects can also be registered directly with CoRegisterClassObject
// (stand-in servers, tests); they are found before the registry.
#pragma once

#include <functional>

#include "com/unknwn.h"

#include <QString>

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FBu);

// The exports of an in-process server.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

// Apartments, counted per thread: S_OK for the first call on a thread, S_FALSE
// for the next ones; RPC_E_CHANGED_MODE for a thread already initialised with
// the other model (its count is unchanged).  Every successful call is paired
// with a CoUninitialize.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD model);
void CoUninitialize();

// HKCR\<progId>\CLSID (a per-user registration under HKCU\Software\Classes
// first); a ProgID without one that names a current version (CurVer) is
// followed once.  CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);
HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid);
// HKCR\CLSID\{clsid}\ProgID; REGDB_E_CLASSNOTREG when the class or its ProgID
// is not registered.  The text is freed with CoTaskMemFree.
HRESULT ProgIDFromCLSID(REFCLSID clsid, OLECHAR** progId);
HRESULT ProgIDFromCLSID(REFCLSID clsid, QString* progId);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", or a ProgID; CO_E_CLASSSTRING for
// anything else.
HRESULT CLSIDFromString(const OLECHAR* text, CLSID* clsid);
// The registry form of a GUID, freed with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, OLECHAR** text);

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* memory);

// The class object of `clsid`: one registered with CoRegisterClassObject, or
// else the in-process server's, or else (with CLSCTX_LOCAL_SERVER) a proxy of
// the local server's (see localserver.h).  REGDB_E_CLASSNOTREG when the class is not
// registered for the context, CO_E_DLLNOTFOUND when its library does not
// load, CO_E_ERRORINDLL when the library lacks DllGetClassObject; otherwise
// what DllGetClassObject answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** out);
// Makes an object through the class factory.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
template <class I>
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, I** out) {
  return CoCreateInstance(clsid, outer, context, IIDOf<I>, reinterpret_cast<void**>(out));
}

// While one lives on this thread, the thread's creations ask the registry
// whether its file changed once, at the first creation, and trust the
// server paths read so far until the scope ends; a ProgID is looked up once
// in it.  One operation that makes many objects (a save) checks the registry
// once rather than per object.
// Scopes nest; the outermost one's end lets the next creation check again.
class ClassRegistryScope {
 public:
  ClassRegistryScope();
  ~ClassRegistryScope();
  ClassRegistryScope(const ClassRegistryScope&) = delete;
  ClassRegistryScope& operator=(const ClassRegistryScope&) = delete;
};

// Unloads every loaded server whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Makes `factory` the class object of `clsid` in this process until revoked;
// the runtime holds a reference.  `cookie` identifies the registration.
// With CLSCTX_LOCAL_SERVER (and not CLSCTX_INPROC_SERVER) the class is also
// served to the user's other processes (see localserver.h), from now or,
// with REGCLS_SUSPENDED, from CoResumeClassObjects.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD cookie);

// Loads the library at `path` (or by module name) and calls its
// DllRegisterServer / DllUnregisterServer.  CO_E_DLLNOTFOUND when it does not
// load, CO_E_ERRORINDLL when it lacks the export.
HRESULT RegisterServerLibrary(const QString& path);
// Runs registry writes as one batch (see RegWriteBatch): each hive file they
// touch is written once, at the end.  The writes' own failure comes first;
// E_ACCESSDENIED when a hive could not be written.
HRESULT InOneRegistryBatch(const std::function<HRESULT()>& writes);
HRESULT UnregisterServerLibrary(const QString& path);
