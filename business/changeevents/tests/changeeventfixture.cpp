/*
 * Gives each change-event test a working suite inside the test process: a data folder of its own,
 * registered servers, loaded job-cost data, one connection and one factory manager. SetUp builds
 * these in order of need, since the connection opens the folder and the initializers are added to
 * the manager before a test makes its first object. The New helpers make business objects through
 * that manager, while InsertRow and RowValue open a data source directly and so go past the
 * business rules. PutDirect and StoreValues write values into objects by two different routes.
 * TearDown undoes the setup, with CoUninitialize last.
 */
#include "changeeventfixture.h"

#include "core/suite/qzjcapcontrols.h"

#include "Phrasebank_i.h"
#include "dataaccess/tests/peerprocess.h"

#include "business/changeevents/CEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "business/changeevents/ChangeEventDetail.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "vyDataAccess.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzrecordids.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "vyDataAccess.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QDir>

// The test program's own COM module: the scripted doubles count on it.
CComModule theModule;

namespace changeeventtest {

namespace {

// J-100 is a dual job with an extra, cost codes and categories; J-200 is
// neither dual nor on the new change-order method; J-300 to J-700 are dual
// jobs on the new method with nothing in them; J-800 is dual on the old
// method.
constexpr char kJobCost[] = R"([jobs]
JobIndex | JobID | Name            | BillingMethod | BillingLevel | Dual | NewCOMethod
1        | J-100 | Harbour Offices | 2             | 1            | 1    | 1
2        | J-200 | Mill Lofts      | 1             | 0            | 0    | 0
3        | J-300 | Quay Stores     | 2             | 1            | 1    | 1
4        | J-400 | Pier Hall       | 2             | 1            | 1    | 1
5        | J-500 | Dock Sheds      | 2             | 1            | 1    | 1
6        | J-600 | Weir House      | 2             | 1            | 1    | 1
7        | J-700 | Lock Cottages   | 2             | 1            | 1    | 1
8        | J-800 | Ferry Yard      | 2             | 1            | 1    | 0

[extras]
JobID | ExtraID | Description
J-100 | E1      | Phase one

[costcodes]
JobID | ExtraID | CostCodeID | Description   | CostType
J-100 |         | 01-100     | Concrete      | 2
J-100 | E1      | 03-300     | Electrical    | 3

[categories]
JobID | ExtraID | CostCodeID | CategoryID | Description | CostType
J-100 |         | 01-100     | M          | Material    | 2

[stdcostcodes]
STDCostCodeID | Description
01-100        | Concrete
09-900        | Painting

[stdcategories]
STDCategoryID | Description | CostType
M             | Material    | 2
S             | Subcontract | 3

[contracts]
ContractID | Description    | NewCOMethod | InUse
K-1        | Harbour shell  | 1           | 1
K-2        | Mill fit-out   | 0           | 0
K-3        | Harbour roof   | 1           | 0

[contractitems]
ContractID | ContractItemID | JobID | JobLink | BillingType | UnitPrice
K-1        | 100            | J-100 | 3       | 3           | 12.5
K-1        | 200            | J-100 | 1       | 1           | 0
K-3        | 300            | J-100 | 3       | 1           | 0
K-2        | 100            | J-200 | 3       | 1           | 4
)";

// Hands the factory manager to every object that takes one; it
// does not hold the manager, which holds it.
class FactoryManagerLender : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(FactoryManagerLender, VY_COM_ENTRY(IObjectInitializer))
  HRESULT InitObject(IUnknown* object) override {
    // An object that does not offer the interface gives a null taker and passes with S_OK, so this
    // initializer does not stop the making of objects that need no manager.
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> taker(object);
    return taker && manager ? taker->SetFactoryManager(manager) : S_OK;
  }
  // A bare pointer, good only while the fixture's manager_ lives. SetUp fills it before adding the
  // lender, and TearDown takes the lender out of the manager before letting the manager go.
  IFactoryManager* manager = nullptr;
};

}  // namespace

CComBSTR Text(const char* text) { return CComBSTR(QString::fromUtf8(text)); }

// Makes a new catalogue object by ProgID on each call, so it needs COM started and Phrasebank
// registered, as SetUp leaves them. A failed step is recorded as a test failure and the result is
// then an empty string; the id is printed when the lookup itself fails.
QString Catalogue(long id) {
  CLSID clsid{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(kPhrasebankProgId), &clsid));
  CComPtr<vyComUtils::ILoadString> strings;
  EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &strings));
  CComBSTR text;
  if (strings) {
    EXPECT_EQ(S_OK, strings->GetString(id, &text)) << id;
  }
  return text.ToQString();
}

void ChangeEventFixture::SetUp() {
  // CoInitialize answers S_FALSE when the thread already has COM running, so this also fails when
  // something earlier on the thread left an initialization without its CoUninitialize.
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The suite and test names are part of the folder name, so tests do not share data files: test
  // Saves of suite EventTest asks for changeevent-EventTest-Saves.
  folder_ = vytest::MakeTestFolder(
      QStringLiteral("changeevent-%1-%2").arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name())));
  vyPath::SetDataFolder(folder_);
  for (const char* server : {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer", "vyMiddleLayerErrors",
                             "vyDataFileManager", "vyKeyFactory", "Costrail", "Pactrail", "Phrasebank", "Alterstore", "Alterwise"}) {
    // Registration comes before the first CoCreateInstance below, which could not find these
    // classes without it.
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
  }
  {
    // The inner block destroys the file object before the loader and the connection start to work
    // on the same folder.
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZD")));
  }
  const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(folder_).LoadText(QString::fromLatin1(kJobCost));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_));
  ASSERT_EQ(S_OK, connection_->Connect(CComBSTR(folder_)));
  ASSERT_EQ(S_OK, CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager_));
  CComPtr<IObjectInitializer> initializer;
  ASSERT_EQ(S_OK, CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer));
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
  ASSERT_TRUE(needs);
  // The initializer gets its connection before the manager gets the initializer, so even the first
  // object made can be handed the connection.
  ASSERT_EQ(S_OK, needs->put_DataConnection(connection_));
  ASSERT_EQ(S_OK, manager_->AddInitializer(Text("ObjInitializer"), initializer));
  // Every object the factory makes opens its files in one transaction
  // group, as the suite's tasks set it up.
  CComPtr<IObjectInitializer> group;
  ASSERT_EQ(S_OK, CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL, &group));
  ASSERT_EQ(S_OK, manager_->AddInitializer(Text("TransactionGroupInitializer"), group));
  // Objects the framework makes in process (the members of a memory set,
  // a set's clone) are handed the factory manager, as the suite's task
  // code hands it to what it makes.
  CComObject<FactoryManagerLender>* lender = nullptr;
  // CreateInstance returns an object with a reference count of zero. Assigning it to lender_ takes
  // the first reference, and the raw pointer is kept only to reach the manager field.
  ASSERT_EQ(S_OK, CComObject<FactoryManagerLender>::CreateInstance(&lender));
  lender_ = lender;
  lender->manager = manager_;
  // TearDown removes the lender by this same name, so the two strings must stay equal.
  ASSERT_EQ(S_OK, manager_->AddInitializer(Text("FactoryManagerLender"), lender_));
}

// GoogleTest runs this even when an ASSERT stopped SetUp halfway, so each step has to cope with
// members that were not filled. The interface pointers are released by hand because the fixture's
// own destructor runs only after CoUninitialize, too late for a COM release.
void ChangeEventFixture::TearDown() {
  // The process's key factory, as the host lets it go at the end of its session.
  qzRecordIds::DeleteKeyFactory();
  // The job-cost controls the process keeps, made in this test's folder.
  qzJCControls::DeleteInstance();
  // The lender comes out while the manager still exists, because it points to the manager without
  // a reference. manager_ is null when SetUp stopped before making it.
  if (manager_) (void)manager_->RemoveInitializer(Text("FactoryManagerLender"));
  lender_.Release();
  manager_.Release();
  connection_.Release();
  // The thread's error object is itself a COM object. Dropping it here releases it before COM
  // closes and keeps its text out of the next test's messages.
  SetErrorInfo(0, nullptr);
  // Comes after the releases, since only servers with no objects left can be unloaded.
  CoFreeUnusedLibraries();
  CoUninitialize();
}

namespace {

// Makes an object through the manager's factory, asks for it as I, and then hands it the manager.
// A failed creation is recorded and returned as null, so callers test the pointer before they use
// it.
template <class I>
CComPtr<I> NewObject(IFactoryManager* manager, const CLSID& clsid) {
  CComQIPtr<IObjectFactory> factory(manager);
  CComPtr<I> made;
  EXPECT_EQ(S_OK, factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made)));
  if (!made) return made;
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
  EXPECT_EQ(S_OK, needs->SetFactoryManager(manager));
  return made;
}

}  // namespace

CComPtr<IChangeEvent> ChangeEventFixture::NewChangeEvent() { return NewObject<IChangeEvent>(manager_, CLSID_ChangeEvent); }

CComPtr<IChangeEvent> ChangeEventFixture::NewWritableChangeEvent() {
  CComPtr<IChangeEvent> event = NewChangeEvent();
  if (!event) return event;
  // The error text is streamed only when the check fails, so a passing call leaves the thread's
  // error info unread.
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->New()) << ErrorText();
  // Starts at a read-only value so that the check below passes only if EnableObjectForWrites
  // really wrote its answer.
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  return event;
}

CComPtr<IChangeEventDetail> ChangeEventFixture::NewDetail() {
  return NewObject<IChangeEventDetail>(manager_, CLSID_ChangeEventDetail);
}

std::string ErrorText() {
  CComPtr<IErrorInfo> info;
  CComBSTR text;
  // GetErrorInfo hands over the thread's error object and clears it, so a second call straight
  // after this one gives an empty string.
  if (GetErrorInfo(0, &info) == S_OK && info) (void)info->GetDescription(&text);
  return text.ToQString().toStdString();
}

// Collects the values into one pair collection and passes them in a single PutProperties call: a
// list of two values becomes two pairs and one call. The ASSERT checks leave only this helper, so
// the calling test runs on after a failure unless it looks for one.
void ChangeEventFixture::PutDirect(IUnknown* object,
                                   std::initializer_list<std::pair<const char*, CComVariant>> values) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
  for (const auto& [name, value] : values) {
    CComPtr<vyComUtils::IPair> pair;
    ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    ASSERT_EQ(S_OK, pair->put_Key(Text(name)));
    ASSERT_EQ(S_OK, pair->put_Value(value));
    long index = -1;
    ASSERT_EQ(S_OK, pairs->Add(pair, &index));
  }
  CComQIPtr<Costrail::IUnitTestProperties> direct(object);
  ASSERT_TRUE(direct);
  ASSERT_EQ(S_OK, direct->PutProperties(pairs));
}

// The class id is used as an interface id, and the object answers with a pointer to its own C++
// class. That pointer carries no reference, so the caller must not release it and must keep the
// event alive while using it. An object of another class gives a recorded failure.
CChangeEvent* ChangeEventFixture::EventImplementation(IUnknown* event) {
  void* self = nullptr;
  EXPECT_EQ(S_OK, event->QueryInterface(CLSID_ChangeEvent, &self));
  return static_cast<CChangeEvent*>(self);
}

void ChangeEventFixture::StoreValues(IUnknown* object,
                                     std::initializer_list<std::pair<const char*, CComVariant>> values) {
  void* self = nullptr;
  // A plain function pointer lets one loop below serve both classes, which have separate
  // GetDomainProperty methods.
  CDomainPropertyBase* (*find)(void*, const CComBSTR&) = nullptr;
  if (SUCCEEDED(object->QueryInterface(CLSID_ChangeEvent, &self))) {
    // The cast must name the class whose id was answered just above, because self is an untyped
    // pointer.
    find = [](void* p, const CComBSTR& name) { return static_cast<CChangeEvent*>(p)->GetDomainProperty(name); };
  } else if (SUCCEEDED(object->QueryInterface(CLSID_ChangeEventDetail, &self))) {
    find = [](void* p, const CComBSTR& name) { return static_cast<CChangeEventDetail*>(p)->GetDomainProperty(name); };
  }
  // Still null when the object is neither a change event nor a detail.
  ASSERT_TRUE(find);
  for (const auto& [name, value] : values) {
    CDomainPropertyBase* property = find(self, Text(name));
    // An unknown name ends the call here; values earlier in the list stay stored.
    ASSERT_TRUE(property) << name;
    property->PutValue(value, true);
  }
}

// The peer is local, so its process and its lock are gone on return. The answer tells whether the
// lock could be had at that moment, not that it is still held.
QString ChangeEventFixture::LockElsewhere(const char* open, long id) const {
  addontest::Peer peer;
  return LockElsewhere(peer, open, id);
}

// Sends three commands in turn: open, find, lock. For id 7 the second is "find 7", and only "ok 0
// 1" leads on to the lock. Another answer is returned as it came, so a failed comparison with "ok
// 0" shows what the peer said.
QString ChangeEventFixture::LockElsewhere(addontest::Peer& peer, const char* open, long id) const {
  if (!peer.Started()) return QStringLiteral("not started");
  const QString opened = peer.Ask(QString::fromLatin1(open) + u' ' + folder_);
  if (opened != QStringLiteral("ok 0")) return opened;
  const QString found = peer.Ask(QStringLiteral("find %1").arg(id));
  if (found != QStringLiteral("ok 0 1")) return found;
  return peer.Ask(QStringLiteral("lock"));
}

void ChangeEventFixture::UnlockInSet(ICEDetailMemoryContainer* details, long detailId) {
  // The cast is not checked at run time, so the interface must come from a
  // CCEDetailMemoryContainer.
  auto* set = static_cast<CCEDetailMemoryContainer*>(details);
  VARIANT_BOOL found = VARIANT_FALSE;
  // UnlockRow takes no id and works on the row the source stands on, so the row is found first.
  // The set's own data source is moved by this and stays on that row.
  ASSERT_EQ(S_OK, set->DataSource()->FindRowEQ(ObjectId(detailId), &found));
  ASSERT_EQ(VARIANT_TRUE, found);
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking>(set->DataSource().p)->UnlockRow());
}

void ChangeEventFixture::InsertRow(const CLSID& dataSource,
                                   std::initializer_list<std::pair<const char*, CComVariant>> columns) {
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
  ASSERT_EQ(S_OK, CComQIPtr<IObjectFactory>(FactoryManager())
                      ->CreateObject(dataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                     reinterpret_cast<void**>(&source)));
  // This source is made straight from the factory and is given the fixture's connection here,
  // before Open.
  ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(source.p)->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, source->Open());
  ASSERT_EQ(S_OK, source->AddNewRow());
  for (const auto& [name, value] : columns) ASSERT_EQ(S_OK, source->SetColumnValue(Text(name), value)) << name;
  // The column values belong to the pending new row until this call writes it.
  ASSERT_EQ(S_OK, source->SaveRow());
  ASSERT_EQ(S_OK, source->Close());
}

// Uses EXPECT throughout because ASSERT can only return from a void function. A missing row is
// recorded with its id and gives an empty variant, and the source is closed in either case.
CComVariant ChangeEventFixture::RowValue(const CLSID& dataSource, long id, const char* column) {
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
  EXPECT_EQ(S_OK, CComQIPtr<IObjectFactory>(FactoryManager())
                      ->CreateObject(dataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                     reinterpret_cast<void**>(&source)));
  CComVariant value;
  if (!source) return value;
  EXPECT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(source.p)->put_DataConnection(Connection()));
  EXPECT_EQ(S_OK, source->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(S_OK, source->FindRowEQ(ObjectId(id), &found));
  EXPECT_EQ(VARIANT_TRUE, found) << id;
  if (found == VARIANT_TRUE) {
    EXPECT_EQ(S_OK, source->GetColumnValue(Text(column), &value)) << column;
  }
  EXPECT_EQ(S_OK, source->Close());
  return value;
}

// For id 7 the result is a VT_DISPATCH variant around a collection with the single pair "ID" = 7.
CComVariant ChangeEventFixture::ObjectId(long id) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
  EXPECT_EQ(S_OK, pair->put_Key(Text("ID")));
  // The cast to LONG makes the stored value a 32-bit VT_I4, also on a platform where long is
  // wider.
  EXPECT_EQ(S_OK, pair->put_Value(CComVariant(static_cast<LONG>(id))));
  long index = -1;
  EXPECT_EQ(S_OK, pairs->Add(pair, &index));
  CComQIPtr<IDispatch> dispatch(pairs.p);
  // The variant takes its own reference, so the collection outlives the local pointers.
  return CComVariant(dispatch.p);
}

}  // namespace changeeventtest
