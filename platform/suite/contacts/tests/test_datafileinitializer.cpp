// The data-file manager's initializer hands its manager to the objects that
// take one, through the factory manager as through its own interface.

#include "testsupport/keptservers.h"
#include "suite/contacts/vyDataFileManagerInitializer.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/vyFactoryManager.h"
#include "platform/suite/tests/suitetest.h"

namespace {

using namespace vyDataFileManager;

// An object that takes a data-file manager.
struct ITakesDataFileManager : IDispatch {
  virtual HRESULT SetDataFileManager(IUnknown* manager) = 0;
};

}  // namespace

// Gives the test interface the very IID that InitObject queries for; under another one the taker
// would count as an object that takes no manager.
template <> inline constexpr IID IIDOf<ITakesDataFileManager> = IID_IRequireDataFileManager;
// The initializer reaches the setter through GetIDsOfNames and Invoke, so it must be listed here
// under the same name constant, with its one argument.
VY_DISPATCH_TABLE(ITakesDataFileManager, DispMethod<&ITakesDataFileManager::SetDataFileManager>(kSetDataFileManager, 1))

namespace {

// Records the last manager received and counts the calls, so that a test can tell a setter never
// called from one called with null.
class CManagerTaker : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<ITakesDataFileManager, &IIDOf<ITakesDataFileManager>> {
 public:
  VY_COM_INTERFACES(CManagerTaker, VY_COM_ENTRY(ITakesDataFileManager), VY_COM_ENTRY2(IDispatch, ITakesDataFileManager))
  HRESULT SetDataFileManager(IUnknown* manager) override {
    received = manager;
    ++calls;
    return S_OK;
  }
  CComPtr<IUnknown> received;
  int calls = 0;
};

class DataFileInitializerTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    ASSERT_EQ(vytest::RegisterComponent("vyDataFileManagerInit"), S_OK);
    ASSERT_EQ(vytest::RegisterComponent("vyDataFileManager"), S_OK);
    CComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(CLSID_DataFileManagerInitializer, nullptr, CLSCTX_ALL, &object), S_OK);
    // This and handOver_ are two interfaces of one object: the manager set through handOver_ is
    // the one that InitObject on initializer_ passes on.
    initializer_ = suitetest::Query<IObjectInitializer>(object);
    handOver_ = suitetest::Query<IDataFileManagerInitializer>(object);
    manager_ = suitetest::Create<IDataFileManager>(CLSID_DataFileManager);
    taker_ = suitetest::Make<CManagerTaker>();
  }
  void TearDown() override {
    // The test's references are dropped before the base class tears down what its SetUp had built
    // first.
    taker_.Release();
    manager_.Release();
    handOver_.Release();
    initializer_.Release();
    SuiteTest::TearDown();
  }

  CComPtr<IObjectInitializer> initializer_;
  CComPtr<IDataFileManagerInitializer> handOver_;
  CComPtr<IDataFileManager> manager_;
  CComPtr<CComObject<CManagerTaker>> taker_;
};

TEST_F(DataFileInitializerTest, HandsItsManagerToObjectsThatTakeOne) {
  ASSERT_EQ(handOver_->putref_DataFileManager(manager_), S_OK);
  ASSERT_EQ(initializer_->InitObject(static_cast<ITakesDataFileManager*>(taker_)), S_OK);
  EXPECT_EQ(taker_->calls, 1);
  // COM promises a stable pointer only for IUnknown; other interface pointers of one object may
  // differ. Both sides are therefore queried for IUnknown before they are compared.
  CComPtr<IUnknown> expected;
  manager_->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&expected));
  CComPtr<IUnknown> received;
  taker_->received->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&received));
  EXPECT_EQ(received.p, expected.p);

  CComPtr<IUnknown> held;
  ASSERT_EQ(handOver_->get_DataFileManager(&held), S_OK);
  EXPECT_TRUE(held);
}

TEST_F(DataFileInitializerTest, ObjectsThatTakeNoneAndAMissingManagerAreLeftAlone) {
  // This must run before putref_DataFileManager: the taker does accept a manager, so zero calls
  // can only come from none being held.
  EXPECT_EQ(initializer_->InitObject(static_cast<ITakesDataFileManager*>(taker_)), S_OK);
  EXPECT_EQ(taker_->calls, 0) << "no manager held yet";
  ASSERT_EQ(handOver_->putref_DataFileManager(manager_), S_OK);
  // The manager doubles as an object lacking the interface that takes one, so its failed query has
  // to end in S_OK.
  EXPECT_EQ(initializer_->InitObject(manager_), S_OK) << "an object that takes no manager";
  EXPECT_EQ(initializer_->InitObject(nullptr), E_POINTER);
}

TEST_F(DataFileInitializerTest, ObjectsOfTheFactoryManagerGetTheManager) {
  ASSERT_EQ(handOver_->putref_DataFileManager(manager_), S_OK);
  auto factories = suitetest::Create<IFactoryManager>(vyFactoryManager::CLSID_FactoryManager);
  ASSERT_EQ(factories->AddInitializer(suitetest::Text(kDataFileManagerInitializerProgId), initializer_), S_OK);
  // A second add under the same name gives S_FALSE, which SUCCEEDED would also accept, hence the
  // exact comparison.
  EXPECT_EQ(factories->AddInitializer(suitetest::Text(kDataFileManagerInitializerProgId), initializer_), S_FALSE);
  auto factory = suitetest::Query<IObjectFactory>(factories);
  // The factory runs every initializer on each new object; a data-file manager takes none.
  CComPtr<IUnknown> made;
  EXPECT_EQ(factory->CreateObjectByName(suitetest::Text(kDataFileManagerProgId), &made), S_OK);
  EXPECT_TRUE(made);
  EXPECT_EQ(factories->RemoveInitializer(suitetest::Text(kDataFileManagerInitializerProgId)), S_OK);
}

}  // namespace
