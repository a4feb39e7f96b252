// The detail set of a commitment change order: what its details hand the
// transaction handler when they are saved, the linked change-event details
// written with the first save, and the set-wide questions.
#include "commitmentsfixture.h"

#include "business/IChangeEventDetail.h"
#include "business/shared/ICCOTransactionHandler.h"
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/dataaccess/vyStringCollection.h"

#include <QStringList>

// Saves the details of a commitment change order through their set and checks what reaches the
// transaction handler and what comes back from it. The fixture registers a class factory under the
// handler's class id, so the set is given a CScriptedCCOHandler when it creates its handler. That
// object logs rows and sends, and answers with the commitment item held in two static values,
// which a test may change between two calls of UpdateSet. Results are read from the detail in
// memory, from the set's locks and, through StoredLinkOf, from the stored record.
extern CComModule theModule;

namespace commitmentstest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;
using D = ICommitmentCODetail;

// The commitment transaction handler as far as the set drives it: it
// records the rows and sends, and answers one commitment item and a
// non-costed tax for every detail sent.
class CScriptedCCOHandler : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<ICCOTransactionHandler> {
 public:
  // IDispatch is answered by way of ICCOTransactionHandler, which derives from it.
  VY_COM_INTERFACES(CScriptedCCOHandler, VY_COM_ENTRY(ICCOTransactionHandler),
                    VY_COM_ENTRY2(IDispatch, ICCOTransactionHandler))
  static HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) {
    CComObject<CScriptedCCOHandler>* made = nullptr;
    HRESULT hr = CComObject<CScriptedCCOHandler>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    // A newly made CComObject has a reference count of zero, so this takes the first reference. If
    // QueryInterface then fails, the object is destroyed on return; if it succeeds, the caller's
    // reference keeps it alive.
    CComPtr<IUnknown> held(made->GetUnknown());
    // No reference is taken here. The pointer may be used only while the code that created the
    // handler still holds it, which is why the tests read it while the set is alive.
    last = made;
    return held->QueryInterface(iid, out);
  }
  HRESULT StoreTransactionData(LONG index, EnumTransactionItemType item, EnumTransactionPropertyType property,
                               EnumTransactionGroupType group, VARIANT*, VARIANT* newValue) override {
    // One row reads index/item/property/group/sign. "61/3/23/12/+" is detail 61 with item type 3,
    // property type 23 and group type 12, and "+" means that new data was not being ignored. The
    // value itself is not logged.
    rows << QStringLiteral("%1/%2/%3/%4/%5")
                .arg(index).arg(item).arg(property).arg(group).arg(ignoreNew ? QStringLiteral("-") : QStringLiteral("+"));
    (void)newValue;
    return S_OK;
  }
  HRESULT SendTransactions(BSTR*) override { return S_OK; }
  HRESULT get_TransactionDate(DATE*) override { return E_NOTIMPL; }
  HRESULT put_TransactionDate(DATE) override { return S_OK; }
  HRESULT SetIgnoreOldData(LONG) override { return S_OK; }
  HRESULT SetIgnoreNewData(LONG value) override {
    // The flag holds until the next call and marks each row stored meanwhile, so the sign in a row
    // depends on the order in which the set makes its calls.
    ignoreNew = value != 0;
    return S_OK;
  }
  HRESULT SetTransactionManagers(IUnknown*) override { return S_OK; }
  HRESULT DeleteTransactions(LONG) override { return S_OK; }
  // Counts the details passed to SendTransaction. Storing rows or calling SendTransactions does
  // not raise it.
  HRESULT get_TransactionsSent(LONG* sent) override {
    *sent = static_cast<LONG>(sends.size());
    return S_OK;
  }
  HRESULT put_TransactionsSent(LONG) override { return S_OK; }
  HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) override {
    *changed = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT SetTransactionStatus(EnumCCOTransactionStatusType, EnumCCOTransactionStatusType) override { return S_OK; }
  HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) override {
    *status = CCO_TRAN_STATUS_PENDING;
    return S_OK;
  }
  HRESULT SetVendor(BSTR, BSTR) override { return S_OK; }
  // The detail's id is ignored, so each detail sent in a save is given the same commitment item.
  HRESULT GetCommitmentItemLink(LONG, short* item, LONG* index) override {
    *item = itemNumber;
    *index = itemId;
    return S_OK;
  }
  HRESULT CountNewCommitmentItems(LONG* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT SendTransaction(LONG detail, BSTR*) override {
    sends.push_back(detail);
    return S_OK;
  }
  HRESULT UpdateCommitmentChanges(DATE) override { return S_OK; }
  // A tiny amount that is not zero, reported as sent, lets the save test check that the detail
  // records it as exactly 0.0.
  HRESULT GetNonCostedTax(LONG, double* tax, VARIANT_BOOL* sent) override {
    *tax = 0.000004;
    *sent = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT ClearNewTransactionData() override { return S_OK; }

  // Static because the set creates the handler itself and the test never receives it. Being shared
  // across tests, it is reset in SetUp together with the item values.
  static inline CScriptedCCOHandler* last = nullptr;
  // The commitment item that every detail sent belongs to.
  static inline short itemNumber = 3;
  static inline LONG itemId = 903;
  QStringList rows;
  std::vector<long> sends;
  bool ignoreNew = false;
};

class DetailSet : public CommitmentsFixture {
 protected:
  void SetUp() override {
    CommitmentsFixture::SetUp();
    TrackTaxes(false);
    CScriptedCCOHandler::last = nullptr;
    CScriptedCCOHandler::itemNumber = 3;
    CScriptedCCOHandler::itemId = 903;
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    ASSERT_EQ(S_OK, CComObjectNoLock<CComClassFactory>::CreateInstance(&factory));
    // The factory too starts without a reference. This one keeps it alive until
    // CoRegisterClassObject takes its own, after which the registration owns it.
    CComPtr<IUnknown> held(factory->GetUnknown());
    // The creator has to be in place before the registration below makes the factory reachable.
    factory->SetCreator(&CScriptedCCOHandler::CreateInstance, &theModule);
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_CCOTransactionHandler, held, CLSCTX_ALL, 0, &cookie_));
    InsertRow(CLSID_ChangeEventDataSource,
              {{"ID", CComVariant(static_cast<LONG>(11))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
               {"Number", CComVariant(Text("CE-7"))}});
    InsertRow(CLSID_ChangeEventDetailDataSource,
              {{"ID", CComVariant(static_cast<LONG>(501))}, {"ChangeEventID", CComVariant(static_cast<LONG>(11))},
               {"QZJobID", CComVariant(static_cast<LONG>(1))}});
    order_ = NewOrder(7);
    set_ = NewDetailSet(order_);
  }
  void TearDown() override {
    // The set and the order go first, then the class registration, and the base class last, so
    // nothing made through the scripted factory is still held by the fixture when the class is
    // withdrawn.
    if (order_) order_->detailSet.Release();
    set_.Release();
    order_.Release();
    (void)CoRevokeClassObject(cookie_);
    CommitmentsFixture::TearDown();
  }
  CComPtr<D> AddNew() {
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    // An empty variant in place of an id asks the set for a new member instead of an existing
    // record.
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->AddToSet(CComVariant(), &lockStatus, &member)) << ErrorText();
    return CComQIPtr<D>(member.p);
  }
  // The change-event detail's link as stored in its record.
  long StoredLinkOf(long cedId) {
    // A separate object is loaded from storage, so the answer shows what was written and not what
    // the set still has in memory.
    CComPtr<IChangeEventDetail> fresh = NewDetail();
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(fresh.p)->Load(ObjectId(cedId))) << ErrorText();
    LONG link = -1;
    EXPECT_EQ(S_OK, fresh->get_CommitmentCODetailIndex(&link));
    return link;
  }

  DWORD cookie_ = 0;
  CComPtr<CComObject<CScriptedCommitmentCO>> order_;
  CComPtr<ICommitmentCODetailMemoryContainer> set_;
};

TEST_F(DetailSet, SavingADetailSendsItsRowsWritesTheLinkedChangeEventDetailAndTakesTheHandlersAnswers) {
  CComPtr<D> detail = AddNew();
  ASSERT_TRUE(detail);
  // The order's id is on the detail as soon as the set has added it; no parent is set by hand
  // here.
  EXPECT_EQ(7, Long(detail, &D::get_CommitmentCOID));
  ASSERT_EQ(S_OK, detail->put_ID(61));
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  ASSERT_EQ(S_OK, detail->put_Amount(20.0));
  ASSERT_EQ(S_OK, detail->put_ChangeRequestDetailID(501)) << ErrorText();

  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->UpdateSet()) << ErrorText();
  ASSERT_TRUE(CScriptedCCOHandler::last);
  // The vector holds exactly one entry, so the detail was sent once and under its own id, 61.
  EXPECT_EQ((std::vector<long>{61}), CScriptedCCOHandler::last->sends);
  // The sixteen rows of the commitment change-order detail, keyed by its id.
  EXPECT_EQ(16, CScriptedCCOHandler::last->rows.size());
  EXPECT_TRUE(CScriptedCCOHandler::last->rows.contains(QStringLiteral("61/3/23/12/+")));
  EXPECT_TRUE(CScriptedCCOHandler::last->rows.contains(QStringLiteral("61/3/21/12/+")));
  // The commitment item the handler made, and a non-costed tax that counts as zero.
  EXPECT_EQ(903, Long(detail, &D::get_CommitmentItemID));
  short item = 0;
  ASSERT_EQ(S_OK, detail->get_CommitmentItem(&item));
  EXPECT_EQ(3, item);
  // Exact equality is meant: the handler answered 0.000004, and the detail must hold zero, not
  // that remainder.
  EXPECT_EQ(0.0, Double(detail, &D::get_LastUsedNonCostedTax));
  // The linked change-event detail was written and let go.
  EXPECT_EQ(61, StoredLinkOf(501));
  // The save both writes the link and gives up the lock. A null pointer here, with 61 in the
  // stored record, shows that both happened.
  CComPtr<IChangeEventDetail> still;
  ASSERT_EQ(S_OK, set_->FindLockedChangeRequestDetail(501, &still));
  EXPECT_FALSE(still);
}

TEST_F(DetailSet, ARemovedDetailMakesTheSetDirtyAndFreesItsChangeEventDetail) {
  CComPtr<D> detail = AddNew();
  ASSERT_EQ(S_OK, detail->put_ID(62));
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  ASSERT_EQ(S_OK, detail->put_ChangeRequestDetailID(501)) << ErrorText();
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->UpdateSet()) << ErrorText();

  CComPtr<vyComUtils::IStringCollection> unavailable, available;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &unavailable));
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &available));
  // Detail 501 is linked to a member of the set, so it is listed as unavailable.
  ASSERT_EQ(S_OK, set_->GetChangeEventDetailAvailability(unavailable, available));
  long count = -1;
  ASSERT_EQ(S_OK, unavailable->get_Count(&count));
  EXPECT_EQ(1, count);

  VARIANT_BOOL dirty = VARIANT_FALSE;
  ASSERT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  // This only marks the detail for removal. No UpdateSet follows, yet the set is dirty and offers
  // 501 again at once, so availability follows the pending state and not the stored one.
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->DeleteOnUpdate(CComQIPtr<IPersistentObject>(detail.p)));
  ASSERT_EQ(S_OK, set_->IsAMemberDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
  // New collections are used because the first pair already holds the ids from the earlier
  // question.
  CComPtr<vyComUtils::IStringCollection> none, freed;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &none));
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &freed));
  ASSERT_EQ(S_OK, set_->GetChangeEventDetailAvailability(none, freed));
  CComBSTR id;
  ASSERT_EQ(S_OK, freed->Item(0, &id));
  EXPECT_EQ(QStringLiteral("501"), id.ToQString());
}

// Job costing moves a saved detail from item 3 to item 1 of its commitment:
// the detail's item link follows, the values the item governs stay locked,
// the stored record answers for the new item alone, and the change-event
// detail stays linked to it.
TEST_F(DetailSet, ADetailMovedToAnotherCommitmentItemTakesItsLinksAndLocksAlong) {
  CComPtr<D> detail = AddNew();
  ASSERT_EQ(S_OK, detail->put_ID(63));
  ASSERT_EQ(S_OK, detail->put_Commitment(Text("SC-1"))) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  ASSERT_EQ(S_OK, detail->put_Amount(20.0));
  ASSERT_EQ(S_OK, detail->put_ChangeRequestDetailID(501)) << ErrorText();
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->UpdateSet()) << ErrorText();
  // Asks by commitment and item number whether a detail is linked, so the same question can be put
  // for the old item and the new one.
  const auto linkedTo = [&](short item) {
    VARIANT_BOOL linked = VARIANT_FALSE;
    EXPECT_EQ(S_OK, detail->IsAnyCCODLinkedToCommitmentItem(Text("SC-1"), item, &linked)) << ErrorText();
    return linked == VARIANT_TRUE;
  };
  ASSERT_TRUE(linkedTo(3));

  // The handler reads these values when it is asked, so changing them before the second save is
  // enough to move the detail from item 3 (903) to item 1 (901).
  CScriptedCCOHandler::itemNumber = 1;
  CScriptedCCOHandler::itemId = 901;
  // Going from 20.0 to 25.0 gives the second UpdateSet a change to save; the new item is learned
  // only in the course of that save.
  ASSERT_EQ(S_OK, detail->put_Amount(25.0));
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(set_.p)->UpdateSet()) << ErrorText();

  short item = 0;
  ASSERT_EQ(S_OK, detail->get_CommitmentItem(&item));
  EXPECT_EQ(1, item);
  EXPECT_EQ(901, Long(detail, &D::get_CommitmentItemID));
  VARIANT_BOOL itemLinked = VARIANT_FALSE;
  ASSERT_EQ(S_OK, detail->get_CILinkExists(&itemLinked));
  EXPECT_EQ(VARIANT_TRUE, itemLinked);
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
  for (const char* locked : {"CommitmentItem", "QZJobID", "JCJobID", "UnitCost", "UnitDescription", "TaxGroup", "Extra",
                             "CostCode", "Category"}) {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    CComVariant value;
    // The lock is reported through the flag, not as a failure: reading a locked property still
    // returns S_OK and its value.
    ASSERT_EQ(S_OK, named->GetProperty(Text(locked), &readOnly, &value)) << locked;
    EXPECT_EQ(VARIANT_TRUE, readOnly) << locked;
  }
  EXPECT_EQ(E_FAIL, detail->put_QZJobID(2));
  EXPECT_FALSE(linkedTo(3));
  EXPECT_TRUE(linkedTo(1));
  // Moving to another item must leave the change-event side alone, both in the stored record and
  // on the detail.
  EXPECT_EQ(63, StoredLinkOf(501));  // still linked to detail 63
  EXPECT_EQ(501, Long(detail, &D::get_ChangeRequestDetailID));

  // Taken off every item: the link goes and the job's values are free again.
  ASSERT_EQ(S_OK, detail->put_CommitmentItemID(0)) << ErrorText();
  ASSERT_EQ(S_OK, detail->get_CommitmentItem(&item));
  EXPECT_EQ(0, item);
  ASSERT_EQ(S_OK, detail->get_CILinkExists(&itemLinked));
  EXPECT_EQ(VARIANT_FALSE, itemLinked);
  // UnitCost and CostCode were both among the locked names above. That they are accepted now shows
  // that the lock follows the item link and is not permanent.
  EXPECT_EQ(S_OK, detail->put_UnitCost(4.0)) << ErrorText();
  EXPECT_EQ(S_OK, detail->put_CostCode(Text("03-300"))) << ErrorText();
}

// Asked before any detail made the handler, or with nowhere to answer: a
// failure rather than a crash.
TEST_F(DetailSet, TheHandlersQuestionsNeedAHandlerAndAPlaceForTheAnswer) {
  // There is neither a handler nor a place for the answer at this point, and the null pointer is
  // what gets reported, so it is checked first.
  EXPECT_EQ(E_POINTER, set_->GetTransactionStatus(nullptr));
  EnumCCOTransactionStatusType status = CCO_TRAN_STATUS_UNKNON;
  EXPECT_EQ(E_FAIL, set_->GetTransactionStatus(&status));
  EXPECT_EQ(E_FAIL, set_->SetVendorInfo(Text("V-1"), Text("V-2")));
  EXPECT_EQ(E_FAIL, set_->RefreshTransactionData(VARIANT_FALSE));
  // Setting the date succeeds without an existing handler and leaves one behind: the status
  // question that failed above is answered now, with the scripted handler's pending status.
  ASSERT_EQ(S_OK, set_->SetTransactionDate(46000.0));
  ASSERT_EQ(S_OK, set_->GetTransactionStatus(&status));
  EXPECT_EQ(CCO_TRAN_STATUS_PENDING, status);
}

}  // namespace
}  // namespace commitmentstest
