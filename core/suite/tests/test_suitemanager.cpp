// The bootstrap of the suite's objects: made once per process, shared by
// count, torn down by the last user, with the initializers it adds and
// removes, a caller's own factory manager, and its failures.

#include "core/suite/qzsuitemanager.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/options.h"
#include "suite/registration.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QFile>
#include <string>

namespace {

using namespace suitetest;
using Suite = qzVYOrmoSuiteManager;

const std::string kNotCreated = "The accounting Suite Manager was not created. We can not run QZ";

// CreateFactory throws its text and keeps nothing.
void expectNotCreated(bool connect) {
  // Only a std::string is caught. An exception of another type leaves this helper and fails the
  // test by itself.
  try {
    qzVYOrmoSuiteManager::CreateFactory(connect);
    ADD_FAILURE() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, kNotCreated);
  }
  // A failed creation must not count as a user, or a later DeleteFactory would be balancing a
  // factory that never existed.
  EXPECT_EQ(qzVYOrmoSuiteManager::m_refCount, 0);
  EXPECT_FALSE(qzVYOrmoSuiteManager::GetFactory());
}

// Both conditions are needed: another success code, or S_OK with an empty pointer, counts as not
// registered.
bool hasInitializer(IFactoryManager* manager, const char* name) {
  CComPtr<IObjectInitializer> found;
  return manager->GetInitializer(Text(name), &found) == S_OK && found;
}

// Suite keeps its count, factory and flags in static members, so what one test leaves behind would
// be the starting state of the next.
class SuiteBootstrap : public SuiteTest {
 protected:
  // A test may end with several users still counted, for example after a failed assert, so one
  // DeleteFactory is made for each until the count is zero.
  void TearDown() override {
    while (Suite::m_refCount > 0) Suite::DeleteFactory();
    SuiteTest::TearDown();
  }

  // Object factory and factory manager are two interfaces of one object, so either pointer reaches
  // the same initializers.
  static CComPtr<IFactoryManager> managerOf(IObjectFactory* factory) { return Query<IFactoryManager>(factory); }
};

// The count runs 0, 2, 1, 0: each CreateFactory adds a user, each DeleteFactory takes one away,
// and only the step to zero takes the objects down.
TEST_F(SuiteBootstrap, MadeOnceSharedByCountAndTornDownByTheLastUser) {
  CComPtr<IObjectFactory> first = Suite::CreateFactory(true);
  ASSERT_TRUE(first);
  CComPtr<IObjectFactory> second = Suite::CreateFactory(true);
  // IsEqualObject compares COM identity through IUnknown, so it also holds between pointers to
  // different interfaces of one object.
  EXPECT_TRUE(second.IsEqualObject(first));
  EXPECT_EQ(Suite::m_refCount, 2);

  // This reference outlives the teardown below, which lets the test ask the old manager afterwards
  // whether its initializers were really removed.
  auto manager = managerOf(first);
  EXPECT_TRUE(hasInitializer(manager, "Brackwater.AddressBook.ABInitializer"));
  EXPECT_TRUE(hasInitializer(manager, "Brackwater.vyDataFileResolver.DataFileResolverInitializer"));
  EXPECT_TRUE(Suite::m_spDataFileResolver);
  // True records that the address book initializer was added by the bootstrap itself, which makes
  // it the bootstrap's to remove at teardown.
  EXPECT_TRUE(Suite::m_bAddInitializer);

  Suite::DeleteFactory();
  EXPECT_EQ(Suite::m_refCount, 1);
  EXPECT_TRUE(Suite::GetFactory().IsEqualObject(first));

  Suite::DeleteFactory();
  EXPECT_EQ(Suite::m_refCount, 0);
  EXPECT_FALSE(Suite::GetFactory());
  EXPECT_FALSE(Suite::m_spDataFileResolver);
  EXPECT_FALSE(hasInitializer(manager, "Brackwater.AddressBook.ABInitializer"));
  EXPECT_FALSE(hasInitializer(manager, "Brackwater.vyDataFileResolver.DataFileResolverInitializer"));

  Suite::DeleteFactory();  // nothing made: nothing changes
  // The count stops at zero. At -1 the next CreateFactory would bring it only to 0, and its user
  // would not be counted.
  EXPECT_EQ(Suite::m_refCount, 0);

  // A new user after the teardown gets new objects.
  CComPtr<IObjectFactory> third = Suite::CreateFactory(false);
  // first still holds the old object, so its address cannot have been reused and the comparison
  // means something.
  EXPECT_FALSE(third.IsEqualObject(first));
  EXPECT_EQ(Suite::m_refCount, 1);
}

TEST_F(SuiteBootstrap, TheDataConnectionAndSecurityComeFromTheSuitesInitializer) {
  CComPtr<ISecurity> security;
  // Asking for security makes nothing: before CreateFactory it just fails, unlike
  // GetDataConnection, which makes the objects itself.
  EXPECT_EQ(E_FAIL, Suite::GetSecurityManager(security));
  Suite::CreateFactory(true);
  CComPtr<IDataConnection> connection;
  ASSERT_EQ(S_OK, Suite::GetDataConnection(connection));
  CComBSTR folder;
  connection->get_DataFolder(&folder);
  EXPECT_EQ(folder.ToQString(), Folder());

  ASSERT_EQ(S_OK, Suite::GetSecurityManager(security));
  // Starts as false, so the true expected below can only have come from the call.
  VARIANT_BOOL allowed = VARIANT_FALSE;
  EXPECT_EQ(S_OK, security->HasAccess(Text("QZ:4010"), Text("XS_TASK"), &allowed));
  EXPECT_EQ(allowed, VARIANT_TRUE);

  CComPtr<IFactoryManager> clone;
  ASSERT_EQ(S_OK, Suite::CloneFactoryManager(&clone));
  EXPECT_TRUE(hasInitializer(clone, "Brackwater.AddressBook.ABInitializer"));
  // The clone carries the initializers over but is an object of its own.
  EXPECT_FALSE(clone.IsEqualObject(Suite::GetFactory()));
}

TEST_F(SuiteBootstrap, TheDataConnectionAskedForFirstMakesTheObjectsWithoutConnecting) {
  CComPtr<IDataConnection> connection;
  ASSERT_EQ(S_OK, Suite::GetDataConnection(connection));
  // The implicit creation counts as one user like CreateFactory does, so it also needs one
  // DeleteFactory, here made by TearDown.
  EXPECT_EQ(Suite::m_refCount, 1);
  // Starts as true, so a call that left it untouched would fail the check.
  VARIANT_BOOL connected = VARIANT_TRUE;
  connection->get_IsConnected(&connected);
  EXPECT_EQ(connected, VARIANT_FALSE);
}

TEST_F(SuiteBootstrap, ThrowsItsTextAndKeepsNothingWhenTheSuiteCannotBeMade) {
  vyPath::SetDataFolder(vytest::TestRoot() + QStringLiteral("/no such folder"));
  expectNotCreated(true);

  // A good folder again, so the second failure comes from the unregistered servers alone, and
  // without connecting.
  vyPath::SetDataFolder(Folder());
  ASSERT_EQ(S_OK, vysuite::UnregisterSuiteServers());
  expectNotCreated(false);
  CComPtr<IDataConnection> connection;
  // GetDataConnection tries to make the objects too, but reports the failure as a result code
  // where CreateFactory throws.
  EXPECT_EQ(E_FAIL, Suite::GetDataConnection(connection));
}

TEST_F(SuiteBootstrap, ACallersOwnFactoryManagerIsUsedAsItIs) {
  auto own = Create<IFactoryManager>(vyFactoryManager::CLSID_FactoryManager);
  auto mine = Create<IObjectInitializer>(vyOrmoObjInitializer::CLSID_ObjInitializer);
  // The manager already has an initializer under the name the bootstrap would use, so the caller's
  // must neither be replaced nor removed.
  own->AddInitializer(Text("Brackwater.AddressBook.ABInitializer"), mine);
  Suite::SetFactoryManager(own);
  EXPECT_EQ(Suite::m_refCount, 1);
  // False here means nothing was added, and so nothing is taken away at teardown.
  EXPECT_FALSE(Suite::m_bAddInitializer);
  EXPECT_TRUE(Suite::GetFactory().IsEqualObject(own));

  Suite::SetFactoryManager(own);  // a second user
  EXPECT_EQ(Suite::m_refCount, 2);
  Suite::DeleteFactory();
  Suite::DeleteFactory();
  EXPECT_EQ(Suite::m_refCount, 0);
  EXPECT_FALSE(Suite::GetFactory());
  // The flag goes back to true with the last user, so the next bootstrap adds its own initializer
  // again.
  EXPECT_TRUE(Suite::m_bAddInitializer);
  EXPECT_TRUE(hasInitializer(own, "Brackwater.AddressBook.ABInitializer"));  // not this class's to remove
}

// A null manager adds no user, so no DeleteFactory is owed for it.
TEST_F(SuiteBootstrap, ANullFactoryManagerIsNotAdopted) {
  CComPtr<IFactoryManager> none;
  Suite::SetFactoryManager(none);
  EXPECT_EQ(Suite::m_refCount, 0);
  EXPECT_FALSE(Suite::GetFactory());
}

TEST_F(SuiteBootstrap, TheJobCostInitializerIsSetUpOnceAndRemovedAtTeardown) {
  Suite::CreateFactory(true);
  auto manager = managerOf(Suite::GetFactory());
  // Needs the factory made first, since the initializer is registered with the current factory
  // manager.
  EXPECT_EQ(S_OK, Suite::InitializeJCGlobalInitializer());
  EXPECT_TRUE(Suite::m_bJCGLobalObjectCreated);
  EXPECT_TRUE(Suite::m_bJCGlobalObjectInitialized);
  CComPtr<IObjectInitializer> registered;
  ASSERT_EQ(S_OK, manager->GetInitializer(Text("Costvane.JCGlobalInitializer"), &registered));
  // The second call succeeds without making or registering another object, as the identity check
  // below shows.
  EXPECT_EQ(S_OK, Suite::InitializeJCGlobalInitializer());
  CComPtr<IObjectInitializer> again;
  manager->GetInitializer(Text("Costvane.JCGlobalInitializer"), &again);
  EXPECT_TRUE(again.IsEqualObject(registered));  // made once

  Suite::DeleteFactory();
  EXPECT_FALSE(hasInitializer(manager, "Costvane.JCGlobalInitializer"));
  // Both flags must fall with the factory, or the next one would be taken to have the initializer
  // already.
  EXPECT_FALSE(Suite::m_bJCGLobalObjectCreated);
  EXPECT_FALSE(Suite::m_bJCGlobalObjectInitialized);
}

TEST_F(SuiteBootstrap, TheJobCostInitializerNeedsTheApplicationAndItsDataFile) {
  Suite::CreateFactory(true);
  ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("/jobcost.jcm")));
  // The data layer's own code for the missing file comes through unchanged.
  EXPECT_EQ(static_cast<HRESULT>(0x80440332u), Suite::InitializeJCGlobalInitializer());
  vysuite::SetApplicationInstalled(Folder(), QStringLiteral("JC"), false);
  // The file is still missing here, yet the result is E_FAIL and not the code above: the installed
  // application is checked before its data file.
  EXPECT_EQ(E_FAIL, Suite::InitializeJCGlobalInitializer());
  EXPECT_FALSE(Suite::m_bJCGLobalObjectCreated);
}

}  // namespace

namespace {

// A suite manager whose factory manager is given by the test (none, or one
// that holds initializers already); everything else it makes through a real
// factory manager.
class CScriptedSuiteManager : public CComObjectRootEx<CComSingleThreadModel>,
                              public vyOrmoSuiteManager::ISuiteManager,
                              public IObjectFactory {
 public:
  VY_COM_INTERFACES(CScriptedSuiteManager, VY_COM_ENTRY(vyOrmoSuiteManager::ISuiteManager),
                    VY_COM_ENTRY(IObjectFactory))

  VY_DECLARE_NOT_AGGREGATABLE
  static inline CComPtr<IFactoryManager> handedOut;  // what GetFactoryManager gives

  // ATL runs this after construction and before the object is handed out, so a failure here makes
  // the creation itself fail.
  HRESULT FinalConstruct() {
    return CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &factory_);
  }
  HRESULT InitializeSecurity() override { return S_OK; }
  HRESULT put_DataConnection(IDataConnection*) override { return S_OK; }
  HRESULT get_DataConnection(IDataConnection** connection) override {
    *connection = nullptr;
    return S_OK;
  }
  // As in ATL, CopyTo of an empty pointer succeeds and gives null, so the caller sees S_OK without
  // a manager. Otherwise it adds a reference for the caller.
  HRESULT GetFactoryManager(IFactoryManager** manager) override { return handedOut.CopyTo(manager); }
  // Goes to factory_ and not to handedOut, so objects can be made even when the test hands out no
  // manager.
  HRESULT CreateObject(CLSID clsid, IID iid, void** object) override {
    return Query<IObjectFactory>(factory_)->CreateObject(clsid, iid, object);
  }
  HRESULT CreateObjectByName(BSTR progId, IUnknown** object) override {
    return Query<IObjectFactory>(factory_)->CreateObjectByName(progId, object);
  }

 private:
  CComPtr<IFactoryManager> factory_;
};

// Puts the scripted suite manager in place of the real one for a test.
class ScriptedSuiteBootstrap : public SuiteBootstrap {
 protected:
  void SetUp() override {
    SuiteBootstrap::SetUp();
    auto factory = Make<CComClassFactory>();
    factory->SetCreator(&CreateComObject<CScriptedSuiteManager>, &theModule);
    // Puts the scripted class in front for this CLSID within the process. The cookie is what
    // TearDown needs to revoke it.
    ASSERT_EQ(S_OK, CoRegisterClassObject(vyOrmoSuiteManager::CLSID_SuiteManager, factory, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie_));
  }
  void TearDown() override {
    CoRevokeClassObject(cookie_);
    // handedOut is static and would keep this test's manager, with its initializers, alive into
    // the next test.
    CScriptedSuiteManager::handedOut.Release();
    SuiteBootstrap::TearDown();
  }

 private:
  DWORD cookie_ = 0;
};

// handedOut stays empty: the suite manager itself is made, but the missing factory manager ends in
// the same exception as no suite manager at all.
TEST_F(ScriptedSuiteBootstrap, NoFactoryManagerFromTheSuiteManagerIsAFailure) {
  expectNotCreated(false);
  EXPECT_FALSE(Suite::GetFactory());
}

TEST_F(ScriptedSuiteBootstrap, AFactoryManagerThatHasTheAddressBookInitializerKeepsItsOwn) {
  CScriptedSuiteManager::handedOut = Create<IFactoryManager>(vyFactoryManager::CLSID_FactoryManager);
  auto theirs = Create<IObjectInitializer>(vyOrmoObjInitializer::CLSID_ObjInitializer);
  CScriptedSuiteManager::handedOut->AddInitializer(Text("Brackwater.AddressBook.ABInitializer"), theirs);

  ASSERT_TRUE(Suite::CreateFactory(false));
  // An initializer found under the name switches adding off, as with a manager set by the caller.
  EXPECT_FALSE(Suite::m_bAddInitializer);
  Suite::DeleteFactory();
  CComPtr<IObjectInitializer> kept;
  EXPECT_EQ(S_OK, CScriptedSuiteManager::handedOut->GetInitializer(Text("Brackwater.AddressBook.ABInitializer"), &kept));
  // The identity is checked, not just the name, so one removed and made anew would be noticed.
  EXPECT_TRUE(kept.IsEqualObject(theirs));
  EXPECT_TRUE(Suite::m_bAddInitializer);
}

}  // namespace
