/*
 * Implements a small business object that works through the test data source, and the fixtures
 * that prepare its surroundings. The object has the factory manager make a source, gives it its
 * own connection and opens it; the source is held by a proxy, either for one call or in a member
 * until it is let go. Errors leave as reported results or as exceptions thrown inside RunReported.
 * The fixture therefore has to register the classes and make the factory manager before it creates
 * an object.
 */
#include "businesstest.h"

#include "business/framework/MethodGuard.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "dataaccess/framework/Registration.h"
#include "suite/vyComUtils.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "win/module.h"

#include <QDir>
#include <stdexcept>

namespace businesstest {

using vyMiddleLayerDataAccess::IDataSource;

HINSTANCE CTestBusinessObject::ResourceInstance() { return GetModuleHandleA("Alterwise"); }

HRESULT CTestBusinessObject::OpenDataSource(CDataSourceProxy& proxy, const char* method) {
  // Null both when no factory manager has been set and when the one set does not offer
  // IObjectFactory.
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return ReportModuleError<ITestBusinessObject>(E_FAIL, 118, method);
  CComPtr<IDataSource> source;
  HRESULT hr = factory->CreateObject(datasourcetest::CLSID_TestDataSource, IIDOf<IDataSource>,
                                     reinterpret_cast<void**>(&source));
  if (FAILED(hr)) return ReportMiddleLayerError<ITestBusinessObject>(hr, 209, method);
  // The proxy takes the source before the connection is set, so that it already holds it if a
  // later step fails.
  proxy.Hold(source);
  CComQIPtr<vyDataConnection::IRequireDataConnection> taker(source.p);
  // When the source lacks the interface, the || skips the assignment and hr is still the success
  // code of CreateObject. The report below therefore puts E_NOINTERFACE in its place.
  if (!taker || FAILED(hr = taker->put_DataConnection(DataConnection()))) {
    return ReportMiddleLayerError<ITestBusinessObject>(taker ? hr : E_NOINTERFACE, 209, method);
  }
  hr = proxy->Open();
  return FAILED(hr) ? ReportMiddleLayerError<ITestBusinessObject>(hr, 0, method) : S_OK;
}

HRESULT CTestBusinessObject::ReadName(long id, BSTR* name) {
  constexpr char kMethod[] = "CTestBusinessObject::ReadName()";
  return RunReported<CTestBusinessObject, ITestBusinessObject>(kMethod, [&] {
    // Tested before a data source is made, so a null pointer costs no open and touches no data.
    if (!name) return ReportMiddleLayerError<ITestBusinessObject>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer,
                                                                  kMethod);
    CDataSourceProxy proxy(*this);
    ThrowIfFailed(OpenDataSource(proxy, kMethod));
    CComPtr<vyComUtils::IPairCollection> key;
    CComPtr<vyComUtils::IPair> pair;
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &key));
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    pair->put_Key(CComBSTR(QStringLiteral("ID")));
    pair->put_Value(CComVariant(id));
    long index = -1;
    ThrowIfFailed(key->Add(pair, &index));
    // The search takes its key as a variant, and a variant can carry a COM object as IDispatch,
    // hence the query on the pair collection.
    CComQIPtr<IDispatch> keyDispatch(key.p);
    VARIANT_BOOL found = VARIANT_FALSE;
    HRESULT hr = proxy->FindRowEQ(CComVariant(keyDispatch.p), &found);
    if (FAILED(hr)) return ReportMiddleLayerError<ITestBusinessObject>(hr, 0, kMethod);
    // A search without a match is a success with found false, so it needs this check of its own
    // besides the one on hr.
    if (found != VARIANT_TRUE) {
      return ReportMiddleLayerError<ITestBusinessObject>(E_FAIL, vyMiddleLayerMessage::kNoRowForKey, kMethod);
    }
    CComVariant value;
    ThrowIfFailed(proxy->GetColumnValue(CComBSTR(QStringLiteral("Name")), &value));
    // Converted in place, so value goes on owning the string and frees it. The caller gets a
    // separate copy from SysAllocString and has to free that one.
    ThrowIfFailed(VariantChangeType(&value, &value, 0, VT_BSTR));
    *name = value.bstrVal ? SysAllocString(value.bstrVal) : nullptr;
    // The result of the release becomes the result of the call, so an error there reaches the
    // caller even though *name is already written.
    return proxy.Release();
  });
}

HRESULT CTestBusinessObject::HoldDataSource() {
  // Opens into the member held_ and not into a local proxy, so the source outlives this call.
  return RunReported<CTestBusinessObject, ITestBusinessObject>(
      "CTestBusinessObject::HoldDataSource()", [&] { return OpenDataSource(held_, "CTestBusinessObject::HoldDataSource()"); });
}

HRESULT CTestBusinessObject::LetGoOfDataSource() { return held_.Release(); }

HRESULT CTestBusinessObject::ReportMiddleLayer(long hr, long id) {
  return ReportMiddleLayerError<ITestBusinessObject>(static_cast<HRESULT>(hr), id,
                                                     "CTestBusinessObject::ReportMiddleLayer()");
}

HRESULT CTestBusinessObject::ReportModule(long hr, long id) {
  return ReportModuleError<ITestBusinessObject>(static_cast<HRESULT>(hr), id, "CTestBusinessObject::ReportModule()");
}

HRESULT CTestBusinessObject::Throw(long kind, long hr) {
  // The return type must be written out: both paths throw, and without a return statement the
  // lambda would be deduced as void. Any kind other than 1 takes the second throw.
  return RunReported<CTestBusinessObject, ITestBusinessObject>("CTestBusinessObject::Throw()", [&]() -> HRESULT {
    if (kind == 1) throw vyMiddleLayerException(static_cast<HRESULT>(hr));
    throw std::runtime_error("anything else");
  });
}

HRESULT CTestBusinessObject::OwnResetToNew() {
  // The count shows a test that this method ran, and not the ResetToNew of IConcurrency.
  ++ownResetCalls;
  return S_OK;
}

// ---------------------------------------------------------------------------

void BusinessTest::SetUp() {
  DataSourceTest::SetUp();
  for (const char* component : {"Phrasebank", "Alterwise"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(component)) << component;
  }
  CRegObject registrar;
  registrar.AddReplacement(QStringLiteral("MODULE"), QStringLiteral("alterwise_tests"));
  ASSERT_EQ(S_OK, registrar.StringRegister(DataSourceClassScript(CLSID_TestBusinessObject, "TestBusinessObject",
                                                                 "Test Business Object Class")));
  // GetModuleHandleA in ResourceInstance finds only modules that are already loaded and adds no
  // reference, so the fixture keeps the library loaded for the whole test.
  alterwise_ = LoadLibraryA("Alterwise");
  ASSERT_NE(nullptr, alterwise_);
  ASSERT_EQ(S_OK, RegisterTestClass(datasourcetest::CLSID_TestDataSource, &datasourcetest::CTestDataSource::CreateInstance,
                                    &dataSourceClass_));
  ASSERT_EQ(S_OK, CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &factoryManager_));
  // The source is opened only to add the rows and closed again before the test body runs.
  ASSERT_EQ(S_OK, Source()->Open());
  AddRow(1, "Foundations", 10);
  AddRow(2, "Steel", 20);
  ASSERT_EQ(S_OK, Source()->Close());
  datasourcetest::NewEvents();
}

void BusinessTest::TearDown() {
  // An interface must be released while the code behind it is still loaded, so this comes before
  // FreeLibrary. The steps undo those of SetUp in reverse order.
  factoryManager_.Release();
  CoRevokeClassObject(dataSourceClass_);
  FreeLibrary(alterwise_);
  DataSourceTest::TearDown();
}

HRESULT BusinessTest::RegisterTestClass(const CLSID& clsid, ComCreator creator, DWORD* cookie) {
  CComObjectNoLock<CComClassFactory>* factory = nullptr;
  const HRESULT hr = CComObjectNoLock<CComClassFactory>::CreateInstance(&factory);
  if (FAILED(hr)) return hr;
  // CreateInstance hands out an object with no references; this pointer takes the first one. If
  // registration fails, the factory is destroyed with it, and otherwise the class table keeps its
  // own reference.
  CComPtr<IUnknown> held(factory->GetUnknown());
  // Set before registration, because the factory can be asked for an object as soon as it is
  // registered.
  factory->SetCreator(creator, &theModule);
  return CoRegisterClassObject(clsid, held, CLSCTX_ALL, 0, cookie);
}

CComPtr<TestObject> BusinessTest::NewObject() {
  TestObject* made = nullptr;
  EXPECT_EQ(S_OK, TestObject::CreateInstance(&made));
  // Held at once, before the calls below can add and drop references and so destroy an object that
  // nobody owns yet.
  CComPtr<TestObject> held(made);
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_EQ(S_OK, held->put_DataConnection(Connection()));
  EXPECT_EQ(S_OK, held->SetFactoryManager(factoryManager_));
  return held;
}

void BusinessObjectTest::SetUp() {
  BusinessTest::SetUp();
  // Comes after the base SetUp, since NewObject needs its connection and factory manager.
  object_ = NewObject();
}

void BusinessObjectTest::TearDown() {
  // The object goes first, while the factory manager, the connection and the loaded library it may
  // still use are there.
  object_.Release();
  BusinessTest::TearDown();
}

}  // namespace businesstest
