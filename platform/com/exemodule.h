// Programs that serve their classes as local servers (see localserver.h):
// the command line of registration, the run of the server, and the class
// factory that hands every client the same object.
//
//   CComModule theModule;
//   ObjectMapEntry objectMap[] = {ObjectEntry<CFoo>()};
//   int main(int argc, char** argv) {
//     QCoreApplication app(argc, argv);
//     theModule.Init(objectMap, nullptr);
//     CAtlExeModule server(theModule, kAppIdScript);
//     return static_cast<int>(server.Run(app.arguments().mid(1)));
//   }
#pragma once

#include "com/atlbase.h"

#include <QStringList>

#include <vector>

// ---------------------------------------------------------------------------
// One object for all clients.

// The object a singleton factory hands out: it lives as long as its factory,
// and while anyone but the factory holds it, it keeps a lock on the server.
template <class Base>
class CComObjectGlobal final : public Base {
 public:
  CComObjectGlobal() = default;
  ~CComObjectGlobal() {
    this->m_dwRef = vycom::kDyingCount;
    this->FinalRelease();
  }
  CComObjectGlobal(const CComObjectGlobal&) = delete;
  CComObjectGlobal& operator=(const CComObjectGlobal&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override { return this->InternalQueryInterface(iid, out); }
  ULONG AddRef() override {
    const ULONG count = this->InternalAddRef();
    if (count == 2) theModule.Lock();
    return count;
  }
  ULONG Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 1) theModule.Unlock();
    if (count == 0) delete this;
    return count;
  }
};

// The factory of a class with one object for all clients: made on the first
// request, the same for every later one; a failure to make it is kept and
// answered to every later request.  Aggregation is refused.
template <class T>
class CComClassFactorySingleton : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
 public:
  VY_COM_INTERFACES(CComClassFactorySingleton, VY_COM_ENTRY(IClassFactory))

  void SetModule(CComModule* module) { module_ = module; }
  void FinalRelease() {
    if (object_) object_->Release();
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    std::lock_guard lock(mutex_);
    if (!object_ && SUCCEEDED(failure_)) failure_ = MakeObject();
    if (FAILED(failure_)) return failure_;
    return object_->QueryInterface(iid, out);
  }

  HRESULT LockServer(BOOL lock) override { return LockModuleServer(module_, lock); }

  static HRESULT Make(ComCreator, CComModule* module, IUnknown** out) {
    auto* factory = vycom::NewObject<CComObjectNoLock<CComClassFactorySingleton>>();
    if (!factory) return E_OUTOFMEMORY;
    factory->SetModule(module);
    factory->AddRef();
    *out = static_cast<IClassFactory*>(factory);
    return S_OK;
  }

 private:
  HRESULT MakeObject() {
    auto* object = vycom::NewObject<CComObjectGlobal<T>>();
    if (!object) return E_OUTOFMEMORY;
    object->InternalAddRef();
    const HRESULT hr = object->FinalConstruct();
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    object_ = object->GetUnknown();  // the factory's reference
    return S_OK;
  }

  CComModule* module_ = nullptr;
  std::mutex mutex_;
  IUnknown* object_ = nullptr;
  HRESULT failure_ = S_OK;
};

// Inside a class: its factory hands every client the same object.
#define VY_DECLARE_CLASSFACTORY_SINGLETON(T) \
  static constexpr ClassFactoryMaker kClassFactoryMaker = &CComClassFactorySingleton<T>::Make;

// ---------------------------------------------------------------------------
// The program.

class CAtlExeModule {
 public:
  enum class Command { Serve, RegServer, UnregServer, RegServerPerUser, UnregServerPerUser };

  // `appIdScript`: the registry script of the program's AppID, registered
  // before the classes and unregistered after them.
  CAtlExeModule(CComModule& module, QString appIdScript);

  // Each switch begins with "-" or "/"; the word after it, up to a blank or
  // tab, is compared without regard to case with "UnregServer", "RegServer",
  // "UnregServerPerUser" and "RegServerPerUser", in that order.  The first
  // switch that matches decides; unknown switches are skipped; none: Serve.
  static Command ParseCommandLine(const QStringList& arguments);

  // The AppID script, then the classes' scripts and the type library when the
  // module has one (for the current user only: under HKCU\Software\Classes).
  HRESULT RegisterServer(bool perUser);
  // The classes' scripts and the type library, then the AppID script.
  HRESULT UnregisterServer(bool perUser);
  // Serves the object map's classes until the last client lets go (needs a
  // QCoreApplication on this thread).
  HRESULT RunServer();
  // What the command line asks for.
  HRESULT Run(const QStringList& arguments);

  // The program's exit code for a result: 0 for success, else the result's
  // low byte (1 where that is 0), as a process keeps only 8 bits of it.
  static int ExitCode(HRESULT hr);

  // How long a server that no client ever held waits before it ends, so that
  // one whose starter went away does not stay.
  static constexpr int kUnclaimedMs = 60000;
  // The pause after the class objects are revoked, for calls in flight.
  static constexpr int kPauseMs = 1000;

 private:
  HRESULT RegisterClassObjects(std::vector<DWORD>* cookies);

  CComModule& module_;
  QString appIdScript_;
};
