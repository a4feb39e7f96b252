// The change events of a change order over a real data folder: the order's
// status flowing down to them, adding and removing them, voiding, the
// order's total, and saves and deletes that write the order and its events
// all or nothing, everything read back from the files.
#include "business/changeorders/ChangeOrder.h"
#include "changeorderfixture.h"

#include "../../changeevents/tests/savedevents.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/ChangeEventNumberClaim.h"
#include "business/changeevents/SetWalk.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "dataaccess/tests/peerprocess.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"


#include <functional>
#include <optional>

namespace changeordertest {
namespace {

using changeeventtest::ReadSavedEvents;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr HRESULT kKeyNotFound = static_cast<HRESULT>(0x8044033Cu);

HRESULT Delete(IUnknown* order) { return CComQIPtr<IPersistentObject>(order)->Delete(); }

// The linked change event of that id, or none.
CComPtr<IChangeEvent> LinkedEvent(IChangeOrder* order, long id) {
  CComPtr<IChangeEventMemoryContainer> set;
  EXPECT_EQ(S_OK, order->GetChangeEventSet(&set)) << ErrorText();
  CComPtr<IChangeEvent> found;
  (void)changeevents::WalkMembers(CComQIPtr<IPersistentObjectSet>(set.p), [&](IPersistentObject* member) {
    CComQIPtr<IChangeEvent> event(member);
    LONG memberId = 0;
    if (event && SUCCEEDED(event->get_ID(&memberId)) && memberId == id) found = event;
    return found ? S_FALSE : S_OK;
  });
  return found;
}

long EventStatus(IChangeOrder* order, long id) {
  CComPtr<IChangeEvent> event = LinkedEvent(order, id);
  EnumCEStatusType status = CES_UNKNOWN;
  if (event) {
    EXPECT_EQ(S_OK, event->get_Status(&status));
  }
  return status;
}

CComPtr<vyComUtils::IStringCollection> Texts() {
  CComPtr<vyComUtils::IStringCollection> texts;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &texts));
  return texts;
}

// What adding the stored change event of that id answers.
AddChangeEventStatusEnum Add(IChangeOrder* order, long id) {
  AddChangeEventStatusEnum status = aceALREADY_LINKED;
  EXPECT_EQ(S_OK, order->AddChangeEvent(id, &status, Texts())) << ErrorText();
  return status;
}

// Runs `heard` for every property update the order announces.
class CUpdateSink : public CComObjectRootEx<CComSingleThreadModel>,
                    public IDispatchImpl<vyMiddleLayerBusiness::IPropertyUpdateSink,
                                         &IIDOf<vyMiddleLayerBusiness::IPropertyUpdateSink>> {
 public:
  VY_COM_INTERFACES(CUpdateSink, VY_COM_ENTRY(vyMiddleLayerBusiness::IPropertyUpdateSink),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPropertyUpdateSink))
  HRESULT OnPropertyUpdate(BSTR name, VARIANT_BOOL, VARIANT) override {
    if (heard) heard(QStringFromBSTR(name));
    return S_OK;
  }
  std::function<void(const QString&)> heard;
};

class OrderEvents : public ChangeOrderFixture {
 protected:
  // The order saved, then loaded again and made writable.
  CComPtr<IChangeOrder> Reloaded(IChangeOrder* order) {
    EXPECT_EQ(S_OK, Save(order)) << ErrorText();
    CComPtr<IChangeOrder> loaded = LoadedOrder(IdOf(order));
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    EXPECT_EQ(S_OK, loaded->EnableObjectForWrites(&status)) << ErrorText();
    EXPECT_EQ(qzcorosNOT_READONLY, status);
    return loaded;
  }
  bool OrderOnFile(long id) {
    CComPtr<IChangeOrder> order = MakeOrder();
    return SUCCEEDED(CComQIPtr<IPersistentObject>(order.p)->Load(ObjectId(id)));
  }
};

TEST_F(OrderEvents, TheOrdersStatusReleaseAndPostingGiveItsEventsTheirStatus) {
  StoreChangeEvent(501, "CE-1", kContract);
  CComPtr<IChangeOrder> order = OrderWithEvents({501});
  EXPECT_EQ(CES_APPROVED_POSTED, EventStatus(order, 501));  // a new order of a user with both rights
  struct Step {
    const char* what;
    std::function<HRESULT()> change;
    long expected;
  };
  const Step steps[] = {
      {"not issued", [&] { return order->put_Status(qzcosNOT_ISSUED); }, CES_NOT_ISSUED},
      {"pending 1", [&] { return order->put_Status(qzcosPENDING1); }, CES_PENDING_1},
      {"pending 2", [&] { return order->put_Status(qzcosPENDING2); }, CES_PENDING_2},
      {"pending 3", [&] { return order->put_Status(qzcosPENDING3); }, CES_PENDING_3},
      // Leaving approval took the posting back; the release stayed.
      {"approved, released", [&] { return order->put_Status(qzcosAPPROVED); }, CES_APPROVED_RELEASED},
      {"approved, not released", [&] { return order->put_ReleaseToAccounting(VARIANT_FALSE); }, CES_APPROVED_NOT_RELEASED},
      {"approved, posted", [&] { return order->put_PostApproved(VARIANT_TRUE); }, CES_APPROVED_POSTED},
      {"denied", [&] { return order->put_Status(qzcosDENIED); }, CES_DENIED},
      {"approved again", [&] { return order->put_Status(qzcosAPPROVED); }, CES_APPROVED_RELEASED},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(S_OK, step.change()) << ErrorText();
    EXPECT_EQ(step.expected, EventStatus(order, 501));
  }
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  const changeeventtest::SavedEvent saved = ReadSavedEvents(Folder())[501];
  EXPECT_EQ(IdOf(order), saved.changeOrder);
  EXPECT_EQ(CES_APPROVED_RELEASED, saved.status);
}

TEST_F(OrderEvents, AnEventJoinsOnlyAnOrderOfItsContractThatIsCompleteAndWhoseLockItGets) {
  StoreChangeEvent(601, "CE-1", kContract);
  StoreChangeEvent(602, "CE-2", "K-1");
  StoreChangeEvent(603, "CE-3", "");
  StoreChangeEvent(604, "CE-4", kContract);
  StoreChangeEvent(605, "CE-5", "");
  CComPtr<IChangeOrder> order = OrderWithEvents({601});
  EXPECT_EQ(aceINVALID_CONTRACT, Add(order, 602));
  EXPECT_EQ(aceOK, Add(order, 603));  // it takes the order's contract
  CComBSTR contract;
  ASSERT_EQ(S_OK, LinkedEvent(order, 603)->get_Contract(&contract));
  EXPECT_EQ(QString::fromLatin1(kContract), contract.ToQString());
  {
    addontest::Peer peer;
    ASSERT_TRUE(peer.Started());
    ASSERT_EQ(QStringLiteral("ok 0"),
              peer.Ask(QStringLiteral("openprogid Brackwater.ChangeManagement.ChangeEventDataSource ") + Folder()));
    ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find 604")));
    ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
    EXPECT_EQ(aceLOCK_FAILED, Add(order, 604));
  }
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  // Another order cannot take a linked event by its id: it finds no free
  // event of that id, as for an id no event has, and holds nothing.
  CComPtr<IChangeOrder> other = OrderWithEvents({});
  for (const long id : {601L, 9999L}) {
    AddChangeEventStatusEnum status = aceOK;
    EXPECT_EQ(kKeyNotFound, other->AddChangeEvent(id, &status, Texts())) << id;
  }
  EXPECT_TRUE(LinkedEvents(other).empty());

  // An order that is denied, or whose job bills by contract without one,
  // is incomplete.
  CComPtr<IChangeOrder> denied = OrderWithEvents({});
  ASSERT_EQ(S_OK, denied->put_Status(qzcosDENIED)) << ErrorText();
  EXPECT_EQ(aceINCOMPLETE_CO, Add(denied, 604));
  CComPtr<IChangeOrder> noContract = NewOrder();
  ASSERT_EQ(S_OK, noContract->put_QZJobID(kContractJob)) << ErrorText();
  EXPECT_EQ(aceINCOMPLETE_CO, Add(noContract, 605));

  EXPECT_EQ((std::vector<long>{601, 603}), LinkedEvents(order));
  EXPECT_TRUE(LinkedEvents(denied).empty());
  EXPECT_TRUE(LinkedEvents(noContract).empty());
  std::map<long, changeeventtest::SavedEvent> saved = ReadSavedEvents(Folder());
  EXPECT_EQ(IdOf(order), saved[601].changeOrder);
  EXPECT_EQ(IdOf(order), saved[603].changeOrder);
  for (long id : {602, 604, 605}) EXPECT_EQ(0, saved[id].changeOrder) << id;
}

TEST_F(OrderEvents, ARemovedEventIsSavedUnlinkedAndCanBeTakenBackBeforeThat) {
  StoreChangeEvent(701, "CE-1", kContract, 100.5);
  StoreChangeEvent(702, "CE-2", kContract, 200.25);
  // The order's total is the sum of its events' lines.
  CComPtr<IChangeOrder> made = OrderWithEvents({701, 702});
  double total = -1.0;
  ASSERT_EQ(S_OK, made->get_TotalPrice(&total));
  EXPECT_DOUBLE_EQ(300.75, total);
  CComPtr<IChangeOrder> order = Reloaded(made);
  EXPECT_EQ((std::vector<long>{701, 702}), LinkedEvents(order));

  CComPtr<IPersistentObject> removed;
  ASSERT_EQ(S_OK, order->RemoveChangeEvent(701, &removed)) << ErrorText();
  ASSERT_TRUE(removed);
  EXPECT_EQ((std::vector<long>{702}), LinkedEvents(order));
  EXPECT_EQ((std::vector<long>{701}), RemovedEvents(order));
  ASSERT_EQ(S_OK, order->get_TotalPrice(&total));
  EXPECT_DOUBLE_EQ(200.25, total);
  EXPECT_EQ(aceOK, Add(order, 701));  // back from the removed set
  ASSERT_EQ(S_OK, order->get_TotalPrice(&total));
  EXPECT_DOUBLE_EQ(300.75, total);
  EXPECT_TRUE(RemovedEvents(order).empty());
  removed.Release();
  ASSERT_EQ(S_OK, order->RemoveChangeEvent(701, &removed)) << ErrorText();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();

  std::map<long, changeeventtest::SavedEvent> saved = ReadSavedEvents(Folder());
  EXPECT_EQ(0, saved[701].changeOrder);
  EXPECT_EQ(IdOf(order), saved[702].changeOrder);
  EXPECT_TRUE(RemovedEvents(order).empty());  // a save writes them and lets them go
  ASSERT_EQ(S_OK, LoadedOrder(IdOf(order))->get_TotalPrice(&total));
  EXPECT_DOUBLE_EQ(200.25, total);
}

TEST_F(OrderEvents, VoidingAnOrderUnlinksEveryEventInsteadOfVoidingIt) {
  StoreChangeEvent(711, "CE-1", kContract);
  StoreChangeEvent(712, "CE-2", kContract);
  CComPtr<IChangeOrder> order = Reloaded(OrderWithEvents({711, 712}));
  ASSERT_EQ(S_OK, order->put_Status(qzcosVOIDED)) << ErrorText();
  EXPECT_TRUE(LinkedEvents(order).empty());
  EXPECT_EQ((std::vector<long>{711, 712}), RemovedEvents(order));
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  std::map<long, changeeventtest::SavedEvent> saved = ReadSavedEvents(Folder());
  for (long id : {711, 712}) {
    EXPECT_EQ(0, saved[id].changeOrder) << id;
    EXPECT_NE(CES_VOIDED, saved[id].status) << id;
  }
  CComPtr<IChangeOrder> loaded = LoadedOrder(IdOf(order));
  EXPECT_TRUE(LinkedEvents(loaded).empty());
}

// The order's row is written before its change events: an event that
// cannot be saved rolls the order's row back with it, and the order can be
// saved whole once the event is mended.
TEST_F(OrderEvents, AnEventThatCannotBeSavedLeavesNeitherTheOrderNorTheLinkOnFile) {
  StoreChangeEvent(801, "CE-1", kContract);
  StoreChangeEvent(802, "CE-2", kContract);
  CComPtr<IChangeOrder> order = OrderWithEvents({801});
  StoreValues(LinkedEvent(order, 801), {{"Number", CComVariant(Text("CE-2"))}});  // another event's number
  EXPECT_TRUE(FAILED(Save(order)));
  EXPECT_FALSE(OrderOnFile(IdOf(order)));
  EXPECT_EQ(0, ReadSavedEvents(Folder())[801].changeOrder);

  StoreValues(LinkedEvent(order, 801), {{"Number", CComVariant(Text("CE-1"))}});
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  EXPECT_TRUE(OrderOnFile(IdOf(order)));
  EXPECT_EQ(IdOf(order), ReadSavedEvents(Folder())[801].changeOrder);
}

TEST_F(OrderEvents, DeletingAnOrderUnlinksItsEventsOrLeavesEverythingWhenItFails) {
  StoreChangeEvent(901, "CE-1", kContract);
  StoreChangeEvent(902, "CE-2", kContract);
  CComPtr<IChangeOrder> order = Reloaded(OrderWithEvents({901, 902}));
  // The removed event cannot be saved: the delete, which saves it
  // unlinked after unlinking the others, fails whole.
  CComPtr<IPersistentObject> removed;
  ASSERT_EQ(S_OK, order->RemoveChangeEvent(902, &removed)) << ErrorText();
  StoreValues(removed, {{"Number", CComVariant(Text("CE-1"))}});
  EXPECT_TRUE(FAILED(Delete(order)));
  EXPECT_TRUE(OrderOnFile(IdOf(order)));
  std::map<long, changeeventtest::SavedEvent> saved = ReadSavedEvents(Folder());
  EXPECT_EQ(IdOf(order), saved[901].changeOrder);
  EXPECT_EQ(IdOf(order), saved[902].changeOrder);

  StoreValues(removed, {{"Number", CComVariant(Text("CE-2"))}});
  ASSERT_EQ(S_OK, Delete(order)) << ErrorText();
  EXPECT_FALSE(OrderOnFile(IdOf(order)));
  saved = ReadSavedEvents(Folder());
  EXPECT_EQ(0, saved[901].changeOrder);
  EXPECT_EQ(0, saved[902].changeOrder);
}

// The numbers a change event is saved with are checked against the stored
// ones under the claim of its job's numbers: the claim must last until the
// order's transaction has committed, or another user could check and take
// the same number before this one is stored.
TEST_F(OrderEvents, TheEventsNumberClaimLastsUntilTheOrderHasCommitted) {
  StoreChangeEvent(1001, "CE-1", kContract);
  CComPtr<IChangeOrder> order = OrderWithEvents({1001});
  // A second open of the claim's lock file looks as another user would.
  const auto heldElsewhere = [&] {
    const vyioLockFile other(CChangeEventNumberClaim::PathOf(Folder(), kContractJob).chopped(4));
    return other.HeldElsewhere(0);
  };
  ASSERT_FALSE(heldElsewhere());
  // The order's last step inside its save: the contract item's state after
  // the change events were written.
  std::optional<bool> heldWhileSaving;
  CComObject<CUpdateSink>* sink = nullptr;
  ASSERT_EQ(S_OK, CComObject<CUpdateSink>::CreateInstance(&sink));
  CComPtr<vyMiddleLayerBusiness::IPropertyUpdateSink> held(sink);
  sink->heard = [&](const QString& name) {
    if (name == QStringLiteral("ContractItem") && !heldWhileSaving) heldWhileSaving = heldElsewhere();
  };
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(order.p);
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, named->Advise(held, &cookie));
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  ASSERT_EQ(S_OK, named->UnAdvise(cookie));
  ASSERT_TRUE(heldWhileSaving.has_value());
  EXPECT_TRUE(*heldWhileSaving);
  EXPECT_FALSE(heldElsewhere());  // and ends with the save
}

}  // namespace
}  // namespace changeordertest
