// The status of a change event: the price columns each status clears, the
// locks of Extra, Contract and ContractItem, the change-order link and the
// status a change order hands down, the restricted modes and the contract
// rules.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/changeevents/ChangeEvent.h"
#include "business/changeorders/IChangeOrder.h"
#include "dataaccess/Alterstore_i.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <array>

namespace changeeventtest {
namespace {

// Answers the approved-and-posted right with one scripted answer.
class RightAnswer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<vyAuthInterfaces::ISecurity> {
 public:
  // IDispatch is reached through ISecurity, the one interface here that derives from it.
  VY_COM_INTERFACES(RightAnswer, VY_COM_ENTRY(vyAuthInterfaces::ISecurity),
                    VY_COM_ENTRY2(IDispatch, vyAuthInterfaces::ISecurity))
  HRESULT HasAccess(BSTR, BSTR, VARIANT_BOOL* allowed) override {
    *allowed = answer;
    return S_OK;
  }
  HRESULT get_UserName(BSTR* name) override {
    *name = SysAllocString(u"tester");
    return S_OK;
  }
  // Denies by default. HasAccess ignores which right is asked for, so this single value answers
  // every question put to the object.
  VARIANT_BOOL answer = VARIANT_FALSE;
};

// The order matters: a status is described by how many leading columns keep their price. A count
// of 2 means NotIssuedPrice and Pending_1_Price stay at 5.0 and the other three become 0.0.
constexpr std::array<const char*, 5> kPrices = {"NotIssuedPrice", "Pending_1_Price", "Pending_2_Price",
                                                "Pending_3_Price", "ApprovedPrice"};
// Must not be zero, or a price that was kept could not be told from one that was cleared.
constexpr double kPrice = 5.0;

class Status : public ChangeEventFixture {
 protected:
  // A new change event of job 1 (which bills through Contracts) with
  // contract K-1, every price filled and the given status.
  CComPtr<IChangeEvent> Event(EnumCEStatusType status, bool right = false, long job = 1) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    PutDirect(event, {{"ID", CComVariant(static_cast<LONG>(7))},
                      {"QZJobID", CComVariant(static_cast<LONG>(job))},
                      {"Contract", CComVariant("K-1")},
                      {"ContractItem", CComVariant("100")},
                      {"Status", CComVariant(static_cast<LONG>(status))}});
    // Every column is filled, also those the starting status would not keep, so a zero found later
    // was put there by the call under test.
    for (const char* price : kPrices) PutDirect(event, {{price, CComVariant(kPrice)}});
    CComObject<RightAnswer>* security = nullptr;
    EXPECT_EQ(S_OK, CComObject<RightAnswer>::CreateInstance(&security));
    security->answer = right ? VARIANT_TRUE : VARIANT_FALSE;
    // CreateInstance returns an object with a reference count of zero; this pointer takes the
    // first reference before the object is handed on.
    CComPtr<vyAuthInterfaces::ISecurity> held(security);
    EXPECT_EQ(S_OK, CComQIPtr<vyAuthInterfaces::IRequireSecurity>(event.p)->SetSecurityManager(held));
    return event;
  }
  // GetProperty yields the value and the lock in one call. The lock is passed on only when the
  // caller gives a place for it, which is how ReadOnly uses this method.
  static CComVariant Value(IUnknown* event, const char* name, bool* readOnly = nullptr) {
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::INamedProperty>(event)->GetProperty(Text(name), &locked, &value))
        << name;
    if (readOnly) *readOnly = locked == VARIANT_TRUE;
    return value;
  }
  static bool ReadOnly(IUnknown* event, const char* name) {
    bool locked = false;
    (void)Value(event, name, &locked);
    return locked;
  }
  static EnumCEStatusType StatusOf(IChangeEvent* event) {
    EnumCEStatusType status = CES_UNKNOWN;
    EXPECT_EQ(S_OK, event->get_Status(&status));
    return status;
  }
  static double Number(IUnknown* event, const char* name) {
    CComVariant value = Value(event, name);
    // Converts in place to a double, so that prices and dates, whatever variant type they are held
    // in, compare as plain numbers; the date 41000.0 is read this way.
    EXPECT_EQ(S_OK, VariantChangeType(&value, &value, 0, VT_R8));
    return value.dblVal;
  }
};

// What a status change does to a lock: leaves it as it was, sets it, or releases it. Kept and
// Locked both end read-only in the test below and differ only in the state the test starts from.
enum Lock { Kept, Locked, Free };

// Each case starts from a fresh event, presets the two locks to the opposite of a change, and
// moves the status once. For CES_PENDING_1 to CES_APPROVED_NOT_RELEASED, Extra starts read-only
// and stays so, while Contract starts writable and must end read-only.
TEST_F(Status, EachStatusClearsItsPricesAndLocksAsItsRowSays) {
  struct Case {
    EnumCEStatusType from, to;
    bool right;
    int pricesKept;  // the first columns of kPrices that keep their price
    Lock extra, contract;
  };
  // The result depends on more than the new status. Going to CES_APPROVED_RELEASED keeps all five
  // prices from CES_PENDING_1 but only four from CES_APPROVED_POSTED, because leaving the posted
  // status clears ApprovedPrice. Going to CES_APPROVED_POSTED locks both properties without the
  // right and leaves both alone with it.
  const Case cases[] = {
      {CES_PENDING_3, CES_NOT_ISSUED, false, 1, Free, Free},
      {CES_PENDING_3, CES_PENDING_1, false, 2, Free, Free},
      {CES_NOT_ISSUED, CES_PENDING_2, false, 3, Free, Free},
      {CES_NOT_ISSUED, CES_PENDING_3, false, 4, Free, Free},
      {CES_PENDING_1, CES_APPROVED_NOT_RELEASED, false, 5, Kept, Locked},
      {CES_PENDING_1, CES_APPROVED_RELEASED, false, 5, Free, Locked},
      {CES_APPROVED_NOT_RELEASED, CES_APPROVED_POSTED, false, 5, Locked, Locked},
      {CES_APPROVED_NOT_RELEASED, CES_APPROVED_POSTED, true, 5, Kept, Kept},
      {CES_PENDING_1, CES_DENIED, false, 5, Kept, Kept},
      {CES_PENDING_1, CES_VOIDED, false, 5, Free, Free},
      {CES_APPROVED_POSTED, CES_APPROVED_RELEASED, false, 4, Free, Locked},
      {CES_APPROVED_POSTED, CES_DENIED, false, 4, Kept, Kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to << (c.right ? " with the right" : ""));
    CComPtr<IChangeEvent> event = Event(c.from, c.right);
    // Extra and Contract start read-only unless the row should lock them,
    // so that both a change and a kept state show.
    EventImplementation(event)->GetDomainProperty(Text("Extra"))->SetReadOnly(c.extra != Locked);
    EventImplementation(event)->GetDomainProperty(Text("Contract"))->SetReadOnly(c.contract != Locked);
    ASSERT_EQ(S_OK, event->put_Status(c.to)) << ErrorText();
    EXPECT_EQ(c.to, StatusOf(event));
    for (int i = 0; i < static_cast<int>(kPrices.size()); ++i) {
      // With pricesKept 3, indexes 0 to 2 must still hold 5.0 and indexes 3 and 4 must hold 0.0.
      EXPECT_EQ(i < c.pricesKept ? kPrice : 0.0, Number(event, kPrices[i])) << kPrices[i];
    }
    // A Kept lock was preset to read-only, so it is expected read-only here just as a Locked one
    // is.
    EXPECT_EQ(c.extra != Free, ReadOnly(event, "Extra"));
    EXPECT_EQ(c.contract != Free, ReadOnly(event, "Contract"));
  }
}

TEST_F(Status, PricesAreClearedEvenWhenReadOnly) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_3);
  for (const char* price : kPrices) EventImplementation(event)->GetDomainProperty(Text(price))->SetReadOnly(true);
  ASSERT_EQ(S_OK, event->put_Status(CES_PENDING_1)) << ErrorText();
  EXPECT_EQ(kPrice, Number(event, "Pending_1_Price"));
  EXPECT_EQ(0.0, Number(event, "Pending_2_Price"));
  EXPECT_EQ(0.0, Number(event, "ApprovedPrice"));
}

TEST_F(Status, PostedWithoutTheRightLocksTheContractItemToo) {
  CComPtr<IChangeEvent> event = Event(CES_APPROVED_NOT_RELEASED);
  ASSERT_EQ(S_OK, event->put_Status(CES_APPROVED_POSTED));
  EXPECT_TRUE(ReadOnly(event, "ContractItem"));
  // The item's lock belongs to the posted status alone: it is released here even though Contract
  // itself stays locked in CES_APPROVED_RELEASED.
  ASSERT_EQ(S_OK, event->put_Status(CES_APPROVED_RELEASED));
  EXPECT_FALSE(ReadOnly(event, "ContractItem"));
}

TEST_F(Status, ARefusedStatusChangesNothing) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_3);
  ASSERT_EQ(S_OK, event->put_ChangeOrderID(12)) << ErrorText();
  // The link to change order 12 is what makes Status read-only, and that is the ground for the
  // refusal that follows.
  ASSERT_TRUE(ReadOnly(event, "Status"));
  EXPECT_EQ(E_FAIL, event->put_Status(CES_NOT_ISSUED));
  EXPECT_EQ(CES_PENDING_3, StatusOf(event));
  // CES_NOT_ISSUED would keep only NotIssuedPrice, so a surviving Pending_1_Price shows that no
  // price was cleared before the put was refused.
  EXPECT_EQ(kPrice, Number(event, "Pending_1_Price"));
}

TEST_F(Status, LinkingKeepsTheStatusAndUnlinkingRestoresIt) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_2);
  // The two dates differ so that the check after unlinking can tell which one
  // ActualEstimateSentDate came from.
  PutDirect(event, {{"ActualEstimateSentDate", CComVariant(40000.0)}, {"Date", CComVariant(41000.0)}});
  ASSERT_EQ(S_OK, event->put_ChangeOrderID(12)) << ErrorText();
  // Linking records the status of that moment in PrelinkRevenueStatus, from which
  // RemoveFromChangeOrder later restores it.
  EXPECT_EQ(CES_PENDING_2, static_cast<EnumCEStatusType>(Value(event, "PrelinkRevenueStatus").lVal));
  EXPECT_TRUE(ReadOnly(event, "Status"));

  // The change order hands its status down; another change order's does not count.
  ASSERT_EQ(S_OK, event->DownfillStatusFromChangeOrder(CES_APPROVED_RELEASED, 12)) << ErrorText();
  EXPECT_EQ(CES_APPROVED_RELEASED, StatusOf(event));
  EXPECT_TRUE(ReadOnly(event, "Status"));
  // The event is linked to 12, so a status from 99 is passed over with S_OK rather than reported
  // as an error.
  ASSERT_EQ(S_OK, event->DownfillStatusFromChangeOrder(CES_VOIDED, 99));
  EXPECT_EQ(CES_APPROVED_RELEASED, StatusOf(event));

  // With no sent date recorded from before the link, unlinking falls back on the event's own Date:
  // ActualEstimateSentDate ends as 41000.0, not the 40000.0 it held.
  PutDirect(event, {{"PrelinkEstimateSentDate", CComVariant(0.0)}});
  ASSERT_EQ(S_OK, event->RemoveFromChangeOrder());
  EXPECT_EQ(0, Value(event, "ChangeOrderID").lVal);
  EXPECT_EQ(CES_PENDING_2, StatusOf(event));
  // Restoring CES_PENDING_2 clears prices as a direct change to that status does: the first three
  // columns stay at 5.0, the last two become 0.0.
  EXPECT_EQ(0.0, Number(event, "ApprovedPrice"));
  EXPECT_EQ(0.0, Number(event, "Pending_3_Price"));
  EXPECT_EQ(kPrice, Number(event, "Pending_2_Price"));
  EXPECT_EQ(41000.0, Number(event, "ActualEstimateSentDate"));
  EXPECT_FALSE(ReadOnly(event, "Status"));
}

TEST_F(Status, MovingToAnotherChangeOrderKeepsTheFirstStatusAndAFreeEventKeepsItsOwn) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_3);
  ASSERT_EQ(S_OK, event->AddToChangeOrder(12, CES_APPROVED_NOT_RELEASED));
  // The event is already linked, so this second link must not record CES_APPROVED_NOT_RELEASED,
  // the status change order 12 gave it, over the CES_PENDING_3 recorded by the first.
  ASSERT_EQ(S_OK, event->AddToChangeOrder(13, CES_APPROVED_RELEASED));
  EXPECT_EQ(CES_PENDING_3, static_cast<EnumCEStatusType>(Value(event, "PrelinkRevenueStatus").lVal));
  ASSERT_EQ(S_OK, event->RemoveFromChangeOrder());
  EXPECT_EQ(CES_PENDING_3, StatusOf(event));
  // Unlinking again has nothing to restore.
  ASSERT_EQ(S_OK, event->put_Status(CES_PENDING_1));
  // The event is free by now. If this call restored again, the status would go back to
  // CES_PENDING_3 and the CES_PENDING_1 just chosen would be lost.
  ASSERT_EQ(S_OK, event->RemoveFromChangeOrder());
  EXPECT_EQ(CES_PENDING_1, StatusOf(event));
  EXPECT_EQ(kPrice, Number(event, "Pending_1_Price"));
}

TEST_F(Status, AddingToAChangeOrderNeedsAnIdAndAStatus) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_1);
  EXPECT_EQ(E_FAIL, event->AddToChangeOrder(0, CES_APPROVED_NOT_RELEASED));
  // The id is good here and only the status is not, so the zero ChangeOrderID checked next also
  // shows that the id is not stored before the status has been accepted.
  EXPECT_EQ(E_FAIL, event->AddToChangeOrder(12, CES_UNKNOWN));
  EXPECT_EQ(0, Value(event, "ChangeOrderID").lVal);
  ASSERT_EQ(S_OK, event->AddToChangeOrder(12, CES_APPROVED_NOT_RELEASED));
  EXPECT_EQ(12, Value(event, "ChangeOrderID").lVal);
  EXPECT_EQ(CES_APPROVED_NOT_RELEASED, StatusOf(event));
  EXPECT_EQ(CES_PENDING_1, static_cast<EnumCEStatusType>(Value(event, "PrelinkRevenueStatus").lVal));
}

// The calls made after the mode is applied would release Contract and Status on an unrestricted
// event, as the first case shows, so the locks expected in the other cases must outlast them.
TEST_F(Status, RestrictedModesLockTheJobAndTheContract) {
  struct Case {
    EnumRestrictedModeType mode;
    bool job, contract, status;
  };
  const Case cases[] = {
      {RM_NOT_RESTRICTED, false, false, false},
      {RM_RFI_RESTRICTED, true, false, false},
      {RM_CHANGE_ORDER_RESTRICTED, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    CComPtr<IChangeEvent> event = Event(CES_PENDING_1);
    ASSERT_EQ(S_OK, event->SetRestricted(c.mode));
    ASSERT_EQ(S_OK, event->DoRestrictedModeUpdate());
    // The status setter's contract release, and a link change's status lock.
    ASSERT_EQ(S_OK, event->put_Status(CES_PENDING_2));
    // Comes after put_Status because in the change-order mode Status has to end read-only, and a
    // read-only Status refuses a new value.
    ASSERT_EQ(S_OK, event->put_ChangeOrderID(0));
    EXPECT_EQ(c.job, ReadOnly(event, "QZJobID"));
    EXPECT_EQ(c.contract, ReadOnly(event, "Contract"));
    EXPECT_EQ(c.status, ReadOnly(event, "Status"));
  }
}

TEST_F(Status, TheChangeOrderNumberIsShownNotTyped) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_1);
  ASSERT_EQ(S_OK, event->put_ChangeOrderNumber(Text("CO-4"))) << ErrorText();
  CComBSTR number;
  ASSERT_EQ(S_OK, event->get_ChangeOrderNumber(&number));
  EXPECT_EQ(QStringLiteral("CO-4"), number.ToQString());
  EXPECT_TRUE(ReadOnly(event, "ChangeOrderNumber"));
  // The property is read-only since the first put, yet its own setter still accepts another
  // number; the lock shows in GetProperty but does not stop this call.
  ASSERT_EQ(S_OK, event->put_ChangeOrderNumber(Text("CO-5")));
  // Starts as true so that the false expected below must have been written by the call.
  VARIANT_BOOL locked = VARIANT_TRUE;
  EXPECT_EQ(E_INVALIDARG, event->AreChildrenLocked(nullptr));
  ASSERT_EQ(S_OK, event->AreChildrenLocked(&locked));
  EXPECT_EQ(VARIANT_FALSE, locked);
}

// The event starts with contract K-1 and item 100. Putting K-1 again is no change and keeps the
// item, another contract empties it, and an empty contract also locks it. For job 2 the item is
// read-only whichever contract is put.
TEST_F(Status, ContractRules) {
  struct Case {
    long job;
    const char* contract;
    const char* item;  // ContractItem afterwards
    bool itemReadOnly;
  };
  // Job 1 bills through Contracts, job 2 does not.
  const Case cases[] = {
      {1, "K-1", "100", false},
      {1, "K-3", "", false},
      {1, "", "", true},
      {2, "K-1", "100", true},
      {2, "K-3", "", true},
  };
  VARIANT_BOOL available = VARIANT_FALSE;
  ASSERT_EQ(S_OK, Event(CES_PENDING_1, false, 1)->IsContractAvailable(&available));
  // Whether job 1 has contracts is asked, not assumed. If it has none, every case below expects a
  // read-only item, also {1, "K-1"}, whose own flag is false.
  const bool contracts = available == VARIANT_TRUE;
  ASSERT_EQ(S_OK, Event(CES_PENDING_1, false, 2)->IsContractAvailable(&available));
  EXPECT_EQ(VARIANT_FALSE, available);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "job " << c.job << " contract " << c.contract);
    CComPtr<IChangeEvent> event = Event(CES_PENDING_1, false, c.job);
    ASSERT_EQ(S_OK, event->put_Contract(Text(c.contract))) << ErrorText();
    CComBSTR item;
    ASSERT_EQ(S_OK, event->get_ContractItem(&item));
    EXPECT_EQ(QString::fromLatin1(c.item), item.ToQString());
    EXPECT_EQ(c.itemReadOnly || !contracts, ReadOnly(event, "ContractItem"));
  }
  // An unchanged item or extra is taken even while read-only; a new one is not.
  CComPtr<IChangeEvent> event = Event(CES_PENDING_1);
  EventImplementation(event)->GetDomainProperty(Text("ContractItem"))->SetReadOnly(true);
  EXPECT_EQ(S_OK, event->put_ContractItem(Text("100")));
  EXPECT_EQ(E_FAIL, event->put_ContractItem(Text("200")));
  EXPECT_EQ(S_OK, event->put_Extra(Text("E1")));
  CComBSTR extra;
  ASSERT_EQ(S_OK, event->get_Extra(&extra));
  EXPECT_EQ(QStringLiteral("E1"), extra.ToQString());
}

// ---------------------------------------------------------------------------
// The linked change order's number and date, read from the change order.

class ChangeOrderValues : public Status {
 protected:
  void SetUp() override {
    Status::SetUp();
    // An ASSERT that failed in the base SetUp returns only from that function; without this check
    // the row would be inserted into a fixture that is not ready.
    if (HasFatalFailure()) return;
    CComVariant date;
    // The type is set by hand because a CComVariant made from a double would be VT_R8 and not a
    // date.
    date.vt = VT_DATE;
    date.date = 45000.0;
    // Change order 31 is the one row inserted here; the tests use 99 as an id that cannot be
    // loaded.
    InsertRow(CLSID_ChangeOrderDataSource, {{"ID", CComVariant(static_cast<LONG>(31))},
                                            {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                            {"Number", CComVariant(Text("CO-3"))},
                                            {"Date", date}});
  }
};

// Takes the place of making an object. It clears the out pointer, as COM asks of a failing call,
// and returns a code other than E_FAIL so that a test can see whether the caller passes it on.
HRESULT RefuseToMake(IUnknown*, REFIID, void** out) {
  *out = nullptr;
  return E_OUTOFMEMORY;
}

TEST_F(ChangeOrderValues, TheDateIsTheChangeOrdersAndEachFailureSaysWhy) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_1);
  struct Case {
    long changeOrder;
    HRESULT result;
    DATE date;
    const char* text;  // the error reported, or ""
  };
  // An id of zero or below is turned down as an argument, while 99 is a usable id whose load
  // fails. An empty text means that the error text is not compared.
  const Case cases[] = {
      {31, S_OK, 45000.0, ""},
      {99, E_FAIL, 0.0, "CChangeEvent::GetChangeOrderDate() - Cannot load change order."},
      {0, E_INVALIDARG, 0.0, ""},
      {-4, E_INVALIDARG, 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "change order " << c.changeOrder);
    // Drops the thread's error object, so a message left by an earlier case cannot satisfy the
    // comparison below.
    SetErrorInfo(0, nullptr);
    // Neither a real result nor zero: a failing call has to write 0.0 itself to pass.
    DATE date = 7.0;
    EXPECT_EQ(c.result, event->GetChangeOrderDate(c.changeOrder, &date));
    EXPECT_EQ(c.date, date);
    if (*c.text) {
      EXPECT_EQ(c.text, ErrorText());
    }
  }
  EXPECT_EQ(E_INVALIDARG, event->GetChangeOrderDate(31, nullptr));
  // From here a change order cannot be made at all, so 31, which loaded above, now fails with the
  // creation error and its own message instead of the load error.
  ClassOverride refused(CLSID_ChangeOrder, &RefuseToMake);
  DATE date = 7.0;
  EXPECT_EQ(E_OUTOFMEMORY, event->GetChangeOrderDate(31, &date));
  EXPECT_EQ(0.0, date);
  EXPECT_EQ("CChangeEvent::GetChangeOrderDate() - Cannot create change order.", ErrorText());
}

TEST_F(ChangeOrderValues, TheNumberShownIsTheLinkedChangeOrdersAndStaysReadOnly) {
  CComPtr<IChangeEvent> event = Event(CES_PENDING_1);
  CChangeEvent* self = EventImplementation(event);
  struct Case {
    long changeOrder;
    HRESULT result;
    const char* number;  // ChangeOrderNumber afterwards
  };
  // One event runs through the cases in this order. The first sets CO-3, and the two failures
  // after it must leave that number standing. An id of 0 gives E_FAIL here, unlike the
  // E_INVALIDARG of GetChangeOrderDate.
  const Case cases[] = {{31, S_OK, "CO-3"}, {99, E_FAIL, "CO-3"}, {0, E_FAIL, "CO-3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "change order " << c.changeOrder);
    PutDirect(event, {{"ChangeOrderID", CComVariant(static_cast<LONG>(c.changeOrder))}});
    EXPECT_EQ(c.result, self->UpdateChangeOrderNumber());
    CComBSTR number;
    ASSERT_EQ(S_OK, event->get_ChangeOrderNumber(&number));
    EXPECT_EQ(QString::fromLatin1(c.number), number.ToQString());
    EXPECT_TRUE(ReadOnly(event, "ChangeOrderNumber"));
  }
  // The last case left the link at 0, which fails with E_FAIL by itself; 31 is put back so that
  // the failure seen is that of making the object.
  PutDirect(event, {{"ChangeOrderID", CComVariant(static_cast<LONG>(31))}});
  ClassOverride refused(CLSID_ChangeOrder, &RefuseToMake);
  EXPECT_EQ(E_OUTOFMEMORY, self->UpdateChangeOrderNumber());
}

TEST_F(ChangeOrderValues, ALoadedEventLinkedToAChangeOrderShowsItsNumber) {
  // The row holds the id of the change order but no ChangeOrderNumber, so the CO-3 expected after
  // the load can only come from change order 31.
  InsertRow(CLSID_ChangeEventDataSource, {{"ID", CComVariant(static_cast<LONG>(21))},
                                          {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                          {"Number", CComVariant(Text("CE-1"))},
                                          {"Status", CComVariant(static_cast<LONG>(CES_APPROVED_RELEASED))},
                                          {"ChangeOrderID", CComVariant(static_cast<LONG>(31))}});
  CComPtr<IChangeEvent> event = NewChangeEvent();
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Load(ObjectId(21))) << ErrorText();
  CComBSTR number;
  ASSERT_EQ(S_OK, event->get_ChangeOrderNumber(&number));
  EXPECT_EQ(QStringLiteral("CO-3"), number.ToQString());
  EXPECT_TRUE(ReadOnly(event, "ChangeOrderNumber"));
  // The loaded status is CES_APPROVED_RELEASED, which locks Contract, so loading has to apply the
  // status locks without any put_Status.
  EXPECT_TRUE(ReadOnly(event, "Contract"));
}

}  // namespace
}  // namespace changeeventtest
