// A change event on the road a client takes, end to end over a real data
// folder: edited by name through IDispatch, refused a value by a rule with
// the catalogue's text, fixed, moved on in status and saved with its
// estimate and revenue transactions; then read back straight from the
// files: its row, its details, its contacts, its report totals and its
// job-cost transactions.
#include "savingfolder.h"
#include "peer/savepeerevent.h"
#include "savedevents.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/addons/IAddon.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "suite/Costledge.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"
#include "win/eventlog.h"

#include <QDir>
#include <functional>
#include <map>
#include <vector>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;

const QString kExtraNotValid = QStringLiteral(
    "<15I> Not Valid\n\nThe <15> you entered is not valid for the <16> on this <650>.  Enter another <15>.   (QZ1929)");

// The job-cost transaction types of a pending estimate and of revenue at
// the first pending status; the date the revenue is proposed to go on.
constexpr long kPendingEstimate = 2;
constexpr long kPending1Revenue = 25;
constexpr long kPending2Revenue = 33;
constexpr DATE kRevenueDate = 46110.0;

class EndToEnd : public SavingFolder {
 protected:
  void SetUp() override {
    SavingFolder::SetUp();
    if (HasFatalFailure()) return;
    jobCost = Manager(Costledge::CLSID_JCTransactionManager);
    contracts = Manager(Costledge::CLSID_CNTransactionManager);
  }
  void TearDown() override {
    jobCost.Release();
    contracts.Release();
    SavingFolder::TearDown();
  }
  // A transaction manager as a caller makes it: outside the factory, in no
  // transaction group of its own choosing.
  CComPtr<IUnknown> Manager(const CLSID& clsid) {
    CComPtr<IUnknown> made;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &made));
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(made.p);
    EXPECT_EQ(S_OK, needs->put_DataConnection(Connection()));
    return made;
  }
  static DISPID IdOf(IDispatch* dispatch, const char* name) {
    CComBSTR text = Text(name);
    LPOLESTR names[] = {text.m_str};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << name;
    return id;
  }
  static HRESULT PutByName(IDispatch* dispatch, const char* name, CComVariant value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return dispatch->Invoke(IdOf(dispatch, name), IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  }
  static CComVariant GetByName(IDispatch* dispatch, const char* name) {
    DISPPARAMS none{};
    CComVariant result;
    EXPECT_EQ(S_OK, dispatch->Invoke(IdOf(dispatch, name), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                     nullptr))
        << name;
    return result;
  }
  static HRESULT CallByName(IDispatch* dispatch, const char* name) {
    DISPPARAMS none{};
    CComVariant result;
    return dispatch->Invoke(IdOf(dispatch, name), IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
  }
  // Blank details and the amount add-on of the saving peer; the add-on's id.
  static LONG AddChildren(IChangeEvent* event, int details) {
    CComQIPtr<IChangeEventDetailAccess> access(event);
    CComPtr<ICEDetailMemoryContainer> detailSet;
    CComPtr<IAddonMemoryContainer> addonSet;
    EXPECT_EQ(S_OK, access->GetDetailContainer(&detailSet));
    EXPECT_EQ(S_OK, access->GetAddonContainer(&addonSet));
    long lockStatus = 0;
    for (int i = 0; i < details; ++i) {
      CComPtr<IPersistentObject> detail;
      EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(detailSet.p)->AddToSet(CComVariant(), &lockStatus, &detail));
    }
    CComPtr<IPersistentObject> member;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(addonSet.p)->AddToSet(CComVariant(), &lockStatus, &member));
    CComQIPtr<IAddon> addon(member.p);
    EXPECT_EQ(S_OK, addon->put_AddonType(AT_AMOUNT)) << ErrorText();
    EXPECT_EQ(S_OK, addon->put_CostCode(Text(savepeer::kCostCode))) << ErrorText();
    EXPECT_EQ(S_OK, addon->put_Price(savepeer::kPrice)) << ErrorText();
    EXPECT_EQ(S_OK, addon->put_CostAmount(savepeer::kCost)) << ErrorText();
    LONG id = 0;
    EXPECT_EQ(S_OK, addon->get_ID(&id));
    return id;
  }
  void ProposePendingEstimate(IChangeEvent* event) {
    ASSERT_EQ(S_OK, event->SetTransactionManagers(jobCost, contracts));
    ASSERT_EQ(S_OK, event->ProposeEstimateStatus(CEES_PENDING)) << ErrorText();
    ASSERT_EQ(S_OK, event->ProposeEstimateSendDate(savepeer::kSendDate, CComVariant(true)));
  }
  // A property that the event gives by name only.
  static double NamedAmount(IChangeEvent* event, const char* name) {
    CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(event);
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, named->GetProperty(Text(name), &readOnly, &value)) << name;
    return value.vt == VT_R8 ? value.dblVal : -1.0;
  }
  // The event's totals are those of the saving peer's children, and its
  // total price stands in the column of its status.
  static void ExpectThePeersTotals(IChangeEvent* event, const char* statusPriceColumn) {
    double total = 0.0;
    ASSERT_EQ(S_OK, event->get_TotalPrice(&total));
    EXPECT_EQ(savepeer::kPrice, total);
    ASSERT_EQ(S_OK, event->get_TotalEstimate(&total));
    EXPECT_EQ(savepeer::kCost, total);
    EXPECT_EQ(savepeer::kPrice, NamedAmount(event, statusPriceColumn));
  }
  std::vector<vysuite::jc::Row> JobCostTransactions() {
    return vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kTransactions)).Select({});
  }
  // A writable event of the peer's job whose lines are priced by time and
  // material.
  CComPtr<IChangeEvent> NewPricedEvent() {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    EXPECT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
    EXPECT_EQ(S_OK, event->put_PricingMethod(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL)) << ErrorText();
    return event;
  }
  static CComQIPtr<ISupportMemorySet> DetailSet(IChangeEvent* event) {
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details));
    return CComQIPtr<ISupportMemorySet>(details.p);
  }
  static CComPtr<IChangeEventDetail> AddLine(ISupportMemorySet* set) {
    CComPtr<IPersistentObject> member;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, set->AddToSet(CComVariant(), &lockStatus, &member));
    return CComQIPtr<IChangeEventDetail>(member.p);
  }
  // A line of the peer's cost code at this quantity and unit price.
  CComPtr<IChangeEventDetail> AddPricedLine(ISupportMemorySet* set, double quantity, double unitPrice) {
    CComPtr<IChangeEventDetail> line = AddLine(set);
    EXPECT_EQ(S_OK, line->put_CostCode(Text(savepeer::kCostCode))) << ErrorText();
    EXPECT_EQ(S_OK, line->put_Quantity(quantity)) << ErrorText();
    EXPECT_EQ(S_OK, line->put_UnitPrice(unitPrice)) << ErrorText();
    return line;
  }

  CComPtr<IUnknown> jobCost;
  CComPtr<IUnknown> contracts;
};

TEST_F(EndToEnd, AnEventEditedByNameIsSavedWholeWithItsTotalsAndCostTransactions) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  CComQIPtr<IDispatch> dispatch(event.p);
  ASSERT_EQ(S_OK, PutByName(dispatch, "QZJobID", CComVariant(static_cast<LONG>(savepeer::kJob)))) << ErrorText();
  ASSERT_EQ(S_OK, PutByName(dispatch, "Description", CComVariant(QString::fromLatin1(savepeer::kDescription))));
  ASSERT_EQ(S_OK, PutByName(dispatch, "ToContact", CComVariant(QString::fromLatin1(savepeer::kContact))));

  // A refused value: its HRESULT, the catalogue's text as error info, one
  // entry in the event log, and nothing stored.
  const qsizetype entriesBefore = ReadEventLog().size();
  EXPECT_TRUE(FAILED(PutByName(dispatch, "Extra", CComVariant(QStringLiteral("NOPE")))));
  EXPECT_EQ((QStringLiteral("Extra: ") + kExtraNotValid).toStdString(), ErrorText());
  const auto entries = ReadEventLog();
  ASSERT_EQ(entriesBefore + 1, entries.size());
  EXPECT_TRUE(entries.back().text.contains(QStringLiteral("(QZ1929)"))) << entries.back().text.toStdString();
  EXPECT_EQ(QString(), CComBSTR(GetByName(dispatch, "Extra").bstrVal).ToQString());

  // Fixed, moved on, given its children and its estimate, saved.
  ASSERT_EQ(S_OK, PutByName(dispatch, "Extra", CComVariant(QStringLiteral("E1")))) << ErrorText();
  ASSERT_EQ(S_OK, PutByName(dispatch, "Status", CComVariant(static_cast<LONG>(CES_PENDING_1)))) << ErrorText();
  const LONG addon = AddChildren(event, 3);
  ProposePendingEstimate(event);
  ASSERT_EQ(S_OK, event->ProposeRevenueSendDate(kRevenueDate, CComVariant(true)));
  ASSERT_EQ(S_OK, CallByName(dispatch, "Save")) << ErrorText();
  LONG sent = 0;
  ASSERT_EQ(S_OK, event->get_EstimateTransactionsSent(&sent));
  EXPECT_EQ(1, sent);
  const LONG id = GetByName(dispatch, "ID").lVal;
  const QString number = CComBSTR(GetByName(dispatch, "Number").bstrVal).ToQString();

  // The files hold all of it.
  const std::map<long, SavedEvent> saved = ReadSavedEvents(Folder());
  ASSERT_EQ(1u, saved.size());
  const SavedEvent& files = saved.at(id);
  EXPECT_TRUE(files.row);
  EXPECT_EQ(number, files.number);
  EXPECT_FALSE(number.isEmpty());
  EXPECT_EQ(QString::fromLatin1(savepeer::kDescription), files.description);
  EXPECT_EQ(CES_PENDING_1, files.status);
  EXPECT_EQ(3, files.details);
  EXPECT_EQ(1, files.contacts);
  EXPECT_EQ(savepeer::kPrice, files.totalPrice);
  EXPECT_EQ(savepeer::kCost, files.totalEstimate);
  // The pending estimate of the add-on's cost, and the revenue of its price
  // at the event's pending status.
  std::map<long, vysuite::jc::Row> byType;
  for (const vysuite::jc::Row& row : JobCostTransactions()) byType[row.Integer(QStringLiteral("TransactionType"))] = row;
  ASSERT_EQ(2u, byType.size());
  ASSERT_EQ(1u, byType.count(kPendingEstimate));
  ASSERT_EQ(1u, byType.count(kPending1Revenue));
  const vysuite::jc::Row& estimate = byType.at(kPendingEstimate);
  EXPECT_EQ(savepeer::kCost, estimate.Real(QStringLiteral("Amount")));
  EXPECT_EQ(QString::fromLatin1(savepeer::kCostCode), estimate.Text(QStringLiteral("CostCode")));
  EXPECT_EQ(savepeer::kSendDate, estimate.Real(QStringLiteral("TransactionDate")));
  const vysuite::jc::Row& revenue = byType.at(kPending1Revenue);
  EXPECT_EQ(savepeer::kPrice, revenue.Real(QStringLiteral("Amount")));
  EXPECT_EQ(kRevenueDate, revenue.Real(QStringLiteral("TransactionDate")));
  for (const vysuite::jc::Row* row : {&estimate, &revenue}) {
    EXPECT_EQ(QStringLiteral("J-100"), row->Text(QStringLiteral("Job")));
    EXPECT_EQ(id, row->Integer(QStringLiteral("RequestIndex")));
    EXPECT_EQ(addon, row->Integer(QStringLiteral("AddonID")));
  }

  // The send is recorded in the event.
  CComPtr<IChangeEvent> loaded = NewChangeEvent();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(loaded.p)->Load(ObjectId(id))) << ErrorText();
  EnumCEEstimateStatusType status = CEES_UNKNOWN;
  ASSERT_EQ(S_OK, loaded->get_ActualEstimateStatus(&status));
  EXPECT_EQ(CEES_PENDING, status);
  DATE date = 0;
  ASSERT_EQ(S_OK, loaded->get_ActualEstimateSentDate(&date));
  EXPECT_EQ(savepeer::kSendDate, date);
  EnumCEStatusType revenueStatus = CES_UNKNOWN;
  ASSERT_EQ(S_OK, loaded->get_ActualRevenueStatus(&revenueStatus));
  EXPECT_EQ(CES_PENDING_1, revenueStatus);
  ASSERT_EQ(S_OK, loaded->get_ActualRevenueSentDate(&date));
  EXPECT_EQ(kRevenueDate, date);
  // So are its totals, and its price at its status.
  ExpectThePeersTotals(loaded, "Pending_1_Price");
}

// The event follows its totaller: each recalculation puts the totals into
// the event and the total price into the column of the event's status,
// leaving the columns of the other statuses as they were.
TEST_F(EndToEnd, TheEventHoldsItsTotalsAndItsPriceAtItsStatus) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
  AddChildren(event, 1);
  ExpectThePeersTotals(event, "NotIssuedPrice");

  ASSERT_EQ(S_OK, event->put_Status(CES_PENDING_2)) << ErrorText();
  ASSERT_EQ(S_OK, event->UpdateTotals()) << ErrorText();
  EXPECT_EQ(savepeer::kPrice, NamedAmount(event, "Pending_2_Price"));
  EXPECT_EQ(savepeer::kPrice, NamedAmount(event, "NotIssuedPrice"));
  EXPECT_EQ(0.0, NamedAmount(event, "Pending_1_Price"));
}

// Each line's share of the totals is kept between calculations, and a change
// to one line asks only that line again: after lines change, join, move and
// go, and with a subtotal line among them (which reads the running totals,
// so that every line is asked again), the totals are those a whole
// recalculation gives.
TEST_F(EndToEnd, TotalsFollowEveryLineChangeAsAWholeRecalculationDoes) {
  CComPtr<IChangeEvent> event = NewPricedEvent();
  CComQIPtr<ISupportMemorySet> set = DetailSet(event);
  ASSERT_TRUE(set);
  std::vector<CComPtr<IChangeEventDetail>> lines;
  for (const auto& [quantity, unitPrice] : {std::pair{2.0, 10.0}, {3.0, 20.0}, {4.0, 5.0}})
    lines.push_back(AddPricedLine(set, quantity, unitPrice));
  const auto totalPrice = [&] {
    double total = -1.0;
    EXPECT_EQ(S_OK, event->get_TotalPrice(&total));
    return total;
  };
  const auto expectAsWhole = [&](double expected) {
    EXPECT_DOUBLE_EQ(expected, totalPrice());
    ASSERT_EQ(S_OK, event->UpdateTotals()) << ErrorText();
    EXPECT_DOUBLE_EQ(expected, totalPrice());
  };
  expectAsWhole(100.0);  // 20 + 60 + 20
  ASSERT_EQ(S_OK, lines[1]->put_Quantity(5.0)) << ErrorText();
  expectAsWhole(140.0);

  ASSERT_EQ(S_OK, set->RemoveFromSet(CComQIPtr<IPersistentObject>(lines[2].p))) << ErrorText();
  ASSERT_EQ(S_OK, lines[1]->put_UnitPrice(21.0)) << ErrorText();
  expectAsWhole(125.0);  // 20 + 105
  ASSERT_EQ(S_OK, set->ReorderSet()) << ErrorText();
  ASSERT_EQ(S_OK, lines[1]->put_Quantity(5.0)) << ErrorText();
  expectAsWhole(125.0);

  // A line added after the set was ordered is walked after the lines above
  // it, so that a subtotal line there shows their sum.
  CComPtr<IChangeEventDetail> subtotal = AddLine(set);
  ASSERT_EQ(S_OK, subtotal->put_DetailType(DT_SUBTOTAL)) << ErrorText();
  ASSERT_EQ(S_OK, lines[0]->put_UnitPrice(11.0)) << ErrorText();
  expectAsWhole(127.0);
  std::vector<double> walked;
  CComPtr<IUnknown> walkedLast;
  long status = vyMiddleLayerBusiness::POS_UNDETERMINED;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet>(set.p)->Begin(&status, &iterator));
  for (VARIANT_BOOL more = status == vyMiddleLayerBusiness::POS_FOUND ? VARIANT_TRUE : VARIANT_FALSE; more;) {
    CComPtr<IPersistentObject> member;
    ASSERT_EQ(S_OK, iterator->get_Object(&member));
    double sequence = 0.0;
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(member.p)->get_Sequence(&sequence));
    walked.push_back(sequence);
    walkedLast = CComQIPtr<IUnknown>(member.p);
    ASSERT_EQ(S_OK, iterator->Next(&more));
  }
  EXPECT_EQ((std::vector<double>{1.0, 2.0, 3.0}), walked);
  EXPECT_TRUE(walkedLast.IsEqualObject(subtotal));
  double subtotalPrice = -1.0;
  ASSERT_EQ(S_OK, subtotal->get_Price(&subtotalPrice));
  EXPECT_DOUBLE_EQ(127.0, subtotalPrice);
}

// Between changes to the set, a change to one line adds the others' kept
// shares again without walking the set.  Amounts whose sum depends on the
// order of adding show that after a line joins, leaves or moves, the kept
// shares are added in the set's order of the moment, as a whole
// recalculation adds them: each change is followed by two edits of another
// line (the first walks the changed set, the second adds the shares that
// walk kept), then the totals are compared bit for bit with a whole
// recalculation's.
TEST_F(EndToEnd, KeptSharesAddUpAsAWholeRecalculationAfterLinesJoinLeaveAndMove) {
  CComPtr<IChangeEvent> event = NewPricedEvent();
  CComQIPtr<ISupportMemorySet> set = DetailSet(event);
  ASSERT_TRUE(set);
  std::vector<CComPtr<IChangeEventDetail>> lines{AddPricedLine(set, 1.0, 0.1), AddPricedLine(set, 1.0, 0.2),
                                                 AddPricedLine(set, 1.0, 0.3)};
  // In this order the sum is not (0.2 + 0.3) + 0.1.
  ASSERT_NE((0.1 + 0.2) + 0.3, (0.2 + 0.3) + 0.1);
  const auto totals = [&] {
    std::pair<double, double> both{-1.0, -1.0};
    EXPECT_EQ(S_OK, event->get_TotalPrice(&both.first));
    EXPECT_EQ(S_OK, event->get_TotalEstimate(&both.second));
    return both;
  };
  // Two edits that leave the line's price as it was.
  const auto editTwice = [&](IChangeEventDetail* line) {
    double unitPrice = 0.0;
    ASSERT_EQ(S_OK, line->get_UnitPrice(&unitPrice));
    ASSERT_EQ(S_OK, line->put_UnitPrice(unitPrice * 2)) << ErrorText();
    ASSERT_EQ(S_OK, line->put_UnitPrice(unitPrice)) << ErrorText();
  };
  const struct {
    const char* change;
    std::function<void()> make;
    size_t edited;
    double price;
  } steps[] = {
      {"an edit", [] {}, 1, (0.1 + 0.2) + 0.3},
      {"the first line moves last",
       [&] {
         ASSERT_EQ(S_OK, lines[0]->put_Sequence(9.0)) << ErrorText();
         ASSERT_EQ(S_OK, set->ReorderSet()) << ErrorText();
       },
       1, (0.2 + 0.3) + 0.1},
      {"a line leaves", [&] { ASSERT_EQ(S_OK, set->RemoveFromSet(CComQIPtr<IPersistentObject>(lines[1].p))); }, 2,
       0.3 + 0.1},
      {"a line joins", [&] { lines.push_back(AddPricedLine(set, 1.0, 0.7)); }, 2, (0.3 + 0.1) + 0.7},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    editTwice(lines[step.edited]);
    const std::pair<double, double> kept = totals();
    EXPECT_EQ(step.price, kept.first);
    ASSERT_EQ(S_OK, event->UpdateTotals()) << ErrorText();
    EXPECT_EQ(totals(), kept);
  }
}

// Revenue follows the event's status: moved from the first pending level to
// the second, the revenue sent is reversed and the price sent again at the
// new level; denied, the revenue is only reversed and stands unsent.
TEST_F(EndToEnd, RevenueFollowsTheStatusWithItsReversals) {
  LONG id = 0;
  {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
    ASSERT_EQ(S_OK, event->put_Status(CES_PENDING_1)) << ErrorText();
    AddChildren(event, 1);
    ASSERT_EQ(S_OK, event->SetTransactionManagers(jobCost, contracts));
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
    ASSERT_EQ(S_OK, event->get_ID(&id));
  }
  struct Step {
    EnumCEStatusType status;
    std::map<long, std::vector<double>> amounts;  // by transaction type, in order
    bool sent;
  };
  const Step steps[] = {
      {CES_PENDING_2, {{kPending1Revenue, {savepeer::kPrice, -savepeer::kPrice}}, {kPending2Revenue, {savepeer::kPrice}}}, true},
      {CES_DENIED,
       {{kPending1Revenue, {savepeer::kPrice, -savepeer::kPrice}}, {kPending2Revenue, {savepeer::kPrice, -savepeer::kPrice}}},
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "status " << step.status);
    CComPtr<IChangeEvent> event = NewChangeEvent();
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Load(ObjectId(id))) << ErrorText();
    QZChangeManagementObjectReadOnlyStatusEnum writable = qzcorosREADONLY_OTHER;
    ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &writable)) << ErrorText();
    ASSERT_EQ(S_OK, event->SetTransactionManagers(jobCost, contracts));
    ASSERT_EQ(S_OK, event->ProposeRevenueSendDate(kRevenueDate, CComVariant(true)));
    ASSERT_EQ(S_OK, event->put_Status(step.status)) << ErrorText();
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
    event.Release();

    std::map<long, std::vector<double>> amounts;
    for (const vysuite::jc::Row& row : JobCostTransactions()) {
      EXPECT_EQ(id, row.Integer(QStringLiteral("RequestIndex")));
      amounts[row.Integer(QStringLiteral("TransactionType"))].push_back(row.Real(QStringLiteral("Amount")));
    }
    EXPECT_EQ(step.amounts, amounts);
    CComPtr<IChangeEvent> loaded = NewChangeEvent();
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(loaded.p)->Load(ObjectId(id))) << ErrorText();
    EnumCEStatusType revenueStatus = CES_UNKNOWN;
    ASSERT_EQ(S_OK, loaded->get_ActualRevenueStatus(&revenueStatus));
    EXPECT_EQ(step.status, revenueStatus);
    DATE date = -1;
    ASSERT_EQ(S_OK, loaded->get_ActualRevenueSentDate(&date));
    EXPECT_EQ(step.sent ? kRevenueDate : 0.0, date);
  }
}

// The batch of a save is written in the save's own transaction: a save that
// fails after its transactions were sent leaves none of them in job costing,
// and the managers are ready for the next save.
TEST_F(EndToEnd, ASaveThatFailsAfterSendingLeavesNoCostTransactions) {
  LONG taken = 0;
  {
    CComPtr<IChangeEvent> other = NewWritableChangeEvent();
    ASSERT_EQ(S_OK, other->put_QZJobID(savepeer::kJob)) << ErrorText();
    CComQIPtr<IChangeEventDetailAccess> access(other.p);
    CComPtr<ICEDetailMemoryContainer> details;
    ASSERT_EQ(S_OK, access->GetDetailContainer(&details));
    CComPtr<IPersistentObject> detail;
    long lockStatus = 0;
    ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &detail));
    ASSERT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&taken));
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(other.p)->Save()) << ErrorText();
  }
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
  AddChildren(event, 1);
  // A detail with the key of the one on file: its row cannot be written,
  // after the estimate went into the batch.
  CComQIPtr<IChangeEventDetailAccess> access(event.p);
  CComPtr<ICEDetailMemoryContainer> details;
  ASSERT_EQ(S_OK, access->GetDetailContainer(&details));
  CComPtr<IPersistentObject> clash;
  long lockStatus = 0;
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &clash));
  StoreValues(clash, {{"ID", CComVariant(taken)}});
  ProposePendingEstimate(event);
  EXPECT_TRUE(FAILED(CComQIPtr<IPersistentObject>(event.p)->Save()));
  EXPECT_TRUE(JobCostTransactions().empty());

  // Without the clash the same managers write the event and its estimate.
  ASSERT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(details.p)->RemoveFromSet(clash));
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  const SavedEvent files = ReadSavedEvents(Folder()).at(id);
  EXPECT_TRUE(files.row);
  EXPECT_EQ(1, files.transactions);
  EXPECT_EQ(savepeer::kCost, files.transactionAmount);
}

}  // namespace
}  // namespace changeeventtest
