/*
 * Builds change orders for tests on a real data folder where the current user starts with every
 * right. Setup makes one security object, and both the factory's initializer and the orders
 * prepared here share it. Orders come from the factory, are wired to the factory manager,
 * connection and security, and only then are started as new or loaded by id. Change events take
 * another path: their rows are written straight to the data sources and linked to an order by id
 * afterwards, so an event must be stored before an order can take it. The remaining helpers read
 * back an order's events and properties.
 */
#include "changeorderfixture.h"

#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "business/changeorders/ChangeOrder.h"
#include "com/bstr.h"
#include "suite/datafolder.h"
#include "suite/options.h"
#include "suite/rightsstore.h"
#include "suite/vyComUtils.h"
#include "suite/vyDataConnection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"

namespace changeordertest {

// The base setup goes first because the folder, connection and factory manager are used below. A
// fatal assertion there returns only from the base's function, so this one has to ask for the
// failure and stop itself.
void ChangeOrderFixture::SetUp() {
  ChangeEventFixture::SetUp();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(vysuite::RightsStore(Folder()).GrantEveryRight(vysuite::CurrentUserName()));
  // J-100 bills through Contracts, which is installed.
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), true));
  ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &security_));
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(security_.p);
  if (needs) {
    ASSERT_EQ(S_OK, needs->put_DataConnection(Connection()));
  }
  // Every object the factory makes gets the user's security, as the suite
  // hands it out: the change events an order loads ask it too.
  CComPtr<IObjectInitializer> securing;
  ASSERT_EQ(S_OK, CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &securing));
  // The initializer is given its security before it is registered, so it is complete for the first
  // object the factory makes with it.
  ASSERT_EQ(S_OK, CComQIPtr<vyAuthInterfaces::IRequireSecurity>(securing.p)->SetSecurityManager(security_));
  ASSERT_EQ(S_OK, FactoryManager()->AddInitializer(Text("SecurityInitializer"), securing));
}

// Setup may have stopped early, so the factory manager can be null and the initializer may never
// have been added; the result of removing it is therefore ignored. The name must match the one it
// was added under.
void ChangeOrderFixture::TearDown() {
  if (FactoryManager()) (void)FactoryManager()->RemoveInitializer(Text("SecurityInitializer"));
  security_.Release();
  ChangeEventFixture::TearDown();
}

// Takes back one task from the rights granted in setup. Task 12, for example, is denied under the
// key "QZ:12".
void ChangeOrderFixture::DenyTask(long task) {
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Deny(vysuite::CurrentUserName(), QStringLiteral("XS_TASK"),
                                                  QStringLiteral("QZ:%1").arg(task)));
}

// Returns null when the object is not a change order. The factory manager and security are
// required of an order, while the connection is handed over only if the object asks for one.
CComPtr<IChangeOrder> ChangeOrderFixture::Prepare(IUnknown* made) {
  CComQIPtr<IChangeOrder> order(made);
  if (!order) return order;
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made);
  EXPECT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
  CComQIPtr<vyDataConnection::IRequireDataConnection> connected(made);
  if (connected) (void)connected->put_DataConnection(Connection());
  CComQIPtr<vyAuthInterfaces::IRequireSecurity> secured(made);
  EXPECT_EQ(S_OK, secured->SetSecurityManager(security_));
  return order;
}

// The order is wired but neither new nor loaded, so a test can try a load that is expected to fail
// without a failure being recorded here.
CComPtr<IChangeOrder> ChangeOrderFixture::MakeOrder() {
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<IChangeOrder> made;
  EXPECT_EQ(S_OK, factory->CreateObject(CLSID_ChangeOrder, IIDOf<IChangeOrder>, reinterpret_cast<void**>(&made)));
  return made ? Prepare(made) : made;
}

CComPtr<IChangeOrder> ChangeOrderFixture::NewOrder() {
  CComPtr<IChangeOrder> order = MakeOrder();
  if (!order) return order;
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order.p)->New()) << ErrorText();
  // Starts as a read-only value, so a call that succeeds without setting the status still fails
  // the check below.
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  EXPECT_EQ(S_OK, order->EnableObjectForWrites(&status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  return order;
}

// The order is not enabled for writes; a test that wants to change it must call
// EnableObjectForWrites first.
CComPtr<IChangeOrder> ChangeOrderFixture::LoadedOrder(long id) {
  CComPtr<IChangeOrder> order = MakeOrder();
  if (!order) return order;
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order.p)->Load(ObjectId(id))) << ErrorText();
  return order;
}

// Only the id outlives this call; the order object is released on return, and a test gets at the
// saved order by loading that id.
long ChangeOrderFixture::SavedOrder(long job, const char* number) {
  CComPtr<IChangeOrder> order = NewOrder();
  EXPECT_EQ(S_OK, order->put_QZJobID(job)) << ErrorText();
  EXPECT_EQ(S_OK, order->put_ContractID(Text(kContract))) << ErrorText();
  EXPECT_EQ(S_OK, order->put_Number(Text(number))) << ErrorText();
  EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order.p)->Save()) << ErrorText();
  LONG id = 0;
  EXPECT_EQ(S_OK, order->get_ID(&id));
  return id;
}

// Writes the row without going through a change event object, so the caller picks the id and may
// store a contract that does not match the order's, or an empty one. The job is always
// kContractJob.
void ChangeOrderFixture::StoreChangeEvent(long id, const char* number, const char* contract, double totalPrice) {
  InsertRow(CLSID_ChangeEventDataSource, {{"ID", CComVariant(static_cast<LONG>(id))},
                                          {"QZJobID", CComVariant(static_cast<LONG>(kContractJob))},
                                          {"JCJobID", CComVariant(Text("J-100"))},
                                          {"Number", CComVariant(Text(number))},
                                          {"NumberSortAs", CComVariant(Text(number))},
                                          {"Description", CComVariant(Text("Extra work"))},
                                          {"Contract", CComVariant(Text(contract))},
                                          {"Status", CComVariant(static_cast<LONG>(CES_NOT_ISSUED))},
                                          {"PricingMethod", CComVariant(static_cast<LONG>(CE_PRICINGMETHODTYPE_LUMPSUM))},
                                          {"TotalPrice", CComVariant(totalPrice)}});
  if (totalPrice == 0.0) return;
  // One lump-sum line of one unit of material at that price, on the
  // contract's item.
  InsertRow(CLSID_ChangeEventDetailDataSource, {{"ID", CComVariant(static_cast<LONG>(id * 100 + 1))},
                                                {"ChangeEventID", CComVariant(static_cast<LONG>(id))},
                                                {"QZJobID", CComVariant(static_cast<LONG>(kContractJob))},
                                                {"JCJobID", CComVariant(Text("J-100"))},
                                                {"Sequence", CComVariant(1.0)},
                                                {"DetailType", CComVariant(static_cast<LONG>(DT_AMOUNT))},
                                                {"MaterialQuantity", CComVariant(1.0)},
                                                {"MaterialUnitPrice", CComVariant(totalPrice)},
                                                {"Contract", CComVariant(Text(contract))},
                                                {"ContractItem", CComVariant(Text(kContractItem))}});
}

// The job and contract are set before any event is added, because an order on this job without a
// contract refuses events as incomplete. The order comes back unsaved; an empty list gives a
// complete order with no events.
CComPtr<IChangeOrder> ChangeOrderFixture::OrderWithEvents(std::initializer_list<long> events) {
  CComPtr<IChangeOrder> order = NewOrder();
  EXPECT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  EXPECT_EQ(S_OK, order->put_ContractID(Text(kContract))) << ErrorText();
  for (long id : events) {
    CComPtr<vyComUtils::IStringCollection> locked;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &locked));
    // Any value but aceOK will do here, so that an answer left unset is noticed.
    AddChangeEventStatusEnum status = aceALREADY_LINKED;
    EXPECT_EQ(S_OK, order->AddChangeEvent(id, &status, locked)) << ErrorText();
    EXPECT_EQ(aceOK, status) << id;
  }
  return order;
}

namespace {

// Ids come in the order of the walk, which tests compare as it stands. Returning S_OK from the
// callback keeps the walk going to the last member.
std::vector<long> MemberIds(IUnknown* set) {
  std::vector<long> ids;
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet> members(set);
  EXPECT_TRUE(members);
  if (!members) return ids;
  EXPECT_EQ(S_OK, changeevents::WalkMembers(members, [&](vyMiddleLayerBusiness::IPersistentObject* member) {
    LONG id = 0;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEvent>(member)->get_ID(&id));
    ids.push_back(id);
    return S_OK;
  }));
  return ids;
}

}  // namespace

std::vector<long> ChangeOrderFixture::LinkedEvents(IChangeOrder* order) {
  CComPtr<IChangeEventMemoryContainer> set;
  EXPECT_EQ(S_OK, order->GetChangeEventSet(&set)) << ErrorText();
  return MemberIds(set);
}

// Events taken off the order since its last save; a successful save writes them unlinked and
// empties this set.
std::vector<long> ChangeOrderFixture::RemovedEvents(IChangeOrder* order) {
  CComPtr<IChangeEventMemoryContainer> set;
  EXPECT_EQ(S_OK, order->GetRemovedChangeEventSet(&set)) << ErrorText();
  return MemberIds(set);
}

// Asks with the class id in place of an interface id, which the order answers with a pointer to
// its own class. The cast from void* holds only for that answer; a null or foreign object gives
// nullptr.
CChangeOrder* ChangeOrderFixture::Implementation(IUnknown* order) {
  void* self = nullptr;
  if (!order || FAILED(order->QueryInterface(CLSID_ChangeOrder, &self))) return nullptr;
  return static_cast<CChangeOrder*>(self);
}

// One property call yields both the value and its read-only flag; pass null for the flag when only
// the value matters.
CComVariant ChangeOrderFixture::Value(IUnknown* order, const char* name, bool* locked) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(order);
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  CComVariant value;
  EXPECT_EQ(S_OK, named->GetProperty(Text(name), &readOnly, &value)) << name;
  if (locked) *locked = readOnly == VARIANT_TRUE;
  return value;
}

bool ChangeOrderFixture::Locked(IUnknown* order, const char* name) {
  bool locked = false;
  (void)Value(order, name, &locked);
  return locked;
}

}  // namespace changeordertest
