// The COM runtime: apartments, the class registry, loaded in-process servers
// and registered class objects.
#include "com/runtime.h"

#include "com/localserver.h"
#include "com/ptr.h"
#include "win/module.h"
#include "win/registry.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Apartments.

struct ThreadApartment {
  int count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local ThreadApartment threadApartment;
std::atomic<int> liveApartments{0};

// ---------------------------------------------------------------------------
// Loaded servers and registered class objects.

class ServerTable {
 public:
  static ServerTable& Instance() {
    static ServerTable table;
    return table;
  }

  ~ServerTable() { FreeAll(); }

  // The loaded server at `path` (loaded now if it is not yet); null when it
  // does not load.
  HMODULE Load(const QString& path) {
    HMODULE module = LoadLibraryW(path);
    if (!module) return nullptr;
    std::lock_guard lock(mutex_);
    if (std::find(servers_.begin(), servers_.end(), module) != servers_.end()) {
      FreeLibrary(module);  // one load per server
    } else {
      servers_.push_back(module);
    }
    return module;
  }

  // The DllGetClassObject of the server at `path`, loading the server when
  // it is not loaded.  Remembered by path while the server stays loaded, so
  // that a creation neither looks for the file nor asks the loader again.
  HRESULT ClassObjectEntry(const QString& path, DllGetClassObjectFunction* entry) {
    {
      std::lock_guard lock(mutex_);
      const auto found = entryPoints_.find(path);
      if (found != entryPoints_.end()) {
        *entry = found->second.entry;
        return S_OK;
      }
    }
    HMODULE server = Load(path);
    if (!server) return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(server, "DllGetClassObject"));
    if (!getClassObject) {
      Free(server);
      return CO_E_ERRORINDLL;
    }
    std::lock_guard lock(mutex_);
    entryPoints_[path] = EntryPoint{server, getClassObject};
    *entry = getClassObject;
    return S_OK;
  }

  void Free(HMODULE module) {
    {
      std::lock_guard lock(mutex_);
      const auto found = std::find(servers_.begin(), servers_.end(), module);
      if (found == servers_.end()) return;
      servers_.erase(found);
      std::erase_if(entryPoints_, [module](const auto& entry) { return entry.second.module == module; });
    }
    FreeLibrary(module);
  }

  void FreeUnused() {
    for (HMODULE module : Snapshot()) {
      auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(GetProcAddress(module, "DllCanUnloadNow"));
      if (canUnloadNow && canUnloadNow() == S_OK) Free(module);
    }
  }

  void FreeAll() {
    for (HMODULE module : Snapshot()) Free(module);
  }

  HRESULT RegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD* cookie) {
    std::lock_guard lock(mutex_);
    classObjects_.push_back({nextCookie_, clsid, factory});
    *cookie = nextCookie_++;
    return S_OK;
  }

  HRESULT RevokeClassObject(DWORD cookie) {
    CComPtr<IUnknown> revoked;  // released after the lock is dropped
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(classObjects_.begin(), classObjects_.end(),
                                    [cookie](const ClassObject& entry) { return entry.cookie == cookie; });
    if (found == classObjects_.end()) return CO_E_OBJNOTREG;
    revoked = std::move(found->factory);
    classObjects_.erase(found);
    return S_OK;
  }

  // The registered class object of `clsid`, or null.
  CComPtr<IUnknown> FindClassObject(REFCLSID clsid) {
    std::lock_guard lock(mutex_);
    for (const ClassObject& entry : classObjects_) {
      if (entry.clsid == clsid) return entry.factory;
    }
    return nullptr;
  }

 private:
  struct ClassObject {
    DWORD cookie;
    CLSID clsid;
    CComPtr<IUnknown> factory;
  };
  struct EntryPoint {
    HMODULE module;
    DllGetClassObjectFunction entry;
  };

  ServerTable() = default;

  std::vector<HMODULE> Snapshot() {
    std::lock_guard lock(mutex_);
    return servers_;
  }

  std::recursive_mutex mutex_;  // servers may call back into the runtime
  std::vector<HMODULE> servers_;
  std::vector<ClassObject> classObjects_;
  std::map<QString, EntryPoint> entryPoints_;  // by the registered server path
  DWORD nextCookie_ = 1;
};

// ---------------------------------------------------------------------------
// The class registry.

QString ClassKey(REFCLSID clsid) { return QStringLiteral("CLSID\\") + GuidToString(clsid); }

// A ProgID names one key of HKCR: no empty names and no paths.
bool IsProgId(const QString& progId) { return !progId.isEmpty() && !progId.contains('\\'); }

// A default value of the classes, the user's own registration first.
std::optional<QString> ClassesText(const QString& subKey) {
  std::optional<QString> text = RegGetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + subKey, {});
  return text ? text : RegGetString(HKEY_CLASSES_ROOT, subKey, {});
}

std::optional<CLSID> ClassOfProgId(const QString& progId) {
  const std::optional<QString> text = ClassesText(progId + QStringLiteral("\\CLSID"));
  if (!text) return std::nullopt;
  return ParseGuid(*text);
}

// The class a ProgID names: its own, else its current version's.
std::optional<CLSID> RegisteredClassOfProgId(const QString& progId) {
  std::optional<CLSID> found = ClassOfProgId(progId);
  if (found) return found;
  const std::optional<QString> current = ClassesText(progId + QStringLiteral("\\CurVer"));
  return current && IsProgId(*current) ? ClassOfProgId(*current) : std::nullopt;
}

// The registered server paths this thread read, kept while HKCR's
// generation stands (see RegGeneration): a creation then neither searches
// the hive nor spells out the class id.  Per thread, so it needs no lock; as
// small as the set of classes the thread makes.
// Inside a ClassRegistryScope the generation is asked once, at the scope's
// first creation, and trusted until the scope ends.
class ServerPaths {
 public:
  std::optional<QString> Of(REFCLSID clsid) {
    if (!(scopes_ > 0 && checkedInScope_)) {
      const quint64 generation = RegGeneration(HKEY_CLASSES_ROOT);
      if (generation != generation_) {
        paths_.clear();
        generation_ = generation;
      }
      checkedInScope_ = scopes_ > 0;
    }
    if (const auto found = paths_.find(clsid); found != paths_.end()) return found->second;
    std::optional<QString> path =
        RegGetString(HKEY_CLASSES_ROOT, ClassKey(clsid) + QStringLiteral("\\InprocServer32"), {});
    // A read that raced a change of the hive is not kept.
    if (RegGeneration(HKEY_CLASSES_ROOT) == generation_) paths_.emplace(clsid, path);
    return path;
  }

  // Inside a scope, the class a ProgID named when it was first asked in it.
  const std::optional<CLSID>* ProgIdInScope(const QString& progId) const {
    if (scopes_ == 0) return nullptr;
    const auto found = progIds_.find(progId);
    return found == progIds_.end() ? nullptr : &found->second;
  }
  void KeepProgId(const QString& progId, const std::optional<CLSID>& clsid) {
    if (scopes_ > 0) progIds_.emplace(progId, clsid);
  }

  void EnterScope() { ++scopes_; }
  void LeaveScope() {
    if (--scopes_ > 0) return;
    checkedInScope_ = false;
    progIds_.clear();
  }

 private:
  quint64 generation_ = 0;
  int scopes_ = 0;
  bool checkedInScope_ = false;
  std::map<QString, std::optional<CLSID>> progIds_;  // kept only inside a scope
  std::map<GUID, std::optional<QString>> paths_;
};

ServerPaths& ThreadServerPaths() {
  thread_local ServerPaths paths;
  return paths;
}

// The registered server path of a class.
std::optional<QString> ServerPathOf(REFCLSID clsid) { return ThreadServerPaths().Of(clsid); }

OLECHAR* CopyToTaskMemory(const QString& text) {
  const std::size_t units = static_cast<std::size_t>(text.size()) + 1;
  auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc(units * sizeof(OLECHAR)));
  if (copy) std::copy_n(reinterpret_cast<const OLECHAR*>(text.utf16()), units, copy);
  return copy;
}

QString FromOleText(const OLECHAR* text) { return QString::fromUtf16(text); }

HRESULT CallServerExport(const QString& path, const char* exportName) {
  HMODULE module = LoadLibraryW(path);
  if (!module) return CO_E_DLLNOTFOUND;
  auto function = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, exportName));
  const HRESULT hr = function ? function() : CO_E_ERRORINDLL;
  FreeLibrary(module);
  return hr;
}

}  // namespace

// ---------------------------------------------------------------------------

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD model) {
  ThreadApartment& apartment = threadApartment;
  if (apartment.count > 0) {
    if (apartment.model != model) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
  }
  apartment.count = 1;
  apartment.model = model;
  ++liveApartments;
  return S_OK;
}

void CoUninitialize() {
  ThreadApartment& apartment = threadApartment;
  if (apartment.count == 0 || --apartment.count > 0) return;
  if (--liveApartments == 0) ServerTable::Instance().FreeAll();
}

HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid) {
  if (!progId) return E_INVALIDARG;
  return CLSIDFromProgID(FromOleText(progId), clsid);
}

HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  if (!IsProgId(progId)) return CO_E_CLASSSTRING;
  ServerPaths& registrations = ThreadServerPaths();
  const std::optional<CLSID>* kept = registrations.ProgIdInScope(progId);
  const std::optional<CLSID> found = kept ? *kept : RegisteredClassOfProgId(progId);
  if (!kept) registrations.KeepProgId(progId, found);
  if (!found) return CO_E_CLASSSTRING;
  *clsid = *found;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, OLECHAR** progId) {
  if (!progId) return E_POINTER;
  *progId = nullptr;
  QString text;
  const HRESULT hr = ProgIDFromCLSID(clsid, &text);
  if (FAILED(hr)) return hr;
  *progId = CopyToTaskMemory(text);
  return *progId ? S_OK : E_OUTOFMEMORY;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, QString* progId) {
  if (!progId) return E_POINTER;
  const std::optional<QString> text = RegGetString(HKEY_CLASSES_ROOT, ClassKey(clsid) + QStringLiteral("\\ProgID"), {});
  if (!text || text->isEmpty()) return REGDB_E_CLASSNOTREG;
  *progId = *text;
  return S_OK;
}

HRESULT CLSIDFromString(const OLECHAR* text, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  if (!text) return E_INVALIDARG;
  const QString value = FromOleText(text);
  if (value.startsWith('{')) {
    const std::optional<GUID> guid = ParseGuid(value);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
  }
  return CLSIDFromProgID(value, clsid);
}

HRESULT StringFromCLSID(REFCLSID clsid, OLECHAR** text) {
  if (!text) return E_POINTER;
  *text = CopyToTaskMemory(GuidToString(clsid));
  return *text ? S_OK : E_OUTOFMEMORY;
}

void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(void* memory) { std::free(memory); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ServerTable& servers = ServerTable::Instance();
  if (CComPtr<IUnknown> registered = servers.FindClassObject(clsid)) return registered->QueryInterface(iid, out);
  const bool inProcess = context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER);
  const std::optional<QString> path = inProcess ? ServerPathOf(clsid) : std::nullopt;
  if (!path || path->isEmpty()) {
    if (context & CLSCTX_LOCAL_SERVER) return vycom::GetLocalClassObject(clsid, iid, out);
    return REGDB_E_CLASSNOTREG;
  }
  DllGetClassObjectFunction getClassObject = nullptr;
  const HRESULT hr = servers.ClassObjectEntry(*path, &getClassObject);
  if (FAILED(hr)) return hr;
  return getClassObject(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CComPtr<IClassFactory> factory;
  const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IIDOf<IClassFactory>, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, iid, out);
}

void CoFreeUnusedLibraries() { ServerTable::Instance().FreeUnused(); }

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  *cookie = 0;
  DWORD registered = 0;
  HRESULT hr = ServerTable::Instance().RegisterClassObject(clsid, factory, &registered);
  // Served to other processes when registered for them alone: a class
  // object registered for every context stays this process's own.
  const bool served = (context & CLSCTX_LOCAL_SERVER) && !(context & CLSCTX_INPROC_SERVER);
  if (SUCCEEDED(hr) && served) {
    hr = vycom::PublishClassObject(registered, clsid, factory, flags & REGCLS_SUSPENDED);
    if (FAILED(hr)) ServerTable::Instance().RevokeClassObject(registered);
  }
  if (SUCCEEDED(hr)) *cookie = registered;
  return hr;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  vycom::WithdrawClassObject(cookie);
  return ServerTable::Instance().RevokeClassObject(cookie);
}

ClassRegistryScope::ClassRegistryScope() { ThreadServerPaths().EnterScope(); }

ClassRegistryScope::~ClassRegistryScope() { ThreadServerPaths().LeaveScope(); }

HRESULT InOneRegistryBatch(const std::function<HRESULT()>& writes) {
  RegWriteBatch batch;
  const HRESULT hr = writes();
  return batch.End() == ERROR_SUCCESS || FAILED(hr) ? hr : E_ACCESSDENIED;
}

// A server's registration is one batch of registry writes.
HRESULT RegisterServerLibrary(const QString& path) {
  return InOneRegistryBatch([&] { return CallServerExport(path, "DllRegisterServer"); });
}

HRESULT UnregisterServerLibrary(const QString& path) {
  return InOneRegistryBatch([&] { return CallServerExport(path, "DllUnregisterServer"); });
}
