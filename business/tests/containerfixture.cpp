/*
 * Prepares the tests of data-source containers. Setting up registers the component servers,
 * creates a suite manager on the test's connection and takes the factory manager from it. An
 * initializer added to that manager passes it on to objects made later, while NewContainer hands
 * it to a container directly, so SetUp must have run first. ObjectId and IdOf translate between
 * plain ids and the COM forms: a pair collection going in, a loaded object coming out.
 */
#include "containerfixture.h"

#include "com/bstr.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "win/module.h"

#include <QDir>

namespace containertest {
namespace {

// Hands the factory manager to the objects that the framework makes in
// process (iterators' objects, memory-set members), as the suite's business
// initializer does; it holds the manager without a reference, since the
// manager holds it.
class CFactoryManagerGiver : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(CFactoryManagerGiver, VY_COM_ENTRY(IObjectInitializer))

  HRESULT InitObject(IUnknown* object) override {
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> taker(object);
    // Objects that do not ask for a factory manager pass with S_OK, so the initializer does not
    // fail their making.
    return taker ? taker->SetFactoryManager(manager) : S_OK;
  }
  IFactoryManager* manager = nullptr;
};

}  // namespace

void ContainerTest::SetUp() {
  AddonTest::SetUp();
  for (const char* component : {"Phrasebank", "Alterwise"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(component)) << component;
  }
  alterwise_ = LoadLibraryA("Alterwise");
  ASSERT_NE(nullptr, alterwise_);
  CComPtr<vyOrmoSuiteManager::ISuiteManager> suite;
  ASSERT_EQ(S_OK, CoCreateInstance(vyOrmoSuiteManager::CLSID_SuiteManager, nullptr, CLSCTX_ALL, &suite));
  ASSERT_EQ(S_OK, suite->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, suite->GetFactoryManager(&factoryManager_));
  CComObject<CFactoryManagerGiver>* giver = nullptr;
  ASSERT_EQ(S_OK, CComObject<CFactoryManagerGiver>::CreateInstance(&giver));
  giver->manager = factoryManager_;
  CComPtr<IObjectInitializer> held(giver);
  ASSERT_EQ(S_OK, factoryManager_->AddInitializer(CComBSTR(QStringLiteral("Test.FactoryManagerGiver")), held));
  suiteManager_ = suite;
}

void ContainerTest::TearDown() {
  // The pointer is null if an ASSERT ended SetUp early, hence the check.
  if (factoryManager_) (void)factoryManager_->RemoveInitializer(CComBSTR(QStringLiteral("Test.FactoryManagerGiver")));
  factoryManager_.Release();
  suiteManager_.Release();
  // The library goes only after both managers have been released.
  if (alterwise_) FreeLibrary(alterwise_);
  AddonTest::TearDown();
}

CComPtr<TestAddonContainer> ContainerTest::NewContainer() {
  TestAddonContainer* made = nullptr;
  EXPECT_EQ(S_OK, TestAddonContainer::CreateInstance(&made));
  // Takes the first reference to the new object.
  CComPtr<TestAddonContainer> held(made);
  EXPECT_EQ(S_OK, held->SetFactoryManager(factoryManager_));
  return held;
}

CComVariant ContainerTest::ObjectId(long id) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
  pair->put_Key(CComBSTR(QStringLiteral("ID")));
  pair->put_Value(CComVariant(id));
  long index = -1;
  EXPECT_EQ(S_OK, pairs->Add(pair, &index));
  CComQIPtr<IDispatch> dispatch(pairs.p);
  // The id travels as an IDispatch variant: a collection with one pair, "ID" and the number.
  return CComVariant(dispatch.p);
}

long IdOf(vyMiddleLayerBusiness::IPersistentObjectIterator* iterator) {
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  // Every failure gives -1, which no seeded row has as its id.
  if (!iterator || iterator->get_Object(&object) != S_OK || !object) return -1;
  CComQIPtr<ITestAddon> addon(object.p);
  LONG id = -1;
  return addon && addon->get_ID(&id) == S_OK ? id : -1;
}

}  // namespace containertest
