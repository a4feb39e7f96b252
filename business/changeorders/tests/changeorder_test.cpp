// The change order over a real data folder: read-only until made writable,
// a row another process holds, the status, post and release rules, and a
// new order's notes and file links.
#include "business/changeevents/SetWalk.h"
#include "business/changeorders/ChangeOrder.h"
#include "changeorderfixture.h"

#include "dataaccess/tests/peerprocess.h"
#include "com/bstr.h"
#include "com/atlbase.h"
#include "suite/vyComUtils.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace changeordertest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;

VARIANT_BOOL FlagOf(IUnknown* order, const char* name) {
  CComVariant value = ChangeOrderFixture::Value(order, name);
  EXPECT_EQ(S_OK, VariantChangeType(&value, &value, 0, VT_BOOL));
  return value.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
}

QZChangeManagementObjectReadOnlyStatusEnum ReadOnlyStatus(IChangeOrder* order) {
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  EXPECT_EQ(S_OK, order->get_ChangeOrderReadOnlyStatus(&status));
  return status;
}

class Order : public ChangeOrderFixture {};

TEST_F(Order, ALoadedOrderIsReadOnlyUntilMadeWritable) {
  const long id = SavedOrder(kContractJob, "1");
  CComPtr<IChangeOrder> order = LoadedOrder(id);
  EXPECT_EQ(qzcorosREADONLY_OTHER, ReadOnlyStatus(order));
  EXPECT_EQ(E_FAIL, order->put_Description(Text("Extra framing")));
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(&status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_EQ(qzcorosNOT_READONLY, ReadOnlyStatus(order));
  EXPECT_EQ(S_OK, order->put_Description(Text("Extra framing"))) << ErrorText();
  EXPECT_TRUE(Locked(order, "QZJobID"));  // a saved order keeps its job
  // Asked again while writable, it answers writable.
  status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(&status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
}

TEST_F(Order, ARowHeldByAnotherProcessAnswersRecordInUseUntilItIsLetGo) {
  const long id = SavedOrder(kContractJob, "1");
  addontest::Peer peer;
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(QStringLiteral("ok 0"),
            peer.Ask(QStringLiteral("openprogid Brackwater.ChangeManagement.ChangeOrderDataSource ") + Folder()));
  ASSERT_EQ(QStringLiteral("ok 0 1"), peer.Ask(QStringLiteral("find %1").arg(id)));
  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));

  CComPtr<IChangeOrder> order = LoadedOrder(id);
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(&status)) << ErrorText();
  EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);
  EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, ReadOnlyStatus(order));
  EXPECT_EQ(E_FAIL, order->put_Description(Text("mine")));
  EXPECT_TRUE(Locked(order, "Description"));

  ASSERT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("unlock")));
  status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(&status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  // Now this order holds the row: the other process cannot take it.
  EXPECT_NE(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
  order.Release();
  EXPECT_EQ(QStringLiteral("ok 0"), peer.Ask(QStringLiteral("lock")));
}

TEST_F(Order, OnlyAnApprovedOrderMayBePostedAndOnlyWithThePostRight) {
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_Status(qzcosPENDING1)) << ErrorText();
  EXPECT_EQ(VARIANT_FALSE, FlagOf(order, "PostApproved"));
  EXPECT_TRUE(Locked(order, "PostApproved"));
  ASSERT_EQ(S_OK, order->put_Status(qzcosAPPROVED)) << ErrorText();
  EXPECT_FALSE(Locked(order, "PostApproved"));
  ASSERT_EQ(S_OK, order->put_PostApproved(VARIANT_TRUE)) << ErrorText();
  EXPECT_EQ(VARIANT_TRUE, FlagOf(order, "ReleaseToAccounting"));
  EXPECT_TRUE(Locked(order, "ReleaseToAccounting"));

  DenyTask(kPostApprovedTask);
  CComPtr<IChangeOrder> denied = NewOrder();
  ASSERT_EQ(S_OK, denied->put_Status(qzcosPENDING2)) << ErrorText();
  ASSERT_EQ(S_OK, denied->put_Status(qzcosAPPROVED)) << ErrorText();
  EXPECT_TRUE(Locked(denied, "PostApproved"));  // approval without the right keeps it locked
  EXPECT_EQ(VARIANT_FALSE, FlagOf(denied, "PostApproved"));
}

TEST_F(Order, PostingWithoutTheReleaseRightIsRefused) {
  DenyTask(kReleaseToAccountingTask);
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(VARIANT_FALSE, FlagOf(order, "ReleaseToAccounting"));
  EXPECT_TRUE(Locked(order, "PostApproved"));  // a new order of this user is not posted
  ASSERT_EQ(S_OK, order->put_Status(qzcosAPPROVED)) << ErrorText();  // approval frees the posting
  ASSERT_FALSE(Locked(order, "PostApproved"));
  EXPECT_EQ(E_FAIL, order->put_PostApproved(VARIANT_TRUE));
  EXPECT_NE(std::string::npos,
            ErrorText().find("Unable to edit revise contract amount field due to security permissions"));
  EXPECT_EQ(VARIANT_FALSE, FlagOf(order, "PostApproved"));

}

TEST_F(Order, TakingThePostingBackWithTheReleaseRightFreesTheReleaseButKeepsIt) {
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(VARIANT_TRUE, FlagOf(order, "PostApproved"));  // a user with both rights posts a new order
  ASSERT_TRUE(Locked(order, "ReleaseToAccounting"));
  ASSERT_EQ(S_OK, order->put_PostApproved(VARIANT_FALSE)) << ErrorText();
  EXPECT_FALSE(Locked(order, "ReleaseToAccounting"));
  EXPECT_EQ(VARIANT_TRUE, FlagOf(order, "ReleaseToAccounting"));
}

// A date and a time as the row holds them, as one OLE date.
double RowStamp(const CComVariant& date, const CComVariant& time) {
  CComVariant day(date), moment(time);
  EXPECT_EQ(S_OK, day.ChangeType(VT_R8));
  EXPECT_EQ(S_OK, moment.ChangeType(VT_R8));
  return std::floor(day.dblVal) + (moment.dblVal - std::floor(moment.dblVal));
}

double OleNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), now.timeZone());
  return static_cast<double>(epoch.msecsTo(now)) / 86400000.0;
}

TEST_F(Order, APostedOrderIsStampedWhenSavedAndClearedWhenTakenBack) {
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(VARIANT_TRUE, FlagOf(order, "PostApproved"));  // a user with both rights posts a new order
  ASSERT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  ASSERT_EQ(S_OK, order->put_ContractID(Text(kContract))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Number(Text("7"))) << ErrorText();
  const double before = OleNow();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  const double after = OleNow();
  const long id = IdOf(order);
  const auto stampOnRow = [&] {
    return RowStamp(RowValue(CLSID_ChangeOrderDataSource, id, "PostApprovedDate"),
                    RowValue(CLSID_ChangeOrderDataSource, id, "PostApprovedTime"));
  };
  // Stored to the second: a second of leeway on either side.
  constexpr double kSecond = 1.0 / 86400.0;
  const double stamped = stampOnRow();
  EXPECT_GE(stamped, before - kSecond);
  EXPECT_LE(stamped, after + kSecond);
  // The order holds the stamp it wrote (it has no accessor of its own).
  CComVariant held(Implementation(order)->GetDomainProperty(Text("PostApprovedDate"))->StoredValue());
  ASSERT_EQ(S_OK, held.ChangeType(VT_R8));
  EXPECT_EQ(std::floor(stamped), std::floor(held.dblVal));

  // Saved again while posted, the stamp stays the first one.
  ASSERT_EQ(S_OK, order->put_Description(Text("Extra framing"))) << ErrorText();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  EXPECT_DOUBLE_EQ(stamped, stampOnRow());

  // Taken back, the stamp is cleared to the zero date.
  ASSERT_EQ(S_OK, order->put_PostApproved(VARIANT_FALSE)) << ErrorText();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  EXPECT_EQ(0.0, std::floor(stampOnRow()));
}

// A script reaches the order's sets by name, each through an argument it
// passes by reference; what it held goes in and the set comes back there.
// Handed the very set it answers, the order answers it with one reference
// for the script: nothing of the order or its sets is left behind.
TEST_F(Order, TheSetsAreHandedOutByNameThroughAnInOutArgument) {
  CComPtr<IChangeOrder> order = NewOrder();
  CComQIPtr<IDispatch> dispatch(order.p);
  const struct {
    const char16_t* name;
    HRESULT (IChangeOrder::*early)(IChangeEventMemoryContainer**);
  } members[] = {{u"GetChangeEventSet", &IChangeOrder::GetChangeEventSet},
                 {u"GetRemovedChangeEventSet", &IChangeOrder::GetRemovedChangeEventSet}};
  for (const auto& member : members) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(member.name)};
    DISPID id = 0;
    ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    CComPtr<IChangeEventMemoryContainer> direct;
    ASSERT_EQ(S_OK, (order.p->*member.early)(&direct)) << ErrorText();
    for (CComVariant held : {CComVariant(), CComVariant(CComQIPtr<IDispatch>(direct.p).p)}) {
      CComVariant reference;
      reference.vt = VT_BYREF | VT_VARIANT;
      reference.pvarVal = &held;
      DISPPARAMS params{&reference, nullptr, 1, 0};
      ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
      ASSERT_EQ(VT_DISPATCH, held.vt);
      EXPECT_TRUE(direct.IsEqualObject(held.pdispVal));
    }
    // Without the reference the call cannot be made.
    DISPPARAMS none{};
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
  }
}

// A script stands an iterator at a place in the order's change events by
// name: the place asked for goes in by reference and the place reached comes
// back there, and the iterator comes back as the result.
TEST_F(Order, AScriptStandsAnIteratorAtAPlaceInTheSetByName) {
  for (const long event : {701L, 702L, 703L}) {
    StoreChangeEvent(event, QStringLiteral("CE-%1").arg(event - 700).toLatin1().constData(), kContract);
  }
  CComPtr<IChangeOrder> order = OrderWithEvents({701, 702, 703});
  CComPtr<IChangeEventMemoryContainer> set;
  ASSERT_EQ(S_OK, order->GetChangeEventSet(&set)) << ErrorText();
  CComQIPtr<IDispatch> dispatch(set.p);
  std::u16string name(u"SetRelativePosition");
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
  const auto call = [&](CComVariant* position, CComVariant* iterator) {
    CComVariant reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = position;
    DISPPARAMS params{&reference, nullptr, 1, 0};
    iterator->Clear();
    return dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, iterator, nullptr, nullptr);
  };
  const auto eventAt = [](const CComVariant& iterator) {
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at(iterator.vt == VT_DISPATCH ? iterator.pdispVal : nullptr);
    CComPtr<IPersistentObject> object;
    if (!at || FAILED(at->get_Object(&object))) return 0L;
    LONG event = 0;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEvent>(object.p)->get_ID(&event));
    return static_cast<long>(event);
  };
  const struct {
    double asked;
    long event;
  } places[] = {{0.0, 701}, {0.5, 702}, {0.99, 702}, {1.0, 703}};
  for (const auto& place : places) {
    CComVariant position(place.asked);
    CComVariant iterator;
    ASSERT_EQ(S_OK, call(&position, &iterator)) << place.asked;
    ASSERT_EQ(VT_R8, position.vt);
    EXPECT_EQ(place.asked, position.dblVal);
    EXPECT_EQ(place.event, eventAt(iterator)) << place.asked;
  }
  // A place outside the set is refused, and the script's variable stays.
  CComVariant outside(1.5);
  CComVariant none;
  EXPECT_EQ(DISP_E_EXCEPTION, call(&outside, &none));
  EXPECT_EQ(1.5, outside.dblVal);
  EXPECT_EQ(VT_EMPTY, none.vt);
}

TEST_F(Order, ANewOrdersNotesAndFileLinksReadBack) {
  CComPtr<IChangeOrder> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_QZJobID(kContractJob)) << ErrorText();
  ASSERT_EQ(S_OK, order->put_ContractID(Text(kContract))) << ErrorText();
  ASSERT_EQ(S_OK, order->put_Notes(Text("Owner asked for the east wall."))) << ErrorText();
  CComPtr<vyComUtils::IStringCollection> links;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
  long index = 0;
  ASSERT_EQ(S_OK, links->Add(Text("/plans/east-wall.pdf"), &index));
  ASSERT_EQ(S_OK, order->put_FileLinks(links)) << ErrorText();
  ASSERT_EQ(S_OK, Save(order)) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, order->get_ID(&id));
  order.Release();

  CComPtr<IChangeOrder> loaded = LoadedOrder(id);
  CComBSTR notes;
  ASSERT_EQ(S_OK, loaded->get_Notes(&notes));
  EXPECT_EQ(QStringLiteral("Owner asked for the east wall."), notes.ToQString());
  CComPtr<vyComUtils::IStringCollection> read;
  ASSERT_EQ(S_OK, loaded->get_FileLinks(&read));
  ASSERT_TRUE(read);
  long count = 0;
  ASSERT_EQ(S_OK, read->get_Count(&count));
  ASSERT_EQ(1, count);
  CComBSTR link;
  ASSERT_EQ(S_OK, read->Item(0, &link));
  EXPECT_EQ(QStringLiteral("/plans/east-wall.pdf"), link.ToQString());
}

TEST_F(Order, TheContainerHandsOutEverySavedOrder) {
  (void)SavedOrder(kContractJob, "7");
  (void)SavedOrder(kOtherContractJob, "2");
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> container;
  ASSERT_EQ(S_OK, CComQIPtr<IObjectFactory>(FactoryManager())
                      ->CreateObject(CLSID_ChangeOrderContainer, IIDOf<vyMiddleLayerBusiness::IPersistentObjectSet>,
                                     reinterpret_cast<void**>(&container)));
  ASSERT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(container.p)->SetFactoryManager(FactoryManager()));
  QStringList numbers;
  ASSERT_EQ(S_OK, changeevents::WalkMembers(container, [&](IPersistentObject* member) {
    CComQIPtr<IChangeOrder> order(member);
    CComBSTR number;
    EXPECT_TRUE(order && SUCCEEDED(order->get_Number(&number)));
    numbers << number.ToQString();
    return S_OK;
  })) << ErrorText();
  numbers.sort();
  EXPECT_EQ(QStringList({QStringLiteral("2"), QStringLiteral("7")}), numbers);
}

}  // namespace
}  // namespace changeordertest
