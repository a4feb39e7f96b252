// The object kit: reference-counted COM objects with ordered interface
// tables, aggregation, class factories, and the component's module object
// (object map, lock count, registration).
//
// A class is written as the sum of its parts and made into an object by a
// wrapper that supplies IUnknown:
//
//   class CGreeter : public CComObjectRootEx<CComSingleThreadModel>,
//                    public CComCoClass<CGreeter, &CLSID_Greeter>,
//                    public ISample,
//                    public IDispatchImpl<IGreeter, &IIDOf<IGreeter>, &LIBID_Sample, 1, 0> {
//    public:
//     VY_DECLARE_REGISTRY_SCRIPT(kGreeterScript)   // see registrar.h
//     VY_COM_INTERFACES(CGreeter,
//                       VY_COM_ENTRY(ISample),      // also the answer for IUnknown
//                       VY_COM_ENTRY(IGreeter),
//                       VY_COM_ENTRY_SELF(CLSID_Greeter))
//     HRESULT Greet(BSTR name, BSTR* text) override;
//   };
//
// CComObject<CGreeter> is the plain heap object, CComAggObject<CGreeter> the
// aggregated one; CGreeter::CreateInstance makes either.  A component (and
// any program that makes objects with the kit) defines the module object
// once, with its object map and exports:
//
//   CComModule theModule;
//   ObjectMapEntry objectMap[] = {ObjectEntry<CGreeter>()};
//   // at load: theModule.Init(objectMap, instance, &LIBID_Sample);
//   //          theModule.SetTypeLibInfo({LIBID_Sample, 1, 0, 0x0409, "Sample 1.0 Type Library"});
//   // at unload: theModule.Term();
//   extern "C" HRESULT DllCanUnloadNow() { return theModule.CanUnloadNow(); }
//   extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
//     return theModule.GetClassObject(clsid, iid, out);
//   }
//   extern "C" HRESULT DllRegisterServer() { return theModule.RegisterServer(true); }
//   extern "C" HRESULT DllUnregisterServer() { return theModule.UnregisterServer(true); }
#pragma once

#include "com/unknwn.h"

#include <atomic>
#include <mutex>
#include <new>
#include <span>

class CComModule;

// The component's (or program's) one module object.  Each library that makes
// objects with this kit defines it once; it binds within that library only, so
// every component counts its own objects.
extern CComModule theModule __attribute__((visibility("hidden")));

constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4Au);

// ---------------------------------------------------------------------------
// Thread models: how a reference count is raised and lowered.

// Objects used on one thread (apartment): plain increments.
struct CComSingleThreadModel {
  using Count = LONG;
  static LONG Increment(Count& count) { return ++count; }
  static LONG Decrement(Count& count) { return --count; }
};

// Objects shared between threads: interlocked increments.
struct CComMultiThreadModel {
  using Count = std::atomic<LONG>;
  static LONG Increment(Count& count) { return ++count; }
  static LONG Decrement(Count& count) { return --count; }
};

// ---------------------------------------------------------------------------
// Interface tables.
//
// A class lists the interfaces it answers, in order, in a table of entries.
// QueryInterface walks the table from the top and the first entry that
// answers wins; a query for IUnknown is answered by the first entry, which
// must be a plain interface entry or a chain to a table that starts with one.

// Answers a query for `iid` on `object` (the class the table belongs to);
// `addRef` false only when the object borrows its own first interface.
using ComEntryAnswer = HRESULT (*)(void* object, REFIID iid, void** out, bool addRef);

struct ComInterfaceEntry {
  const IID* iid;         // the IID the entry answers; nullptr: it is asked for every IID
  ComEntryAnswer answer;  // nullptr ends the table
  const ComInterfaceEntry* (*chainedTable)() = nullptr;  // a chain's base table
};

// QueryInterface over a table: E_POINTER for a null `out`; E_NOINTERFACE
// (with *out = nullptr) when no entry answers.
HRESULT ComTableQueryInterface(void* object, const ComInterfaceEntry* table, REFIID iid, void** out);
// True when a plain entry of the table (or of a chained table) names `iid`.
bool ComTableListsInterface(const ComInterfaceEntry* table, REFIID iid);

namespace vycom {
// The interface of the table's first entry, without a reference.
IUnknown* FirstInterface(void* object, const ComInterfaceEntry* table);

template <class T, class I, class Via>
HRESULT AnswerInterface(void*, REFIID, void**, bool);
template <class T>
HRESULT AnswerSelf(void*, REFIID, void**, bool);
template <class T, auto Inner>
HRESULT AnswerAggregate(void*, REFIID, void**, bool);
template <class T, class Base>
HRESULT AnswerChain(void*, REFIID, void**, bool);

}  // namespace vycom

// Interface I of T, for IIDOf<I>.  `Via` names the base to pass through when
// T holds I more than once (IDispatch through one dual interface).
template <class T, class I, class Via = I>
constexpr ComInterfaceEntry ComEntry() {
  return {&IIDOf<I>, &vycom::AnswerInterface<T, I, Via>};
}
// Interface I of T, for another IID.
template <class T, class I, const IID* Iid>
constexpr ComInterfaceEntry ComEntryIID() {
  return {Iid, &vycom::AnswerInterface<T, I, I>};
}
// The object itself (T*), without a reference: lets code that knows the class
// (typically by its CLSID used as an IID) reach the implementation behind an
// interface pointer.
template <class T, const IID* Iid>
constexpr ComInterfaceEntry ComEntrySelf() {
  return {Iid, &vycom::AnswerSelf<T>};
}
// Asks the inner unknown held in data member `Inner` (an IUnknown* or a
// CComPtr<IUnknown>) for `Iid`; with a null Iid for any IID ("blind").
template <class T, auto Inner, const IID* Iid>
constexpr ComInterfaceEntry ComEntryAggregate() {
  return {Iid, &vycom::AnswerAggregate<T, Inner>};
}
// The table of base class Base (which declares its own).
template <class T, class Base>
constexpr ComInterfaceEntry ComEntryChain() {
  return {nullptr, &vycom::AnswerChain<T, Base>, &Base::GetInterfaceMap};
}

// Declares the class's interface table and its QueryInterface helper.
#define VY_COM_INTERFACES(Class, ...)                                                  \
  using ComMapClass = Class;                                                           \
  static const ::ComInterfaceEntry* GetInterfaceMap() {                                \
    static constexpr ::ComInterfaceEntry entries[] = {__VA_ARGS__, {nullptr, nullptr}}; \
    return entries;                                                                    \
  }                                                                                    \
  HRESULT InternalQueryInterface(REFIID iid, void** out) {                             \
    return ::ComTableQueryInterface(this, GetInterfaceMap(), iid, out);                \
  }                                                                                    \
  IUnknown* GetUnknown() { return ::vycom::FirstInterface(this, GetInterfaceMap()); }  \
  IUnknown* GetControllingUnknown() { return m_pOuterUnknown ? m_pOuterUnknown : GetUnknown(); }

#define VY_COM_ENTRY(I) ::ComEntry<ComMapClass, I>()
#define VY_COM_ENTRY2(I, Via) ::ComEntry<ComMapClass, I, Via>()
#define VY_COM_ENTRY_IID(iid, I) ::ComEntryIID<ComMapClass, I, &(iid)>()
#define VY_COM_ENTRY_SELF(iid) ::ComEntrySelf<ComMapClass, &(iid)>()
#define VY_COM_ENTRY_AGGREGATE(iid, member) ::ComEntryAggregate<ComMapClass, &ComMapClass::member, &(iid)>()
#define VY_COM_ENTRY_AGGREGATE_BLIND(member) ::ComEntryAggregate<ComMapClass, &ComMapClass::member, nullptr>()
#define VY_COM_CHAIN(Base) ::ComEntryChain<ComMapClass, Base>()

// ---------------------------------------------------------------------------
// Object roots: the state every object has.

class CComObjectRootBase {
 public:
  // Hooks of the object's life: FinalConstruct runs after construction (with
  // the object counted once, so it may hand out and release references); a
  // failure destroys the object.  FinalRelease runs before destruction.
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // The controlling unknown of an aggregated object; null otherwise.
  IUnknown* m_pOuterUnknown = nullptr;

  HRESULT OuterQueryInterface(REFIID iid, void** out) { return m_pOuterUnknown->QueryInterface(iid, out); }
  ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
  ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  using ObjectThreadModel = ThreadModel;

  ULONG InternalAddRef() { return static_cast<ULONG>(ThreadModel::Increment(m_dwRef)); }
  ULONG InternalRelease() { return static_cast<ULONG>(ThreadModel::Decrement(m_dwRef)); }

  typename ThreadModel::Count m_dwRef{0};
};

// ---------------------------------------------------------------------------
// The module.

// Makes an object of one class: plain, or aggregated in `outer`.
using ComCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// Makes the class factory of a class whose factory is not the plain one (a
// new reference in *out).
using ClassFactoryMaker = HRESULT (*)(ComCreator creator, CComModule* module, IUnknown** out);

// One creatable class of a component.
struct ObjectMapEntry {
  const CLSID* clsid;
  QString (*registryScript)();  // the class's registry script; empty for none
  ComCreator createInstance;
  IUnknown* classFactory;  // made on the first request, kept until Term
  ClassFactoryMaker makeClassFactory = nullptr;  // null: the plain CComClassFactory
};

// The entry of class T (a CComCoClass):  ObjectMapEntry map[] = {ObjectEntry<CFoo>()};
template <class T>
constexpr ObjectMapEntry ObjectEntry() {
  return {T::kObjectClsid, &T::GetRegistryScript, &T::CreateInstance, nullptr, T::kClassFactoryMaker};
}
// The entry of class T made in another source file, for a module of many
// classes: making an entry instantiates all of its class's COM templates,
// so the module's object map only declares the entries, and a few sources
// of the module make them, each for a family of classes:
//   VY_EXTERN_OBJECT_ENTRY(CFoo);             // beside the object map
//   ... {ClassObjectEntry<CFoo>()} ...        // in the map
//   VY_OBJECT_ENTRY(CFoo);                    // where CFoo's header is included
template <class T>
ObjectMapEntry ClassObjectEntry() {
  return ObjectEntry<T>();
}
#define VY_EXTERN_OBJECT_ENTRY(T) extern template ObjectMapEntry ClassObjectEntry<T>()
#define VY_OBJECT_ENTRY(T) template ObjectMapEntry ClassObjectEntry<T>()
// The entry of a class that is registered but has no class object: the
// module does not make it (CLASS_E_CLASSNOTAVAILABLE); only the objects that
// hand it out do, in process.
constexpr ObjectMapEntry NonCreatableObjectEntry(const CLSID* clsid, QString (*registryScript)()) {
  return {clsid, registryScript, nullptr, nullptr, nullptr};
}

// What type-library registration writes in place of a type library:
// HKCR\TypeLib\{libid}\<major>.<minor> (hexadecimal) with the help string,
// its FLAGS, HELPDIR and <lcid>\win32 = the module's path.
struct TypeLibInfo {
  GUID libid;
  WORD major = 1;
  WORD minor = 0;
  LCID lcid = 0;
  QString helpString;
};

class CComModule {
 public:
  CComModule() = default;
  ~CComModule() { Term(); }
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  // `objectMap` must outlive the module's use (a static array of the
  // component).  A null `instance` means the library that holds this module.
  HRESULT Init(std::span<ObjectMapEntry> objectMap, HINSTANCE instance, const GUID* libid = nullptr);
  // Releases the cached class factories.  Safe to call more than once.
  void Term();

  // The type library that RegisterServer(true) registers.
  void SetTypeLibInfo(TypeLibInfo info);

  HINSTANCE GetModuleInstance() const { return instance_; }
  std::span<const ObjectMapEntry> ObjectMap() const { return objectMap_; }
  const GUID* GetTypeLibId() const { return hasLibid_ ? &libid_ : nullptr; }
  bool HasTypeLibInfo() const { return hasTypeLib_; }
  QString ModuleFileName() const;

  // Live objects and LockServer(TRUE) calls.  A program that serves its
  // classes ends when the count falls to 0: `action` runs then (from the
  // thread that let go).
  LONG Lock() { return ++lockCount_; }
  LONG Unlock() {
    const LONG count = --lockCount_;
    if (count == 0) {
      if (void (*action)() = lastUnlockAction_.load()) action();
    }
    return count;
  }
  void SetLastUnlockAction(void (*action)()) { lastUnlockAction_ = action; }
  LONG GetLockCount() const { return lockCount_; }
  // S_OK when nothing holds the module, else S_FALSE.
  HRESULT CanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }

  std::recursive_mutex& CriticalSection() { return mutex_; }

  // The class factory of an object-map class, made on the first request under
  // the critical section and kept until Term; CLASS_E_CLASSNOTAVAILABLE for a
  // class the map does not hold or holds without a class object.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);

  // Runs the registry scripts of all classes (or only of `clsid`) with
  // %MODULE% = the module's file path; `typeLib` also (un)registers the type
  // library.  Stops at the first failure.
  HRESULT RegisterServer(bool typeLib = false, const CLSID* clsid = nullptr);
  HRESULT UnregisterServer(bool typeLib = false, const CLSID* clsid = nullptr);
  // TYPE_E_CANTLOADLIBRARY when no type library was set.
  HRESULT RegisterTypeLib();
  HRESULT UnRegisterTypeLib();
  // Runs one script with the module's replacements.
  HRESULT UpdateRegistryFromScript(const QString& script, bool registering);
  // Registration for the current user only: what the scripts and the type
  // library write to HKCR goes to HKCU\Software\Classes instead.
  void SetPerUserRegistration(bool perUser) { perUser_ = perUser; }
  bool PerUserRegistration() const { return perUser_; }

 private:
  HRESULT UpdateRegistry(bool registering, bool typeLib, const CLSID* clsid);

  std::span<ObjectMapEntry> objectMap_;
  HINSTANCE instance_ = nullptr;
  GUID libid_{};
  bool hasLibid_ = false;
  TypeLibInfo typeLib_{};
  bool hasTypeLib_ = false;
  std::atomic<LONG> lockCount_{0};
  std::atomic<void (*)()> lastUnlockAction_{nullptr};
  bool perUser_ = false;
  std::recursive_mutex mutex_;
};

// ---------------------------------------------------------------------------
// Objects.

namespace vycom {

// A count that a dying object takes, so that references handed out and
// dropped again while it is being destroyed cannot destroy it twice.
constexpr LONG kDyingCount = 0x3FFFFFFF;

// Keeps the component loaded while an object lives (or not).
template <bool LocksModule>
struct ModuleLock {};
template <>
struct ModuleLock<true> {
  ModuleLock() { theModule.Lock(); }
  ~ModuleLock() { theModule.Unlock(); }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

// A new Object, or null when memory runs out.
template <class Object, class... Args>
Object* NewObject(Args... args) {
  try {
    return new Object(args...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Makes an Object with `args`, runs FinalConstruct under one reference and
// asks it for `iid`; E_OUTOFMEMORY when memory runs out.
template <class Object, class... Args>
HRESULT CreateAndQuery(REFIID iid, void** out, Args... args) {
  Object* object = NewObject<Object>(args...);
  if (!object) return E_OUTOFMEMORY;
  object->AddRef();
  HRESULT hr = object->FinalConstruct();
  if (SUCCEEDED(hr)) hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// A heap object over class Base: IUnknown counts on Base's root and deletes at
// zero.  LocksModule: whether it keeps the component loaded while it lives.
template <class Base, bool LocksModule>
class HeapObject final : private ModuleLock<LocksModule>, public Base {
 public:
  HeapObject() = default;
  ~HeapObject() {
    this->m_dwRef = kDyingCount;
    this->FinalRelease();
  }
  HeapObject(const HeapObject&) = delete;
  HeapObject& operator=(const HeapObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override { return this->InternalQueryInterface(iid, out); }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }

  // A new object with a count of 0 after a successful FinalConstruct.
  static HRESULT CreateInstance(HeapObject** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HeapObject* object = NewObject<HeapObject>();
    if (!object) return E_OUTOFMEMORY;
    object->InternalAddRef();
    const HRESULT hr = object->FinalConstruct();
    object->InternalRelease();
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    *out = object;
    return hr;
  }
};

}  // namespace vycom

// The plain object: counted, deleted at zero, keeps the module locked.
template <class T>
using CComObject = vycom::HeapObject<T, true>;
// As CComObject without the module lock (class factories and other objects
// that must not keep their component loaded).
template <class T>
using CComObjectNoLock = vycom::HeapObject<T, false>;

// The part of an aggregated object that clients see: its IUnknown methods
// delegate to the controlling (outer) object.
template <class Contained>
class CComContainedObject : public Contained {
 public:
  explicit CComContainedObject(IUnknown* outer) { this->m_pOuterUnknown = outer; }

  HRESULT QueryInterface(REFIID iid, void** out) override { return this->OuterQueryInterface(iid, out); }
  ULONG AddRef() override { return this->OuterAddRef(); }
  ULONG Release() override { return this->OuterRelease(); }
};

namespace vycom {

// An object whose interfaces delegate to a controlling unknown, behind its own
// non-delegating IUnknown, which owns it.  Without an outer unknown the
// object controls itself.
template <class T>
class InnerObject : private ModuleLock<true>, public IUnknown {
 public:
  explicit InnerObject(IUnknown* outer) : m_contained(outer ? outer : this) {}
  virtual ~InnerObject() {
    m_dwRef = kDyingCount;
    m_contained.FinalRelease();
  }
  InnerObject(const InnerObject&) = delete;
  InnerObject& operator=(const InnerObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IIDOf<IUnknown>) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained.InternalQueryInterface(iid, out);
  }
  ULONG AddRef() override { return static_cast<ULONG>(ThreadModel::Increment(m_dwRef)); }
  ULONG Release() override {
    const auto count = static_cast<ULONG>(ThreadModel::Decrement(m_dwRef));
    if (count == 0) delete this;
    return count;
  }
  HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

  CComContainedObject<T> m_contained;

 private:
  using ThreadModel = typename T::ObjectThreadModel;
  typename ThreadModel::Count m_dwRef{0};
};

}  // namespace vycom

// The aggregated object: lives inside an outer object, whose IUnknown its
// interfaces answer with; the outer holds it through the inner IUnknown.
template <class T>
class CComAggObject final : public vycom::InnerObject<T> {
 public:
  explicit CComAggObject(IUnknown* outer) : vycom::InnerObject<T>(outer) {}
};

// Either: aggregated when made with an outer unknown, else its own
// controlling unknown.
template <class T>
class CComPolyObject final : public vycom::InnerObject<T> {
 public:
  explicit CComPolyObject(IUnknown* outer) : vycom::InnerObject<T>(outer) {}
};

// Makes a T for a class factory: plain without an outer unknown; aggregated
// with one, which must ask for IUnknown (else CLASS_E_NOAGGREGATION, as for a
// class that declares VY_DECLARE_NOT_AGGREGATABLE).
template <class T>
HRESULT CreateComObject(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!outer) return vycom::CreateAndQuery<CComObject<T>>(iid, out);
  if constexpr (!T::kAggregatable) {
    return CLASS_E_NOAGGREGATION;
  } else {
    if (iid != IIDOf<IUnknown>) return CLASS_E_NOAGGREGATION;
    return vycom::CreateAndQuery<CComAggObject<T>>(iid, out, outer);
  }
}

// ---------------------------------------------------------------------------
// Creatable classes.

// The class's identity and creation, for the object map and for code that
// makes the class directly.
template <class T, const CLSID* Clsid>
class CComCoClass {
 public:
  static constexpr const CLSID* kObjectClsid = Clsid;
  static constexpr bool kAggregatable = true;
  static constexpr ClassFactoryMaker kClassFactoryMaker = nullptr;

  static const CLSID& GetObjectCLSID() { return *Clsid; }
  // The class's registry script (see registrar.h); none by default.
  static QString GetRegistryScript() { return {}; }

  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateComObject<T>(outer, iid, out);
  }
  template <class Q>
  static HRESULT CreateInstance(Q** out) {
    return CreateComObject<T>(nullptr, IIDOf<Q>, reinterpret_cast<void**>(out));
  }
};

// Inside a class: creation with an outer unknown answers CLASS_E_NOAGGREGATION.
#define VY_DECLARE_NOT_AGGREGATABLE static constexpr bool kAggregatable = false;
// Inside a class: its registry script, as UTF-8 text.
#define VY_DECLARE_REGISTRY_SCRIPT(text) \
  static QString GetRegistryScript() { return QString::fromUtf8(text); }

// A class factory's LockServer: raises (TRUE) or lowers (FALSE) the module's
// lock count; E_UNEXPECTED without a module.
HRESULT LockModuleServer(CComModule* module, BOOL lock);

// The class factory of one class of the object map; its count is interlocked.
class CComClassFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
 public:
  VY_COM_INTERFACES(CComClassFactory, VY_COM_ENTRY(IClassFactory))

  void SetCreator(ComCreator creator, CComModule* module) {
    creator_ = creator;
    module_ = module;
  }

  // CLASS_E_NOAGGREGATION for an outer unknown with any IID but IUnknown;
  // E_OUTOFMEMORY when memory runs out.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  // Raises (TRUE) or lowers (FALSE) the module's lock count.
  HRESULT LockServer(BOOL lock) override;

 private:
  ComCreator creator_ = nullptr;
  CComModule* module_ = nullptr;
};

// ---------------------------------------------------------------------------
// Interface-table answers.

namespace vycom {

template <class T, class I, class Via>
HRESULT AnswerInterface(void* object, REFIID, void** out, bool addRef) {
  I* answer = static_cast<Via*>(static_cast<T*>(object));
  if (addRef) answer->AddRef();
  *out = answer;
  return S_OK;
}

template <class T>
HRESULT AnswerSelf(void* object, REFIID, void** out, bool) {
  *out = static_cast<T*>(object);
  return S_OK;
}

template <class T, auto Inner>
HRESULT AnswerAggregate(void* object, REFIID iid, void** out, bool) {
  IUnknown* inner = static_cast<T*>(object)->*Inner;
  return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
}

HRESULT WalkInterfaceTable(void* object, const ComInterfaceEntry* table, REFIID iid, void** out, bool addRef);

template <class T, class Base>
HRESULT AnswerChain(void* object, REFIID iid, void** out, bool addRef) {
  Base* base = static_cast<T*>(object);
  return WalkInterfaceTable(base, Base::GetInterfaceMap(), iid, out, addRef);
}

}  // namespace vycom
