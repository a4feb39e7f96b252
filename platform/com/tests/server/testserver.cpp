// A small in-process server: an aggregatable greeter (its own identity
// interface plus a dual interface) and a ticket that cannot be aggregated.
#include "testserver.h"

#include "com/atlbase.h"
#include "com/errorinfo.h"
#include "com/ptr.h"

// The one module of this library: DllMain fills it and the exports below only pass their calls on
// to it.
CComModule theModule;

// Count appears twice under the same id 2, once for reading and once for writing, so late-bound
// callers see a single property.
VY_DISPATCH_TABLE(IGreeter,
                  DispMethod<&IGreeter::Greet>("Greet", 1),
                  DispGet<&IGreeter::get_Count>("Count", 2),
                  DispPut<&IGreeter::put_Count>("Count", 2),
                  DispMethod<&IGreeter::Add>("Add", 3),
                  DispMethod<&IGreeter::Fail>("Fail", 4))

VY_DISPATCH_TABLE(ITicket, DispGet<&ITicket::get_Number>("Number", 1))

namespace {

// The CLSID is written out three times, under both ProgIDs and as the class key, and the three
// must agree or a lookup by ProgID leads nowhere. CurVer points the versionless name at the
// current one.
constexpr char kGreeterScript[] = R"(
HKCR
{
  VyComTest.Greeter.1 = s 'Test Greeter Class'
  {
    CLSID = s '{91F5B49D-8212-4395-9257-493F3CF1CAAC}'
  }
  VyComTest.Greeter = s 'Test Greeter Class'
  {
    CLSID = s '{91F5B49D-8212-4395-9257-493F3CF1CAAC}'
    CurVer = s 'VyComTest.Greeter.1'
  }
  NoRemove CLSID
  {
    ForceRemove {91F5B49D-8212-4395-9257-493F3CF1CAAC} = s 'Test Greeter Class'
    {
      ProgID = s 'VyComTest.Greeter.1'
      VersionIndependentProgID = s 'VyComTest.Greeter'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'TypeLib' = s '{8EFA9354-0F4D-4731-8F13-1928B68E357C}'
    }
  }
}
)";

// Unlike the greeter, the ticket has a versioned ProgID only, and it registers no type library.
constexpr char kTicketScript[] = R"(
HKCR
{
  VyComTest.Ticket.1 = s 'Test Ticket Class'
  {
    CLSID = s '{E2BFB475-7FBA-47CD-B2DB-24B9245794AB}'
  }
  NoRemove CLSID
  {
    ForceRemove {E2BFB475-7FBA-47CD-B2DB-24B9245794AB} = s 'Test Ticket Class'
    {
      ProgID = s 'VyComTest.Ticket.1'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Both'
      }
    }
  }
}
)";

// ISample and the dual IGreeter each bring their own IUnknown base, so the interface map decides
// which one stands for the object's identity. Nothing here forbids aggregation, in contrast to
// CTicket.
class CGreeter : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CGreeter, &CLSID_TestGreeter>,
                 public ISample,
                 public IDispatchImpl<IGreeter, &IIDOf<IGreeter>, &LIBID_TestServer, 1, 0> {
 public:
  VY_DECLARE_REGISTRY_SCRIPT(kGreeterScript)
  VY_COM_INTERFACES(CGreeter,
                    VY_COM_ENTRY(ISample),
                    VY_COM_ENTRY(IGreeter),
                    VY_COM_ENTRY_SELF(CLSID_TestGreeter))

  HRESULT Greet(BSTR name, BSTR* text) override {
    if (!text) return E_POINTER;
    *text = SysAllocStringFromQString(QStringLiteral("Hello, %1!").arg(QStringFromBSTR(name)));
    // The allocation is the only step that reports failure here; a name of "Ann" gives "Hello,
    // Ann!", and the caller frees the text.
    return *text ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = count_;
    return S_OK;
  }
  HRESULT put_Count(long count) override {
    count_ = count;
    return S_OK;
  }
  HRESULT Add(long left, double right, double* sum) override {
    if (!sum) return E_POINTER;
    *sum = static_cast<double>(left) + right;
    return S_OK;
  }
  HRESULT Fail() override {
    CComPtr<ICreateErrorInfo> info;
    // Without an error object the call still fails with E_INVALIDARG; only the description and
    // source are lost.
    if (SUCCEEDED(CreateErrorInfo(&info))) {
      info->SetDescription(u"no such thing");
      info->SetSource(u"VyComTest.Greeter.1");
      CComQIPtr<IErrorInfo> error(info.p);
      SetErrorInfo(0, error);
    }
    return E_INVALIDARG;
  }

 private:
  long count_ = 0;
};

// Every ticket gets its own number when it is made and keeps it for life; there is no way to set
// it.
class CTicket : public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CTicket, &CLSID_TestTicket>,
                public IDispatchImpl<ITicket> {
 public:
  VY_DECLARE_NOT_AGGREGATABLE
  VY_DECLARE_REGISTRY_SCRIPT(kTicketScript)
  VY_COM_INTERFACES(CTicket, VY_COM_ENTRY(ITicket), VY_COM_ENTRY(IDispatch))

  HRESULT FinalConstruct() {
    // The increment is atomic, so tickets made on different threads never share a number. The
    // first is 1, which leaves 0 for a ticket that has not been through this step.
    number_ = ++issued_;
    return S_OK;
  }
  HRESULT get_Number(long* number) override {
    if (!number) return E_POINTER;
    *number = number_;
    return S_OK;
  }

 private:
  static inline std::atomic<long> issued_{0};
  long number_ = 0;
};

// Only classes listed here are handed to the module, so a new class needs an entry as well as its
// script.
ObjectMapEntry objectMap[] = {ObjectEntry<CGreeter>(), ObjectEntry<CTicket>()};

}  // namespace

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Runs while the library is being loaded, before the runtime can ask for a class object, so
    // the map is ready for the first DllGetClassObject.
    theModule.Init(objectMap, instance, &LIBID_TestServer);
    theModule.SetTypeLibInfo({LIBID_TestServer, 1, 0, 0x0409, QStringLiteral("Vy COM Test Server 1.0 Type Library")});
  } else if (reason == DLL_PROCESS_DETACH) {
    theModule.Term();
  }
  return TRUE;
}

// S_OK lets CoFreeUnusedLibraries unload the library, so the answer must take account of objects
// still in use; the module decides.
extern "C" HRESULT DllCanUnloadNow() { return theModule.CanUnloadNow(); }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theModule.GetClassObject(clsid, iid, out);
}

extern "C" HRESULT DllRegisterServer() { return theModule.RegisterServer(true); }

extern "C" HRESULT DllUnregisterServer() { return theModule.UnregisterServer(true); }
