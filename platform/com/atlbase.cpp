// The object kit's non-template parts: interface-table walks, the class
// factory and the module.
#include "com/atlbase.h"

#include "com/registrar.h"
#include "win/module.h"
#include "win/registry.h"

#include <QFileInfo>

namespace vycom {

// Answers interface queries from ordered tables, hands out class factories and writes or removes a
// component's registration. A query goes from ComTableQueryInterface into the walk, which asks the
// matching entries in turn until one succeeds. CComModule works on the object map given to Init:
// GetClassObject makes a factory on first request and caches it in the map, and Term releases the
// cached ones. Registration runs the script of each class in the map and then, if asked, handles
// the type library, for which SetTypeLibInfo must have been called.
HRESULT WalkInterfaceTable(void* object, const ComInterfaceEntry* table, REFIID iid, void** out, bool addRef) {
  // IUnknown is the first entry's interface, whatever it is.
  if (iid == IIDOf<IUnknown>) return table->answer(object, iid, out, addRef);
  // The null `answer` ends the table, not a null `iid`: chains and blind aggregates have no IID
  // and are asked about every one.
  for (const ComInterfaceEntry* entry = table; entry->answer; ++entry) {
    if (entry->iid && *entry->iid != iid) continue;
    // A refusal does not end the walk. An aggregate whose inner pointer is null answers
    // E_NOINTERFACE, and the entries after it still get their turn.
    if (SUCCEEDED(entry->answer(object, iid, out, addRef))) return S_OK;
    *out = nullptr;
  }
  return E_NOINTERFACE;
}

IUnknown* FirstInterface(void* object, const ComInterfaceEntry* table) {
  void* unknown = nullptr;
  // Passes false for addRef, so the pointer is borrowed: the caller must not release it, and it is
  // good only while the object lives.
  if (FAILED(WalkInterfaceTable(object, table, IIDOf<IUnknown>, &unknown, false))) return nullptr;
  return static_cast<IUnknown*>(unknown);
}

}  // namespace vycom

HRESULT ComTableQueryInterface(void* object, const ComInterfaceEntry* table, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return vycom::WalkInterfaceTable(object, table, iid, out, true);
}

bool ComTableListsInterface(const ComInterfaceEntry* table, REFIID iid) {
  for (const ComInterfaceEntry* entry = table; entry->answer; ++entry) {
    if (entry->iid && *entry->iid == iid) return true;
    // Follows chains to any depth. What a blind aggregate could answer is not listed, since its
    // entry has neither an IID nor a table.
    if (entry->chainedTable && ComTableListsInterface(entry->chainedTable(), iid)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------

HRESULT CComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A COM rule: the outer object must receive the new object's own IUnknown, since the other
  // interfaces delegate back to the outer.
  if (outer && iid != IIDOf<IUnknown>) return CLASS_E_NOAGGREGATION;
  if (!creator_) return E_UNEXPECTED;
  // C++ exceptions must not cross a COM call, so they become result codes here.
  try {
    return creator_(outer, iid, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT LockModuleServer(CComModule* module, BOOL lock) {
  if (!module) return E_UNEXPECTED;
  if (lock)
    module->Lock();
  else
    module->Unlock();
  return S_OK;
}

HRESULT CComClassFactory::LockServer(BOOL lock) { return LockModuleServer(module_, lock); }

// ---------------------------------------------------------------------------

HRESULT CComModule::Init(std::span<ObjectMapEntry> objectMap, HINSTANCE instance, const GUID* libid) {
  std::lock_guard lock(mutex_);
  objectMap_ = objectMap;
  // The module is a static object of its library, so its own address is enough to find which
  // library holds it.
  instance_ = instance ? instance : GetModuleHandleFromAddress(this);
  hasLibid_ = libid != nullptr;
  if (libid) libid_ = *libid;
  return S_OK;
}

void CComModule::Term() {
  std::lock_guard lock(mutex_);
  for (ObjectMapEntry& entry : objectMap_) {
    // The slot is emptied before the release, so a repeated or nested Term finds null and cannot
    // release the factory twice.
    if (IUnknown* factory = std::exchange(entry.classFactory, nullptr)) factory->Release();
  }
  objectMap_ = {};
}

void CComModule::SetTypeLibInfo(TypeLibInfo info) {
  std::lock_guard lock(mutex_);
  typeLib_ = std::move(info);
  hasTypeLib_ = true;
}

QString CComModule::ModuleFileName() const {
  // Falls back on the module's own address, so the name is available even before Init.
  HINSTANCE instance = instance_ ? instance_ : GetModuleHandleFromAddress(this);
  return GetModuleFileName(instance);
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Held while a factory is made, so two threads asking at once share one. The mutex is recursive,
  // so a maker may call back into the module on the same thread.
  std::lock_guard lock(mutex_);
  for (ObjectMapEntry& entry : objectMap_) {
    if (*entry.clsid != clsid) continue;
    if (!entry.createInstance) return CLASS_E_CLASSNOTAVAILABLE;
    if (!entry.classFactory && entry.makeClassFactory) {
      const HRESULT hr = entry.makeClassFactory(entry.createInstance, this, &entry.classFactory);
      if (FAILED(hr)) return hr;
    } else if (!entry.classFactory) {
      // Made without a module lock: the map keeps the factory until Term, and a counted one would
      // hold the component loaded all that time.
      auto* factory = vycom::NewObject<CComObjectNoLock<CComClassFactory>>();
      if (!factory) return E_OUTOFMEMORY;
      factory->SetCreator(entry.createInstance, this);
      // The new factory starts with a count of 0; this reference is the map's own, and Term gives
      // it back.
      factory->AddRef();
      entry.classFactory = static_cast<IClassFactory*>(factory);
    }
    // Adds the client's reference to the map's. If the factory lacks `iid` the call fails, but the
    // factory stays cached.
    return entry.classFactory->QueryInterface(iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::RegisterServer(bool typeLib, const CLSID* clsid) { return UpdateRegistry(true, typeLib, clsid); }

HRESULT CComModule::UnregisterServer(bool typeLib, const CLSID* clsid) {
  return UpdateRegistry(false, typeLib, clsid);
}

HRESULT CComModule::UpdateRegistry(bool registering, bool typeLib, const CLSID* clsid) {
  for (const ObjectMapEntry& entry : objectMap_) {
    if (clsid && *entry.clsid != *clsid) continue;
    const QString script = entry.registryScript ? entry.registryScript() : QString();
    if (script.isEmpty()) continue;
    const HRESULT hr = UpdateRegistryFromScript(script, registering);
    // Classes handled before the failure stay as they are; nothing is rolled back.
    if (FAILED(hr)) return hr;
  }
  // Reached even when `clsid` picked a single class: the type library belongs to the whole module.
  if (!typeLib) return S_OK;
  return registering ? RegisterTypeLib() : UnRegisterTypeLib();
}

HRESULT CComModule::UpdateRegistryFromScript(const QString& script, bool registering) {
  CRegObject registrar;
  registrar.SetClassesRootPerUser(perUser_);
  registrar.AddReplacement(QStringLiteral("MODULE"), ModuleFileName());
  return registering ? registrar.StringRegister(script) : registrar.StringUnregister(script);
}

namespace {

QString TypeLibKey(const TypeLibInfo& info) { return QStringLiteral("TypeLib\\") + GuidToString(info.libid); }

QString TypeLibVersion(const TypeLibInfo& info) {
  // Both parts are hexadecimal, so version 1.10 becomes "1.a".
  return QString::number(info.major, 16) + '.' + QString::number(info.minor, 16);
}

HRESULT FromRegistryStatus(LONG status) {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// Sets the default value of `subKey` below `key`, making the key as needed.
LONG SetKeyText(HKEY key, const QString& subKey, const QString& text) {
  HKEY created = nullptr;
  LONG status = RegCreateKeyEx(key, subKey, &created);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueEx(created, QString(), text);
  RegCloseKey(created);
  return status;
}

// False also when the key cannot be opened, so a missing key is never taken for an empty one.
bool KeyIsEmpty(HKEY root, const QString& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, subKey, &key) != ERROR_SUCCESS) return false;
  QString name;
  // Asking for index 0 is enough: the key is empty when there is neither a first subkey nor a
  // first value.
  const bool empty = RegEnumKey(key, 0, &name) == ERROR_NO_MORE_ITEMS && RegEnumValue(key, 0, &name) == ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  return empty;
}

}  // namespace

HRESULT CComModule::RegisterTypeLib() {
  if (!hasTypeLib_) return TYPE_E_CANTLOADLIBRARY;
  const ClassesRootKey classes(perUser_);
  if (!classes.Key()) return REGDB_E_WRITEREGDB;
  const QString path = ModuleFileName();
  const QString version = TypeLibKey(typeLib_) + '\\' + TypeLibVersion(typeLib_);
  const QString lcid = QString::number(typeLib_.lcid, 16);
  // For version 1.0 and lcid 0x0409 the keys are TypeLib\{libid}\1.0, its FLAGS and HELPDIR, and
  // 1.0\409\win32, which holds the module's path. A failure part-way leaves the keys already
  // written.
  for (const auto& [subKey, text] : {std::pair{version, typeLib_.helpString},
                                     std::pair{version + QStringLiteral("\\FLAGS"), QStringLiteral("0")},
                                     std::pair{version + QStringLiteral("\\HELPDIR"), QFileInfo(path).path()},
                                     std::pair{version + '\\' + lcid + QStringLiteral("\\win32"), path}}) {
    const HRESULT hr = FromRegistryStatus(SetKeyText(classes.Key(), subKey, text));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CComModule::UnRegisterTypeLib() {
  if (!hasTypeLib_) return TYPE_E_CANTLOADLIBRARY;
  const ClassesRootKey classes(perUser_);
  if (!classes.Key()) return REGDB_E_WRITEREGDB;
  const QString library = TypeLibKey(typeLib_);
  const LONG status = RegDeleteTree(classes.Key(), library + '\\' + TypeLibVersion(typeLib_));
  // A version that is not there counts as removed, so unregistering twice succeeds.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FromRegistryStatus(status);
  // The library's key goes with its last version.
  if (KeyIsEmpty(classes.Key(), library)) RegDeleteKey(classes.Key(), library);
  return S_OK;
}
