// The runtime with a real in-process server: registration, creation by
// ProgID and CLSID, aggregation across the library boundary, class factories,
// unloading, and the failures of each step.
#include "com/atlbase.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "comtest.h"
#include "com/tests/server/testserver.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Adds no method to IUnknown, so asking for it tests identity and nothing else.
struct IHost : IUnknown {};

}  // namespace

// A specialization must stand in a namespace that encloses its template, so the unnamed namespace
// is closed and reopened around this line.
template <> inline constexpr IID IIDOf<IHost> = MakeGuid("F3041526-3748-4596-BA7B-8C9DAEBFC0D1");

namespace {

// The server does not know this class. Tests give it a registry key or a class object by hand, and
// SetUp deletes the key again.
constexpr CLSID CLSID_Unregistered = MakeGuid("04152637-4859-46A7-8B8C-9DAEBFC0D1E2");

// An outer object of this program that aggregates the server's greeter.
class CHost : public CComObjectRootEx<CComSingleThreadModel>, public IHost {
 public:
  // A query that IHost does not answer goes on to inner_. That is how asking the host for IGreeter
  // reaches the server's object.
  VY_COM_INTERFACES(CHost, VY_COM_ENTRY(IHost), VY_COM_ENTRY_AGGREGATE_BLIND(inner_))

  HRESULT FinalConstruct() {
    // The host passes itself as the controlling unknown. An aggregated creation has to ask for
    // IUnknown; with IGreeter it would fail with CLASS_E_NOAGGREGATION, as the aggregation test
    // shows.
    return CoCreateInstance(CLSID_TestGreeter, GetControllingUnknown(), CLSCTX_INPROC_SERVER, IIDOf<IUnknown>,
                            reinterpret_cast<void**>(&inner_));
  }
  // Lets the inner object go while the host is still whole, because the inner object delegates its
  // reference counting to the host.
  void FinalRelease() { inner_.Release(); }

  // The inner object's own IUnknown, which does not delegate to the host. This one reference keeps
  // the greeter alive, and through it the server's library loaded.
  CComPtr<IUnknown> inner_;
};

// A class that lives in this program. Its CreateInstance is handed to a class factory, so
// CoCreateInstance can make it without any registry key.
class CLocal : public CComObjectRootEx<CComSingleThreadModel>, public CComCoClass<CLocal, &CLSID_Unregistered>, public IHost {
 public:
  VY_COM_INTERFACES(CLocal, VY_COM_ENTRY(IHost))
};

// GetModuleHandleA takes no reference on the library, so asking does not keep it loaded.
bool ServerLoaded() { return GetModuleHandleA(kTestServerName) != nullptr; }

// Registration writes the canonical path, so the path is made canonical here too. Otherwise a
// symbolic link in the component folder would make the string comparisons fail.
QString ServerPath() {
  return QFileInfo(vytest::ComponentFolder() + QStringLiteral("/vycom_testserver.so")).canonicalFilePath();
}

// Writes the unnamed value of a key, creating the key when it is missing. A failed ASSERT leaves
// just this helper: the test is marked as failed but its body goes on.
void SetDefault(const QString& path, const QString& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT, path, &key));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, QString(), text));
  RegCloseKey(key);
}

QString ClassKey(REFCLSID clsid) { return QStringLiteral("CLSID\\") + GuidToString(clsid); }

// A failed creation is recorded and gives a null pointer, and the test goes on. A caller that uses
// the object therefore has to assert it first.
template <class I>
CComPtr<I> Create(REFCLSID clsid) {
  CComPtr<I> object;
  EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &object));
  return object;
}

using comtest::Query;

QString Greet(IGreeter* greeter, const QString& name) {
  CComBSTR text;
  EXPECT_EQ(S_OK, greeter->Greet(CComBSTR(name), &text));
  return text.ToQString();
}

// Each test starts with the server registered but not loaded, beside two entries that belong to
// others. The order inside SetUp matters: the neighbours are written and leftovers removed before
// the snapshot, and the server is registered after it.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the machine held before: kept through registration and back.
    SetDefault(ClassKey(MakeGuid("00000000-1111-2222-3333-444444444444")), QStringLiteral("Neighbour"));
    // With an entry of someone else under TypeLib, an unregistration that removed the whole
    // TypeLib key would show up in the comparison with before_.
    SetDefault(QStringLiteral("TypeLib\\{00000000-1111-2222-3333-555555555555}"), QStringLiteral("Neighbour"));
    // A class that a test before registered by hand is gone (a test program
    // run whole shares one registry between its tests).
    RegDeleteTree(HKEY_CLASSES_ROOT, ClassKey(CLSID_Unregistered));
    // So is the server's own registration by a test before.
    UnregisterServerLibrary(QString::fromLatin1(kTestServerName));
    // Taken once leftovers are gone. Had an earlier test's registration still been in it, a
    // correct unregistration could not match it.
    before_ = RegDumpTree(HKEY_CLASSES_ROOT);
    // Registers by bare name, while the tests use the full path, so both forms are exercised. A
    // failure here keeps the test body from running.
    ASSERT_EQ(S_OK, RegisterServerLibrary(QString::fromLatin1(kTestServerName)));
  }
  // The test's local objects are gone by now, so an idle server unloads. The next test relies on
  // this: it may expect the server not to be loaded, or ticket numbers to start at 1.
  void TearDown() override { CoFreeUnusedLibraries(); }

  // HKEY_CLASSES_ROOT as text just before the server was registered, compared with the state after
  // unregistration.
  QStringList before_;
};

TEST_F(RuntimeTest, RegistrationWritesTheClassesAndUnregistrationRestoresTheRegistry) {
  EXPECT_FALSE(ServerLoaded());  // registering loads the library only for the call
  const QString greeter = ClassKey(CLSID_TestGreeter);
  EXPECT_EQ(QStringLiteral("Test Greeter Class"), RegGetString(HKEY_CLASSES_ROOT, greeter, {}));
  // SetUp passed a bare name, so the full path here was found by the registration itself.
  EXPECT_EQ(ServerPath(), RegGetString(HKEY_CLASSES_ROOT, greeter + QStringLiteral("\\InprocServer32"), {}));
  EXPECT_EQ(QStringLiteral("Apartment"), RegGetString(HKEY_CLASSES_ROOT, greeter + QStringLiteral("\\InprocServer32"),
                                                      QStringLiteral("ThreadingModel")));
  EXPECT_EQ(QStringLiteral("VyComTest.Greeter"),
            RegGetString(HKEY_CLASSES_ROOT, greeter + QStringLiteral("\\VersionIndependentProgID"), {}));
  const QString typeLib = QStringLiteral("TypeLib\\") + GuidToString(LIBID_TestServer) + QStringLiteral("\\1.0");
  EXPECT_EQ(QStringLiteral("Vy COM Test Server 1.0 Type Library"), RegGetString(HKEY_CLASSES_ROOT, typeLib, {}));
  EXPECT_EQ(ServerPath(), RegGetString(HKEY_CLASSES_ROOT, typeLib + QStringLiteral("\\409\\win32"), {}));
  EXPECT_EQ(QStringLiteral("Test Ticket Class"), RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("VyComTest.Ticket.1"), {}));

  // A second registration changes nothing.
  const QStringList registered = RegDumpTree(HKEY_CLASSES_ROOT);
  // The path form must lead to the same entries as the name form used in SetUp. Comparing whole
  // dumps also catches an added or reordered key.
  ASSERT_EQ(S_OK, RegisterServerLibrary(ServerPath()));
  EXPECT_EQ(registered, RegDumpTree(HKEY_CLASSES_ROOT));

  ASSERT_EQ(S_OK, UnregisterServerLibrary(ServerPath()));
  // The whole hive is compared, so a key left behind fails the test just as a damaged neighbour
  // does.
  EXPECT_EQ(before_, RegDumpTree(HKEY_CLASSES_ROOT));
}

TEST_F(RuntimeTest, ACreationFollowsTheRegistryAsItChanges) {
  // This first creation loads the server and reads its path. The failures below therefore show
  // that neither is reused once the registry says otherwise.
  ASSERT_TRUE(Create<IGreeter>(CLSID_TestGreeter));
  const QString server = ClassKey(CLSID_TestGreeter) + QStringLiteral("\\InprocServer32");
  SetDefault(server, QStringLiteral("/nowhere/libgone.so"));
  CComPtr<IGreeter> greeter;
  EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_ALL, &greeter));
  // With the class key gone the class is unknown, which is another answer than a known class whose
  // file is missing.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, ClassKey(CLSID_TestGreeter)));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_ALL, &greeter));
  ASSERT_EQ(S_OK, RegisterServerLibrary(ServerPath()));
  EXPECT_TRUE(Create<IGreeter>(CLSID_TestGreeter));
}

// Inside a scope the paths read are trusted: a registration changed during
// it is followed once the outermost scope has ended.
TEST_F(RuntimeTest, AScopeTrustsThePathsReadUntilItsOutermostEnd) {
  const QString server = ClassKey(CLSID_TestGreeter) + QStringLiteral("\\InprocServer32");
  {
    const ClassRegistryScope outer;
    // Reads the server's path inside the outer scope; the creations up to the end of that scope go
    // by this reading.
    ASSERT_TRUE(Create<IGreeter>(CLSID_TestGreeter));
    {
      const ClassRegistryScope inner;
      SetDefault(server, QStringLiteral("/nowhere/libgone.so"));
      // The registry already names a missing file, yet the creation succeeds with the path read
      // before.
      EXPECT_TRUE(Create<IGreeter>(CLSID_TestGreeter));
    }
    // The end of the inner scope changes nothing, as the outer one is still open.
    EXPECT_TRUE(Create<IGreeter>(CLSID_TestGreeter));
  }
  CComPtr<IGreeter> greeter;
  // The outer scope has ended, so the path is read again and the missing file is noticed.
  EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_ALL, &greeter));
  SetDefault(server, ServerPath());
  EXPECT_TRUE(Create<IGreeter>(CLSID_TestGreeter));

  // So is the class a ProgID names.
  const QString progIdClass = QString::fromLatin1(kGreeterProgId) + QStringLiteral("\\CLSID");
  CLSID clsid{};
  {
    const ClassRegistryScope scope;
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(kGreeterProgId), &clsid));
    SetDefault(progIdClass, GuidToString(CLSID_Unregistered));
    // The key now names the other class, but the scope still answers with the class read by the
    // first call.
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(kGreeterProgId), &clsid));
    EXPECT_EQ(CLSID_TestGreeter, clsid);
  }
  ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(kGreeterProgId), &clsid));
  // The same call after the scope follows the changed key.
  EXPECT_EQ(CLSID_Unregistered, clsid);
  SetDefault(progIdClass, GuidToString(CLSID_TestGreeter));
}

TEST_F(RuntimeTest, ClassIsFoundByEitherProgIdAndByItsClsid) {
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(kGreeterProgId), &clsid));
  EXPECT_EQ(CLSID_TestGreeter, clsid);
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"VyComTest.Greeter", &clsid));
  EXPECT_EQ(CLSID_TestGreeter, clsid);
  // Without a class of its own, the version-independent ProgID follows CurVer.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, QStringLiteral("VyComTest.Greeter\\CLSID")));
  // Cleared so that the value left by the lookup before cannot make the next comparison pass.
  clsid = GUID_NULL;
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"VyComTest.Greeter", &clsid));
  EXPECT_EQ(CLSID_TestGreeter, clsid);
  const CComPtr<IGreeter> greeter = Create<IGreeter>(clsid);
  ASSERT_TRUE(greeter);
  EXPECT_EQ(QStringLiteral("Hello, World!"), Greet(greeter, QStringLiteral("World")));

  // CLSIDFromString takes a ProgID as well as a GUID in braces, and the hex digits of the GUID may
  // be in lower case.
  ASSERT_EQ(S_OK, CLSIDFromString(u"VyComTest.Ticket.1", &clsid));
  EXPECT_EQ(CLSID_TestTicket, clsid);
  ASSERT_EQ(S_OK, CLSIDFromString(u"{91f5b49d-8212-4395-9257-493f3cf1caac}", &clsid));
  EXPECT_EQ(CLSID_TestGreeter, clsid);

  // An unknown name, an empty one, and the path of a key that exists but is no ProgID get the same
  // code.
  for (const char16_t* bad : {u"VyComTest.Nothing", u"", u"CLSID\\{91F5B49D-8212-4395-9257-493F3CF1CAAC}"})
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(bad, &clsid));
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"{not-a-guid}", &clsid));

  OLECHAR* progId = nullptr;
  // The caller owns the returned text and frees it with CoTaskMemFree. The answer is the same
  // ProgID that the tests look up through kGreeterProgId.
  ASSERT_EQ(S_OK, ProgIDFromCLSID(CLSID_TestGreeter, &progId));
  EXPECT_EQ(QString::fromLatin1(kGreeterProgId), QString::fromUtf16(progId));
  CoTaskMemFree(progId);
  EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(CLSID_Unregistered, &progId));
}

TEST_F(RuntimeTest, GreeterAnswersItsInterfaceTableAndDispatchByName) {
  const CComPtr<ISample> sample = Create<ISample>(CLSID_TestGreeter);
  ASSERT_TRUE(sample);
  const CComPtr<IGreeter> greeter = Query<IGreeter>(sample);
  void* out = nullptr;
  // IGreeter derives from IDispatch, but the object's interface table does not offer IDispatch by
  // itself, so the query is refused.
  EXPECT_EQ(E_NOINTERFACE, sample->QueryInterface(IIDOf<IDispatch>, &out));
  // A query for IUnknown gives one pointer whichever interface it starts from, here the one that
  // ISample also has.
  EXPECT_EQ(static_cast<IUnknown*>(sample.p), Query<IUnknown>(greeter).p);

  // Its own CLSID as an IID gives the object itself, without a reference.
  const ULONG count = greeter->AddRef();
  greeter->Release();
  EXPECT_EQ(S_OK, greeter->QueryInterface(CLSID_TestGreeter, &out));
  EXPECT_NE(nullptr, out);
  EXPECT_EQ(count, greeter->AddRef());
  greeter->Release();

  // IGreeter is dual: its IDispatch methods work by name.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"GREET")};
  DISPID id = 0;
  ASSERT_EQ(S_OK, greeter->GetIDsOfNames(GUID_NULL, names, 1, 0, &id));
  CComVariant name(u"Ada");
  // One positional argument and no named ones.
  DISPPARAMS params{&name, nullptr, 1, 0};
  CComVariant result;
  ASSERT_EQ(S_OK, greeter->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
  EXPECT_EQ(QStringLiteral("Hello, Ada!"), QStringFromBSTR(result.bstrVal));
  CComPtr<ITypeInfo> info;
  // Index 0 is the one type description a dual interface has, so 1 is out of range.
  EXPECT_EQ(DISP_E_BADINDEX, greeter->GetTypeInfo(1, 0, &info));

  // The server's error info reaches the caller.
  EXCEPINFO exception;
  DISPPARAMS none;
  // Invoke itself returns DISP_E_EXCEPTION; the method's own failure code and its text travel in
  // the EXCEPINFO.
  EXPECT_EQ(DISP_E_EXCEPTION, greeter->Invoke(4, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr));
  EXPECT_EQ(E_INVALIDARG, exception.scode);
  EXPECT_EQ(QStringLiteral("no such thing"), QStringFromBSTR(exception.bstrDescription));
  // The texts in the EXCEPINFO belong to the caller.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
}

TEST_F(RuntimeTest, GreeterIsAggregatedAcrossTheLibraryBoundary) {
  CComObject<CHost>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<CHost>::CreateInstance(&made));
  // CreateInstance hands out the object without a reference; this pointer takes the first one, and
  // releasing it destroys the host.
  CComPtr<IHost> host(made);
  const CComPtr<IGreeter> greeter = Query<IGreeter>(host);
  ASSERT_TRUE(greeter);
  EXPECT_EQ(QStringLiteral("Hello, host!"), Greet(greeter, QStringLiteral("host")));
  // Host and greeter must look like one object from outside, so the greeter's IUnknown is the
  // host's. The next line goes the other way, from the greeter back to the host.
  EXPECT_EQ(Query<IUnknown>(host).p, Query<IUnknown>(greeter).p);
  EXPECT_TRUE(Query<IHost>(greeter));

  // Starts as a non-null value so that the check below proves that a failed creation sets it to
  // null.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(CLSID_TestGreeter, host, CLSCTX_ALL, IIDOf<IGreeter>, &out));
  EXPECT_EQ(nullptr, out);
  // The ticket class refuses an outer object even when asked for IUnknown, unlike the greeter.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(CLSID_TestTicket, host, CLSCTX_ALL, IIDOf<IUnknown>, &out));

  // The aggregated greeter holds the library until the host goes.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());
}

TEST_F(RuntimeTest, ClassFactoryIsCachedAndLockServerHoldsTheLibrary) {
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_TestGreeter, CLSCTX_INPROC_SERVER, nullptr, IIDOf<IClassFactory>,
                                   reinterpret_cast<void**>(&factory)));
  CComPtr<IClassFactory> again;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_TestGreeter, CLSCTX_INPROC_SERVER, nullptr, IIDOf<IClassFactory>,
                                   reinterpret_cast<void**>(&again)));
  // The same pointer both times: the second request did not make a new factory.
  EXPECT_EQ(factory.p, again.p);

  // Once both factory pointers are released and with no object alive, this lock alone keeps the
  // library loaded.
  ASSERT_EQ(S_OK, factory->LockServer(TRUE));
  factory.Release();
  again.Release();
  CoFreeUnusedLibraries();
  ASSERT_TRUE(ServerLoaded());

  // A lock is undone through a factory, so one is fetched again from the library that is still
  // loaded.
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_TestGreeter, CLSCTX_INPROC_SERVER, nullptr, IIDOf<IClassFactory>,
                                   reinterpret_cast<void**>(&factory)));
  ASSERT_EQ(S_OK, factory->LockServer(FALSE));
  factory.Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(ServerLoaded());

  // The next request loads it again.
  const CComPtr<ITicket> ticket = Create<ITicket>(CLSID_TestTicket);
  ASSERT_TRUE(ticket);
  EXPECT_TRUE(ServerLoaded());
}

TEST_F(RuntimeTest, LibraryUnloadsOnlyWhenItsLastObjectIsGone) {
  CComPtr<ITicket> first = Create<ITicket>(CLSID_TestTicket);
  CComPtr<ITicket> second = Create<ITicket>(CLSID_TestTicket);
  long number = 0;
  ASSERT_EQ(S_OK, second->get_Number(&number));
  // The server numbers its tickets from 1 each time it is loaded, so the second ticket is 2.
  EXPECT_EQ(2, number);

  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());
  first.Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());
  // Goes from one living ticket to none; the next call may now unload the library.
  second.Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(ServerLoaded());
}

// The server's entry point is remembered by its registered path while it
// stays loaded: a path changed in the registry is followed at once, and a
// server unloaded and loaded again serves through its new entry point.
TEST_F(RuntimeTest, TheEntryPointFollowsTheRegisteredPathAndTheServersReload) {
  CComPtr<ITicket> first = Create<ITicket>(CLSID_TestTicket);
  ASSERT_TRUE(first);
  first.Release();
  CoFreeUnusedLibraries();
  ASSERT_FALSE(ServerLoaded());
  // Loaded anew: its count of tickets starts again.
  CComPtr<ITicket> again = Create<ITicket>(CLSID_TestTicket);
  ASSERT_TRUE(again);
  long number = 0;
  EXPECT_EQ(S_OK, again->get_Number(&number));
  EXPECT_EQ(1, number);

  // A living ticket keeps the server loaded while its path is changed. The failure below thus
  // comes from the new path and not from an unloaded library.
  const CComPtr<ITicket> held = Create<ITicket>(CLSID_TestTicket);
  ASSERT_TRUE(held);
  const QString server = ClassKey(CLSID_TestTicket) + QStringLiteral("\\InprocServer32");
  SetDefault(server, vytest::ComponentFolder() + QStringLiteral("/no_such_server.so"));
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(CLSID_TestTicket, nullptr, CLSCTX_ALL, IIDOf<ITicket>, &out));
  SetDefault(server, ServerPath());
  // The path is the old one again, and the server that stayed loaded serves it.
  EXPECT_TRUE(Create<ITicket>(CLSID_TestTicket));
}

TEST_F(RuntimeTest, EachFailingStepHasItsOwnCode) {
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, &out));
  EXPECT_EQ(nullptr, out);
  // The greeter is registered in-process, so asking for a local server finds no class.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_LOCAL_SERVER, IIDOf<IUnknown>, &out));

  const QString server = ClassKey(CLSID_Unregistered) + QStringLiteral("\\InprocServer32");
  // The same class is pointed at one file after another. Each gets one step further: no file, a
  // library without the needed entry point, then a server that does not know the class.
  SetDefault(server, vytest::ComponentFolder() + QStringLiteral("/no_such_server.so"));
  EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, &out));
  SetDefault(server, QStringLiteral("vycom_testserver2"));
  EXPECT_EQ(CO_E_ERRORINDLL, CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, &out));
  // A library that turned out to be unusable does not stay loaded.
  EXPECT_EQ(nullptr, GetModuleHandleA("vycom_testserver2"));
  SetDefault(server, ServerPath());
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, &out));
  // Here the class exists and the object can be made, but it lacks the interface. With a null
  // result pointer the call is refused with E_POINTER.
  EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_TestTicket, nullptr, CLSCTX_ALL, IIDOf<ISample>, &out));
  EXPECT_EQ(E_POINTER, CoCreateInstance(CLSID_TestTicket, nullptr, CLSCTX_ALL, IIDOf<ITicket>, nullptr));

  EXPECT_EQ(CO_E_DLLNOTFOUND, RegisterServerLibrary(QStringLiteral("no_such_server")));
  EXPECT_EQ(CO_E_ERRORINDLL, RegisterServerLibrary(QStringLiteral("vycom_testserver2")));
}

TEST_F(RuntimeTest, RegisteredClassObjectsAreFoundBeforeTheRegistry) {
  // This form of object does not count towards the module's lock count, so holding the factory
  // does not by itself keep the module in use.
  CComObjectNoLock<CComClassFactory>* made = nullptr;
  ASSERT_EQ(S_OK, CComObjectNoLock<CComClassFactory>::CreateInstance(&made));
  CComPtr<IClassFactory> factory(made);
  // Tells the factory what to make. Without a creator it would have no class behind it.
  made->SetCreator(&CLocal::CreateInstance, &theModule);

  DWORD cookie = 0;
  ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_Unregistered, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
  EXPECT_NE(0u, cookie);
  // SetUp removed the registry key of this class, so the object can come from the registered class
  // object alone.
  const CComPtr<IHost> local = Create<IHost>(CLSID_Unregistered);
  EXPECT_TRUE(local);
  EXPECT_EQ(S_OK, CoRevokeClassObject(cookie));
  // A cookie is good for one revocation.
  EXPECT_EQ(CO_E_OBJNOTREG, CoRevokeClassObject(cookie));
  void* out = nullptr;
  // The factory itself is still alive in this test, so the failure is due to the revocation.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_ALL, IIDOf<IHost>, &out));
}

TEST_F(RuntimeTest, LastApartmentToEndUnloadsTheServers) {
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  // S_FALSE means already initialized, but the call still counts and needs its own CoUninitialize.
  // The refused call after it does not count, which makes two calls to undo.
  EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  {
    const CComPtr<ITicket> ticket = Create<ITicket>(CLSID_TestTicket);
    ASSERT_TRUE(ticket);
  }
  // A server that could unload stays until it is asked to or the apartment ends.
  EXPECT_TRUE(ServerLoaded());
  // The first of two: one initialization is still open, so the server stays.
  CoUninitialize();
  EXPECT_TRUE(ServerLoaded());
  // Ends the apartment and unloads the idle server without a call to CoFreeUnusedLibraries.
  CoUninitialize();
  EXPECT_FALSE(ServerLoaded());
}

}  // namespace
