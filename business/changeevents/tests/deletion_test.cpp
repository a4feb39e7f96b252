// Deleting a saved change event over a real data folder: its add-ons go
// first and queue the reversals of what was sent for them, the reversals
// reach job costing, the report totals go, then the row, all in one
// data-file transaction; a failure on the way leaves every file as it was.
#include "savingfolder.h"
#include "childdoubles.h"
#include "peer/savepeerevent.h"
#include "savedevents.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/addons/IAddon.h"
#include "business/changeevents/SetWalk.h"
#include "com/bstr.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/Costledge.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <algorithm>
#include <map>
#include <vector>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

// Report totals that cannot drop an event's totals: the last step before
// the row of a delete fails.
class CRefusingReportTotals : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IReportTotals> {
 public:
  VY_COM_INTERFACES(CRefusingReportTotals, VY_COM_ENTRY(IReportTotals), VY_COM_ENTRY2(IDispatch, IReportTotals))
  static HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) {
    CComObject<CRefusingReportTotals>* made = nullptr;
    const HRESULT hr = CComObject<CRefusingReportTotals>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    CComPtr<IUnknown> held(made->GetUnknown());
    return held->QueryInterface(iid, out);
  }
  HRESULT UpdateReportTotals(IChangeEvent*) override { return S_OK; }
  HRESULT DeleteChangeEventTotal(LONG) override { return E_ACCESSDENIED; }
  HRESULT DeleteChangeOrderTotal(LONG) override { return S_OK; }
};

class Deletion : public SavingFolder {
 protected:
  void SetUp() override {
    SavingFolder::SetUp();
    if (HasFatalFailure()) return;
    jobCost_ = Manager(Costledge::CLSID_JCTransactionManager);
    contracts_ = Manager(Costledge::CLSID_CNTransactionManager);
  }
  void TearDown() override {
    jobCost_.Release();
    contracts_.Release();
    // The job-cost controls that the sends read, as the host lets them go
    // at the end of its session.
    qzJCControls::DeleteInstance();
    SavingFolder::TearDown();
  }
  CComPtr<IUnknown> Manager(const CLSID& clsid) {
    CComPtr<IUnknown> made;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &made));
    EXPECT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(made.p)->put_DataConnection(Connection()));
    return made;
  }
  // A saved event of the peer's job with the peer's amount add-on; its
  // estimate is sent as pending when `sendEstimate` says so, and its revenue
  // at the first pending status when `sendRevenue` does.  Its id.
  // With `pricedDetail`, the event also holds one material line of the
  // add-on's cost code, priced kDetailPrice at cost kDetailCost.
  LONG SaveEvent(bool sendEstimate, bool sendRevenue = false, bool pricedDetail = false) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    // The job's job-cost number, which the job hands on to the children.
    StoreValues(event, {{"JCJobID", CComVariant(Text("J-100"))}});
    EXPECT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
    if (sendRevenue) {
      EXPECT_EQ(S_OK, event->put_Status(CES_PENDING_1)) << ErrorText();
    }
    CComPtr<IAddonMemoryContainer> addons;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event.p)->GetAddonContainer(&addons));
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(addons.p)->AddToSet(CComVariant(), &lockStatus, &member));
    CComQIPtr<IAddon> addon(member.p);
    EXPECT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT)) << ErrorText();
    EXPECT_EQ(S_OK, addon->put_Price(savepeer::kPrice)) << ErrorText();
    EXPECT_EQ(S_OK, addon->put_CostAmount(savepeer::kCost)) << ErrorText();
    EXPECT_EQ(S_OK, addon->put_CostCode(Text(savepeer::kCostCode))) << ErrorText();
    if (pricedDetail) AddPricedDetail(event);
    EXPECT_EQ(S_OK, event->SetTransactionManagers(jobCost_, contracts_));
    if (sendEstimate) {
      EXPECT_EQ(S_OK, event->ProposeEstimateStatus(CEES_PENDING)) << ErrorText();
      EXPECT_EQ(S_OK, event->ProposeEstimateSendDate(savepeer::kSendDate, CComVariant(true)));
    }
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
    LONG id = 0;
    EXPECT_EQ(S_OK, event->get_ID(&id));
    return id;
  }
  static constexpr double kDetailPrice = 100.0;
  static constexpr double kDetailCost = 80.0;
  static void AddPricedDetail(IChangeEvent* event) {
    CComPtr<ICEDetailMemoryContainer> details;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details));
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &member));
    CComQIPtr<IChangeEventDetail> detail(member.p);
    EXPECT_EQ(S_OK, detail->put_CostCode(Text(savepeer::kCostCode))) << ErrorText();
    EXPECT_EQ(S_OK, detail->put_MaterialPriceAmount(kDetailPrice)) << ErrorText();
    EXPECT_EQ(S_OK, detail->put_MaterialCostAmount(kDetailCost)) << ErrorText();
  }
  // The saved event, loaded, locked for writing and given the managers.
  CComPtr<IChangeEvent> ForDeleting(LONG id) {
    CComPtr<IChangeEvent> event = NewChangeEvent();
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Load(ObjectId(id))) << ErrorText();
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    EXPECT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
    EXPECT_EQ(qzcorosNOT_READONLY, status);
    EXPECT_EQ(S_OK, event->SetTransactionManagers(jobCost_, contracts_));
    return event;
  }
  // How many add-ons the files hold, of any event.
  long AddonsOnFile() {
    CComPtr<IChangeEvent> reader = NewChangeEvent();
    CComPtr<IAddonMemoryContainer> addons;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(reader.p)->GetAddonContainer(&addons));
    long refused = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(addons.p)->LoadSet(0, nullptr, nullptr, &refused)) << ErrorText();
    long count = 0;
    EXPECT_EQ(S_OK, changeevents::WalkMembers(CComQIPtr<IPersistentObjectSet>(addons.p), [&](IPersistentObject*) {
      ++count;
      return S_OK;
    }));
    return count;
  }
  // The amounts of the job-cost transactions by transaction type, in the
  // order they were written.
  std::map<long, std::vector<double>> AmountsByType() {
    std::map<long, std::vector<double>> amounts;
    for (const vysuite::jc::Row& row : JobCostTransactions()) {
      amounts[row.Integer(QStringLiteral("TransactionType"))].push_back(row.Real(QStringLiteral("Amount")));
    }
    return amounts;
  }
  std::vector<vysuite::jc::Row> JobCostTransactions() {
    return vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kTransactions)).Select({});
  }

  CComPtr<IUnknown> jobCost_;
  CComPtr<IUnknown> contracts_;
};

TEST_F(Deletion, ASentEstimateIsReversedAndTheEventLeavesNothingElseBehind) {
  const LONG id = SaveEvent(true);
  ASSERT_EQ(1u, JobCostTransactions().size());
  CComPtr<IChangeEvent> event = ForDeleting(id);
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();

  const std::vector<vysuite::jc::Row> transactions = JobCostTransactions();
  ASSERT_EQ(2u, transactions.size());
  const vysuite::jc::Row& reversal = transactions[1];
  EXPECT_EQ(2, reversal.Integer(QStringLiteral("TransactionType")));  // the pending estimate taken back
  EXPECT_EQ(-savepeer::kCost, reversal.Real(QStringLiteral("Amount")));
  EXPECT_EQ(id, reversal.Integer(QStringLiteral("RequestIndex")));
  EXPECT_EQ(savepeer::kSendDate, reversal.Real(QStringLiteral("TransactionDate")));

  // The row, its add-on (its contacts and details had none) and its report
  // totals are gone; only the two transactions, which cancel, name it.
  const SavedEvent files = ReadSavedEvents(Folder()).at(id);
  EXPECT_FALSE(files.row);
  EXPECT_FALSE(files.totalPrice);
  EXPECT_FALSE(files.totalEstimate);
  EXPECT_EQ(2, files.transactions);
  EXPECT_EQ(0.0, files.transactionAmount);
  EXPECT_EQ(0, AddonsOnFile());
  CComPtr<IChangeEvent> gone = NewChangeEvent();
  EXPECT_TRUE(FAILED(CComQIPtr<IPersistentObject>(gone.p)->Load(ObjectId(id))));
}

TEST_F(Deletion, AnEstimateNeverSentIsNotReversed) {
  const LONG id = SaveEvent(false);
  ASSERT_TRUE(JobCostTransactions().empty());
  CComPtr<IChangeEvent> event = ForDeleting(id);
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();
  EXPECT_TRUE(JobCostTransactions().empty());
  EXPECT_FALSE(ReadSavedEvents(Folder())[id].row);
}

// The reversals are sent before the report totals are dropped: a delete
// that fails there takes them back with the rows it removed.
TEST_F(Deletion, ADeleteThatFailsAfterTheReversalsWritesNothing) {
  const LONG id = SaveEvent(true);
  // The event's own add-on and what the job's add-ons brought along.
  const long savedAddons = AddonsOnFile();
  ASSERT_LT(0, savedAddons);
  CComPtr<IChangeEvent> event = ForDeleting(id);
  {
    ClassOverride refusing(CLSID_ReportTotals, &CRefusingReportTotals::CreateInstance);
    EXPECT_EQ(E_ACCESSDENIED, CComQIPtr<IPersistentObject>(event.p)->Delete());
  }
  EXPECT_EQ(1u, JobCostTransactions().size());
  const SavedEvent files = ReadSavedEvents(Folder()).at(id);
  EXPECT_TRUE(files.row);
  EXPECT_EQ(savepeer::kPrice, files.totalPrice);
  EXPECT_EQ(savepeer::kCost, files.transactionAmount);
  EXPECT_EQ(savedAddons, AddonsOnFile());

  // Tried again, the delete sends the reversal once.
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();
  EXPECT_EQ(2u, JobCostTransactions().size());
  const SavedEvent after = ReadSavedEvents(Folder()).at(id);
  EXPECT_FALSE(after.row);
  EXPECT_EQ(0.0, after.transactionAmount);
  EXPECT_EQ(0, AddonsOnFile());
}

// Revenue sent at a pending status is taken back with the event, as its
// estimate is.
TEST_F(Deletion, SentRevenueIsReversed) {
  constexpr long kPending1Revenue = 25;
  const LONG id = SaveEvent(false, true);
  const std::map<long, std::vector<double>> sent = {{kPending1Revenue, {savepeer::kPrice}}};
  ASSERT_EQ(sent, AmountsByType());
  CComPtr<IChangeEvent> event = ForDeleting(id);
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();
  const std::map<long, std::vector<double>> reversed = {{kPending1Revenue, {savepeer::kPrice, -savepeer::kPrice}}};
  EXPECT_EQ(reversed, AmountsByType());
  for (const vysuite::jc::Row& row : JobCostTransactions()) EXPECT_EQ(id, row.Integer(QStringLiteral("RequestIndex")));
  EXPECT_FALSE(ReadSavedEvents(Folder()).at(id).row);
  EXPECT_EQ(0, AddonsOnFile());
}

// A saved detail's estimate goes out with the event's and is taken back
// with it; the detail's row goes too.
TEST_F(Deletion, ASavedDetailsSentEstimateIsReversedWithItsEvent) {
  constexpr long kPendingEstimate = 2;
  const LONG id = SaveEvent(true, false, true);
  std::map<long, std::vector<double>> sent = AmountsByType();
  ASSERT_EQ(1u, sent.count(kPendingEstimate));
  std::sort(sent[kPendingEstimate].begin(), sent[kPendingEstimate].end());
  ASSERT_EQ((std::vector<double>{savepeer::kCost, kDetailCost}), sent[kPendingEstimate]);
  ASSERT_EQ(1, ReadSavedEvents(Folder()).at(id).details);

  CComPtr<IChangeEvent> event = ForDeleting(id);
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Delete()) << ErrorText();
  std::vector<double> amounts = AmountsByType()[kPendingEstimate];
  std::sort(amounts.begin(), amounts.end());
  EXPECT_EQ((std::vector<double>{-kDetailCost, -savepeer::kCost, savepeer::kCost, kDetailCost}), amounts);
  const SavedEvent files = ReadSavedEvents(Folder()).at(id);
  EXPECT_FALSE(files.row);
  EXPECT_EQ(0, files.details);
  EXPECT_EQ(0.0, files.transactionAmount);
}

}  // namespace
}  // namespace changeeventtest
