// The report totals: how a change event's totals move its change orders'
// stored totals and replace its own, read back from the document file; and
// that a failed write leaves no change order half moved.
#include "business/shared/CETotaller.h"
#include "business/shared/ReportTotals.h"
#include "business/shared/ReportTotalsWriter.h"
#include "dataaccess/reporttotals/ReportTotalsDataSource.h"
#include "jobcostfolder.h"

#include "com/bstr.h"
#include "suite/vyComUtils.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"

#include <QStringList>
#include <map>
#include <vector>

namespace sharedtest {
namespace {

// Stored also chooses the id column and the column set by comparing with this number, so it would
// treat any other table as the change orders'.
constexpr short kChangeEventTotals = 21;
constexpr short kChangeOrderTotals = 23;

// The stored amount of a kind in a row; nothing when there is no row.
std::optional<double> Stored(short table, long id, long kind) {
  // Opens the file afresh on each call, so the tests see what was really written and not what the
  // data source may hold in memory.
  vyioDataFile file;
  EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
  vyioCursor cursor(file, table, 0);
  // The id must be in the cursor before FetchEQ, which looks the row up by it.
  cursor.SetColumnData(table == kChangeEventTotals ? QStringLiteral("CETID") : QStringLiteral("COTID"), vyNum<long>(id));
  // Any status but success counts as no row. That keeps a deleted row (nothing) apart from a row
  // whose amount has gone down to 0.0.
  if (cursor.FetchEQ(false) != vyioStatus::Success) return std::nullopt;
  vyCurrency amount;
  cursor.GetColumnData(TotalColumn(kind, table == kChangeEventTotals ? TotalsTable::ChangeEvent : TotalsTable::ChangeOrder),
                       amount);
  return amount.Value();
}

// Pairs a real data source with a real totaller, so a test runs the whole way from the totals to
// the stored row.
class ReportTotalsTest : public JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    // An ASSERT in the base SetUp returns only from that function; without this check the code
    // below would go on with no factory manager.
    if (HasFatalFailure()) return;
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<IUnknown> made;
    ASSERT_EQ(S_OK, factory->CreateObjectByName(CComBSTR(u"Brackwater.ChangeManagement.ReportTotalsDataSource"), &made));
    source = CComQIPtr<IReportTotalsDataSource>(made.p);
    ASSERT_TRUE(source);
    // CreateInstance gives an object with a reference count of zero; the assignment to totals
    // takes the first reference.
    CComObject<CCETotaller>* totaller = nullptr;
    ASSERT_EQ(S_OK, CComObject<CCETotaller>::CreateInstance(&totaller));
    totals = totaller;
  }
  // Both pointers must go before the base class unloads the libraries and closes COM.
  void TearDown() override {
    source.Release();
    totals.Release();
    JobCostFolder::TearDown();
  }
  // The totals as loaded (initial) and as they are now.
  void Totals(std::map<EnumCETotalType, double> initial, std::map<EnumCETotalType, double> now) {
    // SetTotal overwrites, so a kind that is not named keeps its amount from an earlier call.
    // UpdateInitialTotals then makes the present amounts the initial ones, and the second loop
    // changes only the current ones. With 100 left from before, Totals({}, {120}) gives initial
    // 100 and current 120.
    for (const auto& [kind, amount] : initial) ASSERT_EQ(S_OK, totals->SetTotal(kind, amount));
    CComQIPtr<ICETotaller> totaller(totals.p);
    ASSERT_EQ(S_OK, totaller->UpdateInitialTotals());
    for (const auto& [kind, amount] : now) ASSERT_EQ(S_OK, totals->SetTotal(kind, amount));
  }

  CComPtr<IReportTotalsDataSource> source;
  CComPtr<ICETotals> totals;
};

TEST_F(ReportTotalsTest, AnEventStayingOnItsChangeOrderMovesItByTheChange) {
  Totals({{CETT_CE_TOTAL_PRICE, 100}}, {{CETT_CE_TOTAL_PRICE, 100}});
  // The three numbers are the old change order, the new change order and the change event. Initial
  // and current are both 100 here, so order 5 moves by 0.
  ASSERT_EQ(S_OK, WriteReportTotals(source, {5, 5, 40}, totals));  // first save: 100 on CO 5 already counted
  Totals({}, {{CETT_CE_TOTAL_PRICE, 120}, {CETT_CED_LABOR_COST, 30}});
  ASSERT_EQ(S_OK, WriteReportTotals(source, {5, 5, 40}, totals));
  // Order 5 holds only the differences: 0 from the first write plus 120 - 100 = 20, and 30 - 0 for
  // labor. The event's own row is replaced and holds the full 120.
  EXPECT_EQ(20.0, Stored(kChangeOrderTotals, 5, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(30.0, Stored(kChangeOrderTotals, 5, CETT_CED_LABOR_COST));
  EXPECT_EQ(120.0, Stored(kChangeEventTotals, 40, CETT_CE_TOTAL_PRICE));
}

TEST_F(ReportTotalsTest, AMoveTakesTheInitialTotalsOffTheOldOrderAndPutsTheCurrentOnTheNew) {
  Totals({}, {{CETT_CE_TOTAL_PRICE, 100}, {CETT_CEA_ACCUMULATOR_AMOUNT, 10}});
  ASSERT_EQ(S_OK, WriteReportTotals(source, {0, 5, 40}, totals));  // first save onto CO 5
  EXPECT_EQ(100.0, Stored(kChangeOrderTotals, 5, CETT_CE_TOTAL_PRICE));
  // The accumulator amount is not among the current values and so stays at 10; the move takes that
  // 10 off order 5 as well.
  Totals({{CETT_CE_TOTAL_PRICE, 100}, {CETT_CEA_ACCUMULATOR_AMOUNT, 10}}, {{CETT_CE_TOTAL_PRICE, 120}});
  ASSERT_EQ(S_OK, WriteReportTotals(source, {5, 7, 40}, totals));
  // The old order's row stays, with 100 - 100 = 0; a missing row would compare unequal to 0.0.
  EXPECT_EQ(0.0, Stored(kChangeOrderTotals, 5, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(0.0, Stored(kChangeOrderTotals, 5, CETT_CEA_ACCUMULATOR_AMOUNT));
  EXPECT_EQ(120.0, Stored(kChangeOrderTotals, 7, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(120.0, Stored(kChangeEventTotals, 40, CETT_CE_TOTAL_PRICE));
  // Taken off all change orders: only the old one moves.
  Totals({{CETT_CE_TOTAL_PRICE, 120}}, {{CETT_CE_TOTAL_PRICE, 90}});
  // A new order of 0 means none. Order 7 loses the initial 120, not the current 90, while the
  // event's row takes the 90.
  ASSERT_EQ(S_OK, WriteReportTotals(source, {7, 0, 40}, totals));
  EXPECT_EQ(0.0, Stored(kChangeOrderTotals, 7, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(90.0, Stored(kChangeEventTotals, 40, CETT_CE_TOTAL_PRICE));
}

// An id of 0 switches off that part of the write: {0, 0, 41} touches only the event and {0, 9, 0}
// only the order. Order 9 gets the full 55 because the event was on no order before.
TEST_F(ReportTotalsTest, AnEventOnNoOrderOrWithoutIdWritesOnlyWhatItHas) {
  Totals({}, {{CETT_CE_TOTAL_ESTIMATE, 55}});
  ASSERT_EQ(S_OK, WriteReportTotals(source, {0, 0, 41}, totals));
  EXPECT_EQ(55.0, Stored(kChangeEventTotals, 41, CETT_CE_TOTAL_ESTIMATE));
  ASSERT_EQ(S_OK, WriteReportTotals(source, {0, 9, 0}, totals));
  EXPECT_EQ(55.0, Stored(kChangeOrderTotals, 9, CETT_CE_TOTAL_ESTIMATE));
  EXPECT_EQ(std::nullopt, Stored(kChangeEventTotals, 0, CETT_CE_TOTAL_ESTIMATE));
}

TEST_F(ReportTotalsTest, TheReportTotalsObjectDeletesByIdAndNeedsAChangeEvent) {
  Totals({}, {{CETT_CE_TOTAL_PRICE, 8}});
  ASSERT_EQ(S_OK, WriteReportTotals(source, {0, 3, 42}, totals));
  CComPtr<IReportTotals> reportTotals = NewObject<IReportTotals>(CLSID_ReportTotals);
  ASSERT_TRUE(reportTotals);
  EXPECT_EQ(E_POINTER, reportTotals->UpdateReportTotals(nullptr));
  // The two rows are deleted separately, each by its own id: 42 is the event and 3 the order.
  // Afterwards the rows are gone, not set to zero.
  ASSERT_EQ(S_OK, reportTotals->DeleteChangeEventTotal(42)) << ErrorText();
  ASSERT_EQ(S_OK, reportTotals->DeleteChangeOrderTotal(3)) << ErrorText();
  EXPECT_EQ(std::nullopt, Stored(kChangeEventTotals, 42, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(std::nullopt, Stored(kChangeOrderTotals, 3, CETT_CE_TOTAL_PRICE));
}

// A data source that records the pairs it is given and can refuse a write.
class RecordingSource : public CComObjectRootEx<CComSingleThreadModel>, public IReportTotalsDataSource {
 public:
  VY_COM_INTERFACES(RecordingSource, VY_COM_ENTRY(IReportTotalsDataSource))
  struct Call {
    char what;  // 'A' adjust a change order, 'R' replace a change event
    long id;
    std::vector<std::pair<QString, double>> pairs;
  };
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // Both writes end up in one list, so a test can check their order across the two kinds.
  HRESULT AdjustChangeOrderTotal(long id, vyComUtils::IPairCollection* pairs) override { return Record('A', id, pairs); }
  HRESULT ReplaceChangeEventTotal(long id, vyComUtils::IPairCollection* pairs) override { return Record('R', id, pairs); }
  HRESULT DeleteChangeOrderTotal(long) override { return E_NOTIMPL; }
  HRESULT DeleteChangeEventTotal(long) override { return E_NOTIMPL; }

  std::vector<Call> calls;
  // The letter of the call to refuse. The default 0 matches neither letter, so nothing is refused.
  char refuse = 0;

 private:
  // A refused call returns before it is recorded, so calls lists only the writes that were
  // accepted.
  HRESULT Record(char what, long id, vyComUtils::IPairCollection* collection) {
    if (what == refuse) return E_ACCESSDENIED;
    Call call{what, id, {}};
    long count = 0;
    (void)collection->get_Count(&count);
    for (long i = 0; i < count; ++i) {
      CComPtr<vyComUtils::IPair> pair;
      (void)collection->Item(CComVariant(static_cast<LONG>(i)), &pair);
      CComBSTR key;
      CComVariant value;
      (void)pair->get_Key(&key);
      (void)pair->get_Value(&value);
      // Reads the double member without looking at the variant's type, so the writer has to put
      // its amounts in as VT_R8.
      call.pairs.emplace_back(key.ToQString(), value.dblVal);
    }
    calls.push_back(std::move(call));
    return S_OK;
  }
};

TEST_F(ReportTotalsTest, EighteenKindsGoInTheirOrderAsDecimalKeys) {
  CComObject<RecordingSource>* recording = nullptr;
  ASSERT_EQ(S_OK, CComObject<RecordingSource>::CreateInstance(&recording));
  // Takes the first reference; the raw pointer is good for reading the calls only as long as this
  // one lives.
  CComPtr<IReportTotalsDataSource> held(recording);
  Totals({}, {});
  ASSERT_EQ(S_OK, WriteReportTotals(held, {5, 5, 40}, totals));
  // An event that stays on its order makes two writes: one adjustment, then the replacement of its
  // own totals.
  ASSERT_EQ(2u, recording->calls.size());
  QStringList keys;
  for (const auto& [key, value] : recording->calls[0].pairs) {
    keys << key;
    EXPECT_EQ(0.0, value);  // an unchanged event moves its change order by zero
  }
  // The order is fixed but not ascending: 11 and 12 come before 9 and 10, and 23 and 24 before 21
  // and 22. Sorting the kinds would fail here.
  EXPECT_EQ(QStringLiteral("1,2,5,6,7,8,11,12,9,10,13,14,15,16,23,24,21,22"), keys.join(QLatin1Char(',')));
}

// A move whose second write fails must not leave the old change order
// lowered without the new one raised: the first adjustment is taken back.
TEST_F(ReportTotalsTest, AFailedWriteTakesBackTheAdjustmentsBeforeIt) {
  CComObject<RecordingSource>* recording = nullptr;
  ASSERT_EQ(S_OK, CComObject<RecordingSource>::CreateInstance(&recording));
  CComPtr<IReportTotalsDataSource> held(recording);
  Totals({{CETT_CE_TOTAL_PRICE, 100}}, {{CETT_CE_TOTAL_PRICE, 120}});
  recording->refuse = 'R';
  // The caller gets the error of the write that failed, although the two writes that undo the move
  // succeed after it.
  EXPECT_EQ(E_ACCESSDENIED, WriteReportTotals(held, {5, 7, 40}, totals));
  // Two adjustments and their two reversals; the refused replacement is not in the list.
  ASSERT_EQ(4u, recording->calls.size());
  // Takes the first pair of a call, which works only while the total price is the first kind
  // written.
  const auto price = [&](std::size_t call) { return recording->calls[call].pairs.front().second; };
  EXPECT_EQ(5, recording->calls[0].id);
  EXPECT_EQ(-100.0, price(0));
  EXPECT_EQ(7, recording->calls[1].id);
  EXPECT_EQ(120.0, price(1));
  EXPECT_EQ(7, recording->calls[2].id);  // taken back, last first
  EXPECT_EQ(-120.0, price(2));
  EXPECT_EQ(5, recording->calls[3].id);
  EXPECT_EQ(100.0, price(3));
}

}  // namespace
}  // namespace sharedtest
