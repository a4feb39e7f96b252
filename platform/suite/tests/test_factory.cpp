// The suite manager, the factory manager with its named initializers, and the
// suite's object initializer, as the module's bootstrap uses them.

#include "suitetest.h"

#include "com/runtime.h"
#include "suite/vyOrmoSuiteManager.h"

#include <QStringList>

namespace {

using namespace suitetest;
using vyOrmoObjInitializer::IObjInitializer;
using vyOrmoObjInitializer::IObjInitializerServices;
using vyOrmoSuiteManager::ISuiteManager;

// An initializer that records the objects it sees, and can fail.
class CRecordingInitializer : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(CRecordingInitializer, VY_COM_ENTRY(IObjectInitializer))

  HRESULT InitObject(IUnknown* object) override {
    // Logged before the answer is returned, so an initializer that fails still appears in the log.
    log->append(name);
    // Holds a reference, which keeps the object alive and lets a test compare its identity with
    // what the caller received.
    seen = object;
    return answer;
  }

  // Borrowed, not owned, and used without a null check: it must be set before the first InitObject
  // and point to a list that still exists at each call.
  QStringList* log = nullptr;
  QString name;
  HRESULT answer = S_OK;
  CComPtr<IUnknown> seen;
};

// Stores the address of the caller's log. The fixture's manager can hold a recorder until
// TearDown, after the test's local log is gone, so nothing may be created through that manager
// once the test body has ended.
CComPtr<CComObject<CRecordingInitializer>> recorder(QStringList& log, const char* name, HRESULT answer = S_OK) {
  auto initializer = Make<CRecordingInitializer>();
  initializer->log = &log;
  initializer->name = QString::fromLatin1(name);
  initializer->answer = answer;
  return initializer;
}

class FactoryManager : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    manager = Create<IFactoryManager>(vyFactoryManager::CLSID_FactoryManager);
    // A fatal failure here makes the test framework skip the test body, so the tests use the
    // manager without checking it again.
    ASSERT_TRUE(manager);
  }
  void TearDown() override {
    // Let go here because the member's own destructor would run only after SuiteTest::TearDown has
    // finished.
    manager.Release();
    SuiteTest::TearDown();
  }

  CComPtr<IFactoryManager> manager;
};

// Uses three spellings of one name. The second add differs only in case, so it counts as a
// duplicate and gets S_FALSE, a success code that a plain FAILED check would not notice.
TEST_F(FactoryManager, AddsEachNameOnceWithoutRegardToCaseAndRemovesIt) {
  QStringList log;
  auto first = recorder(log, "first");
  auto second = recorder(log, "second");
  EXPECT_EQ(S_OK, manager->AddInitializer(Text("Brackwater.AddressBook.ABInitializer"), first));
  EXPECT_EQ(S_FALSE, manager->AddInitializer(Text("brackwater.addressbook.abinitializer"), second));

  CComPtr<IObjectInitializer> found;
  EXPECT_EQ(S_OK, manager->GetInitializer(Text("BRACKWATER.ADDRESSBOOK.ABINITIALIZER"), &found));
  // The refused duplicate must not have replaced the initializer that was there before it.
  EXPECT_TRUE(found.IsEqualObject(first));

  EXPECT_EQ(S_OK, manager->RemoveInitializer(Text("Brackwater.AddressBook.ABInitializer")));
  EXPECT_EQ(S_FALSE, manager->RemoveInitializer(Text("Brackwater.AddressBook.ABInitializer")));
  EXPECT_EQ(S_FALSE, manager->GetInitializer(Text("Brackwater.AddressBook.ABInitializer"), &found));
  // The pointer held the first initializer since the earlier look-up, so finding it empty shows
  // that a miss leaves no stale object behind.
  EXPECT_FALSE(found);
}

TEST_F(FactoryManager, RefusesEmptyNamesNullInitializersAndItself) {
  QStringList log;
  EXPECT_EQ(E_INVALIDARG, manager->AddInitializer(Text(""), recorder(log, "a")));
  EXPECT_EQ(E_INVALIDARG, manager->AddInitializer(Text("a"), nullptr));
  // The manager is asked for its own initializer interface and offered to itself; accepting it
  // could make initialization run back into the same list.
  EXPECT_EQ(E_INVALIDARG, manager->AddInitializer(Text("self"), Query<IObjectInitializer>(manager)));
}

// Creates one object by class and one by name with two recorders in place. The shared log shows
// the order of the calls, and the object the first recorder saw is compared with the one the
// caller got.
TEST_F(FactoryManager, NewObjectsPassEveryInitializerInOrderBeforeTheCallerGetsThem) {
  QStringList log;
  auto first = recorder(log, "first");
  auto second = recorder(log, "second");
  manager->AddInitializer(Text("one"), first);
  manager->AddInitializer(Text("two"), second);

  CComPtr<IUnknown> connection;
  auto factory = Query<IObjectFactory>(manager);
  ASSERT_EQ(S_OK, factory->CreateObject(vyDataConnection::CLSID_DataConnection, IIDOf<IUnknown>,
                                        reinterpret_cast<void**>(&connection)));
  EXPECT_EQ(log, (QStringList{"first", "second"}));
  // Compares COM identity, so the initializer worked on the very object handed out and not on
  // another instance.
  EXPECT_TRUE(connection.IsEqualObject(first->seen));

  CComPtr<IUnknown> byName;
  // Creation by name takes no interface id and gives a plain IUnknown, hence the query below. Both
  // recorders run again, which brings the log from two entries to four.
  ASSERT_EQ(S_OK, factory->CreateObjectByName(Text(vyDataConnection::kDataConnectionProgId), &byName));
  EXPECT_EQ(log, (QStringList{"first", "second", "first", "second"}));
  EXPECT_TRUE(Query<IDataConnection>(byName));
}

// The first recorder answers E_ACCESSDENIED. That same code must reach the caller, and the second
// recorder must never be asked.
TEST_F(FactoryManager, AFailingInitializerFailsTheCreationAndStopsTheRest) {
  QStringList log;
  manager->AddInitializer(Text("one"), recorder(log, "first", E_ACCESSDENIED));
  manager->AddInitializer(Text("two"), recorder(log, "second"));
  // A non-null marker that is never dereferenced: the null checked below proves that the failing
  // call cleared the output.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_ACCESSDENIED, Query<IObjectFactory>(manager)->CreateObject(vyDataConnection::CLSID_DataConnection,
                                                                         IIDOf<IUnknown>, &object));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(log, QStringList{"first"});
}

TEST_F(FactoryManager, UnknownClassesAndNamesFail) {
  auto factory = Query<IObjectFactory>(manager);
  CComPtr<IUnknown> object;
  // An unknown class id and an unknown name fail with different codes: the first is not
  // registered, the second cannot be turned into a class at all.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, factory->CreateObject(MakeGuid("00000000-1111-2222-3333-444444444444"),
                                                       IIDOf<IUnknown>, reinterpret_cast<void**>(&object)));
  EXPECT_EQ(CO_E_CLASSSTRING, factory->CreateObjectByName(Text("No.Such.Class"), &object));
  // The name is a valid one here, so the missing output pointer is what causes the failure.
  EXPECT_EQ(E_POINTER, factory->CreateObjectByName(Text(vyDataConnection::kDataConnectionProgId), nullptr));
  EXPECT_FALSE(object);
}

// The clone copies the list of names but shares the initializer objects in it. Adding "two" to the
// clone afterwards leaves the original without that name.
TEST_F(FactoryManager, ACloneStartsWithTheSameInitializersAndThenGoesItsOwnWay) {
  QStringList log;
  auto first = recorder(log, "first");
  manager->AddInitializer(Text("one"), first);
  CComPtr<IFactoryManager> clone;
  ASSERT_EQ(S_OK, manager->Clone(&clone));
  ASSERT_TRUE(clone);
  EXPECT_FALSE(clone.IsEqualObject(manager));

  CComPtr<IObjectInitializer> found;
  EXPECT_EQ(S_OK, clone->GetInitializer(Text("one"), &found));
  EXPECT_TRUE(found.IsEqualObject(first));
  clone->AddInitializer(Text("two"), recorder(log, "second"));
  EXPECT_EQ(S_FALSE, manager->GetInitializer(Text("two"), &found));
}

class SuiteManager : public SuiteTest {
 protected:
  // The suite manager made as the bootstrap makes it: by its ProgID.
  static CComPtr<ISuiteManager> createByProgId() {
    CLSID clsid{};
    EXPECT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(vyOrmoSuiteManager::kSuiteManagerProgId), &clsid));
    return Create<ISuiteManager>(clsid);
  }
};

TEST_F(SuiteManager, ItsFactoryHandsTheConnectionAndSecurityToNewObjects) {
  auto suite = createByProgId();
  ASSERT_TRUE(suite);
  // Comes before any object is made, since the initializer created further down is expected to
  // hold a security manager.
  ASSERT_EQ(S_OK, suite->InitializeSecurity());
  auto factory = Query<IObjectFactory>(suite);

  CComPtr<IDataConnection> connection;
  ASSERT_EQ(S_OK, factory->CreateObject(vyDataConnection::CLSID_DataConnection, IIDOf<IDataConnection>,
                                        reinterpret_cast<void**>(&connection)));
  ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder())));
  // The connection is itself made by this factory, before the suite has one to give; objects
  // created after this call are the ones that receive it.
  ASSERT_EQ(S_OK, suite->put_DataConnection(connection));

  // An object initializer made through the factory receives both services.
  CComPtr<IObjInitializer> initializer;
  ASSERT_EQ(S_OK, factory->CreateObject(vyOrmoObjInitializer::CLSID_ObjInitializer, IIDOf<IObjInitializer>,
                                        reinterpret_cast<void**>(&initializer)));
  auto services = Query<IObjInitializerServices>(initializer);
  CComPtr<IDataConnection> given;
  CComPtr<ISecurity> security;
  EXPECT_EQ(S_OK, services->get_DataConnection(&given));
  EXPECT_EQ(S_OK, services->get_SecurityManager(&security));
  EXPECT_TRUE(given.IsEqualObject(connection));
  ASSERT_TRUE(security);

  CComBSTR clientId;
  // The id must come back as the same text, braces included.
  EXPECT_EQ(S_OK, initializer->put_ClientID(Text("{11111111-2222-3333-4444-555555555555}")));
  EXPECT_EQ(S_OK, initializer->get_ClientID(&clientId));
  EXPECT_EQ(clientId.ToQString(), "{11111111-2222-3333-4444-555555555555}");
}

TEST_F(SuiteManager, ItsFactoryManagerHoldsTheSuitesOwnInitializerFromTheStart) {
  auto suite = createByProgId();
  ASSERT_TRUE(suite);
  CComPtr<IFactoryManager> manager;
  ASSERT_EQ(S_OK, suite->GetFactoryManager(&manager));
  CComPtr<IObjectInitializer> own;
  // The test adds nothing itself; the suite's initializer is already there under its own ProgID.
  ASSERT_EQ(S_OK, manager->GetInitializer(Text(vyOrmoObjInitializer::kObjInitializerProgId), &own));

  // No connection yet: the initializer answers none; then it follows the suite manager.
  auto services = Query<IObjInitializerServices>(own);
  CComPtr<IDataConnection> given;
  // Having no connection is not a failure: the call gives S_OK with a null pointer, so callers
  // must check the pointer as well.
  EXPECT_EQ(S_OK, services->get_DataConnection(&given));
  EXPECT_FALSE(given);
  auto connection = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  suite->put_DataConnection(connection);
  EXPECT_EQ(S_OK, services->get_DataConnection(&given));
  EXPECT_TRUE(given.IsEqualObject(connection));

  // The factory the suite manager answers is its factory manager's.
  EXPECT_TRUE(Query<IObjectFactory>(suite));
  EXPECT_TRUE(Query<IObjectFactory>(manager));
}

// The suite holds the first connection and the security object already has the second.
// Initializing the object must fill only an empty place, so the second stays.
TEST_F(SuiteManager, AnObjectThatHasAConnectionKeepsIt) {
  auto suite = createByProgId();
  auto first = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  suite->put_DataConnection(first);
  CComPtr<IFactoryManager> manager;
  suite->GetFactoryManager(&manager);
  CComPtr<IObjectInitializer> own;
  manager->GetInitializer(Text(vyOrmoObjInitializer::kObjInitializerProgId), &own);

  auto security = Create<ISecurity>(vyAuthInterfaces::CLSID_Security);
  auto taker = Query<vyDataConnection::IRequireDataConnection>(security);
  auto second = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  taker->put_DataConnection(second);
  // Called directly because an object made through the factory would be initialized before the
  // test could give it a connection of its own.
  EXPECT_EQ(S_OK, own->InitObject(security));
  CComPtr<IDataConnection> kept;
  taker->get_DataConnection(&kept);
  EXPECT_TRUE(kept.IsEqualObject(second));
}

}  // namespace
