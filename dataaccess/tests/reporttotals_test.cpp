// The report-totals data source: the totals of change events and change
// orders by kind (CETT_UNKNOWN to CETT_LAST), replaced, adjusted and deleted
// through COM and read back from the document file.
#include "addonfixture.h"

#include "dataaccess/reporttotals/ReportTotalKinds.h"
#include "dataaccess/reporttotals/ReportTotalsDataSource.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"

#include <QDir>
#include <QFile>
#include <map>

namespace {

using addontest::AddonTest;

// Each test passes amounts by kind to the data source, which keeps them in one row per change
// event or change order, and then reads the row back with a cursor of its own. Replacing sets the
// given kinds and adjusting adds to them; both make the row when it is missing. Amounts and Pairs
// build the collection that goes in, with the kind's number as a text key, and Row maps kinds to
// columns through TotalColumn. That mapping is shared with the checks, so it has its own test
// against a written-out table.
constexpr short kChangeEventTotals = 21;
constexpr short kChangeOrderTotals = 23;

class ReportTotals : public AddonTest {
 protected:
  // There is no open step: the document file is opened by the first call that needs it, so a
  // missing file shows there and not here.
  CComPtr<IReportTotalsDataSource> MakeSource() {
    CLSID clsid{};
    EXPECT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("Brackwater.ChangeManagement.ReportTotalsDataSource"), &clsid));
    CComPtr<IReportTotalsDataSource> totals;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &totals));
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(totals.p);
    EXPECT_EQ(S_OK, needs->put_DataConnection(Connection()));
    return totals;
  }
  // Takes any variant as a value, so tests can also pass longs or text where Amounts gives
  // doubles.
  static CComPtr<vyComUtils::IPairCollection> Pairs(const std::vector<std::pair<QString, CComVariant>>& items) {
    CComPtr<vyComUtils::IPairCollection> pairs;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs));
    for (const auto& [key, value] : items) {
      CComPtr<vyComUtils::IPair> pair;
      EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
      pair->put_Key(CComBSTR(key));
      pair->put_Value(value);
      long index = 0;
      EXPECT_EQ(S_OK, pairs->Add(pair, &index));
    }
    return pairs;
  }
  // Kind 1 with 7.5 becomes a pair with the key "1" and a double of 7.5.
  static CComPtr<vyComUtils::IPairCollection> Amounts(const std::map<long, double>& amounts) {
    std::vector<std::pair<QString, CComVariant>> items;
    for (const auto& [kind, amount] : amounts) items.emplace_back(QString::number(kind), CComVariant(amount));
    return Pairs(items);
  }
  // The stored amounts of a row (in currency), by column; empty when there
  // is no row.
  static std::map<QString, double> Row(short table, long id) {
    vyioDataFile file;
    EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
    vyioCursor cursor(file, table, 0);
    // The key column must be filled before FetchEQ, which looks for the row equal to it.
    cursor.SetColumnData(table == kChangeEventTotals ? QStringLiteral("CETID") : QStringLiteral("COTID"),
                         vyNum<long>(id));
    // The argument false reads without taking the row's lock, so a row can be read while another
    // user holds it.
    if (cursor.FetchEQ(false) != vyioStatus::Success) return {};
    std::map<QString, double> row;
    for (long kind = CETT_UNKNOWN; kind <= CETT_LAST; ++kind) {
      const QString column =
          TotalColumn(kind, table == kChangeEventTotals ? TotalsTable::ChangeEvent : TotalsTable::ChangeOrder);
      // Kinds without a column are left out of the map, so a full row has 18 entries.
      if (column.isEmpty()) continue;
      vyCurrency amount;
      cursor.GetColumnData(column, amount);
      row[column] = amount.Value();
    }
    return row;
  }
};

TEST(ReportTotalKinds, EveryKindHasTheColumnOfItsName) {
  // Kinds 3, 4 and 17 to 20 are absent because they have no column in either table.
  const std::map<long, std::pair<const char*, const char*>> stored{
      {1, {"CETTPCE", "COTTPCE"}}, {2, {"CETTEST", "COTTEST"}}, {5, {"CETTLP", "COTTLP"}},
      {6, {"CETTLE", "COTTLE"}},   {7, {"CETTMP", "COTTMP"}},   {8, {"CETTME", "COTTME"}},
      {9, {"CETTEP", "COTTEP"}},   {10, {"CETTEE", "COTTEE"}},  {11, {"CETTSP", "COTTSP"}},
      {12, {"CETTSE", "COTTSE"}},  {13, {"CETTOP", "COTTOP"}},  {14, {"CETTOE", "COTTOE"}},
      {15, {"CETTOTP", "COTTOTP"}}, {16, {"CETTOTE", "COTTOTE"}}, {21, {"CETSP", "COTSP"}},
      {22, {"CETSE", "COTSE"}},    {23, {"CETTAP", "COTTAP"}},  {24, {"CETTAC", "COTTAC"}}};
  // Starts below the first kind and ends one past CETT_LAST, so numbers outside the range must
  // also give an empty name.
  for (long kind = -1; kind <= CETT_LAST + 1; ++kind) {
    const auto found = stored.find(kind);
    EXPECT_EQ(found == stored.end() ? QString() : QString::fromLatin1(found->second.first),
              TotalColumn(kind, TotalsTable::ChangeEvent)) << kind;
    EXPECT_EQ(found == stored.end() ? QString() : QString::fromLatin1(found->second.second),
              TotalColumn(kind, TotalsTable::ChangeOrder)) << kind;
  }
}

TEST_F(ReportTotals, IsMadeByClassIdAndProgId) {
  for (const char* progId : {"Brackwater.ChangeManagement.ReportTotalsDataSource",
                             "Brackwater.ChangeManagement.ReportTotalsDataSource.1"}) {
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid)) << progId;
    EXPECT_EQ(CLSID_ReportTotalsDataSource, clsid);
  }
  CComPtr<IReportTotalsDataSource> totals;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ReportTotalsDataSource, nullptr, CLSCTX_ALL, &totals));
  CComQIPtr<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> grouped(totals.p);
  EXPECT_TRUE(grouped);
  CComPtr<IUnknown> rows;
  // The totals are not walked row by row, so the general data source interface must be refused.
  EXPECT_EQ(E_NOINTERFACE, totals->QueryInterface(IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                                  reinterpret_cast<void**>(&rows)));
}

TEST_F(ReportTotals, ReplacesAChangeEventsTotalsOfEveryKind) {
  std::map<long, double> amounts;
  // Each kind gets its own amount, for example 105.25 for kind 5, so a value written to the wrong
  // column shows. A quarter is exact in binary and fits two decimals.
  for (long kind = CETT_UNKNOWN; kind <= CETT_LAST; ++kind) amounts[kind] = 100.0 + kind + 0.25;
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  ASSERT_EQ(S_OK, totals->ReplaceChangeEventTotal(4, Amounts(amounts)));
  std::map<QString, double> row = Row(kChangeEventTotals, 4);
  // The call above also passed kinds without a column; they are ignored and do not fail it.
  ASSERT_EQ(18u, row.size());
  for (long kind = CETT_UNKNOWN; kind <= CETT_LAST; ++kind) {
    const QString column = TotalColumn(kind, TotalsTable::ChangeEvent);
    if (!column.isEmpty()) {
      EXPECT_DOUBLE_EQ(amounts[kind], row[column]) << kind;
    }
  }
  // Replacing sets the kinds given and keeps the others.
  ASSERT_EQ(S_OK, totals->ReplaceChangeEventTotal(4, Amounts({{CETT_CE_TOTAL_PRICE, 7.5}})));
  row = Row(kChangeEventTotals, 4);
  EXPECT_DOUBLE_EQ(7.5, row["CETTPCE"]);
  // Kind 2 was not in the second call and still holds 102.25.
  EXPECT_DOUBLE_EQ(amounts[CETT_CE_TOTAL_ESTIMATE], row["CETTEST"]);
}

TEST_F(ReportTotals, AdjustsAChangeOrdersTotalsByDifferences) {
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  ASSERT_EQ(S_OK, totals->AdjustChangeOrderTotal(
                      9, Amounts({{CETT_CED_LABOR_AMOUNT, 10}, {CETT_CEA_ACCUMULATOR_COST, 2.5}})));
  // CETT_LAST has no column, so its 99 goes nowhere and the call still succeeds.
  ASSERT_EQ(S_OK, totals->AdjustChangeOrderTotal(9, Amounts({{CETT_CED_LABOR_AMOUNT, -3.25}, {CETT_LAST, 99}})));
  const std::map<QString, double> row = Row(kChangeOrderTotals, 9);
  // 10 - 3.25 = 6.75.
  EXPECT_DOUBLE_EQ(6.75, row.at("COTTLP"));
  EXPECT_DOUBLE_EQ(2.5, row.at("COTTAC"));
  EXPECT_DOUBLE_EQ(0.0, row.at("COTTPCE"));
}

// A column of two decimals holding 12345 (123.45) adjusted by 10 holds 13345.
TEST_F(ReportTotals, AdjustsInWholeCurrencyOverStoredUnits) {
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  ASSERT_EQ(S_OK, totals->AdjustChangeOrderTotal(3, Amounts({{CETT_CE_TOTAL_PRICE, 123.45}})));
  ASSERT_EQ(S_OK, totals->AdjustChangeOrderTotal(3, Amounts({{CETT_CE_TOTAL_PRICE, 10}})));
  vyioDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
  vyioCursor cursor(file, kChangeOrderTotals, 0);
  cursor.SetColumnData(QStringLiteral("COTID"), vyNum<long>(3));
  ASSERT_EQ(vyioStatus::Success, cursor.FetchEQ(false));
  vyDouble units(0.0);  // no decimals: the stored count of cents
  cursor.GetColumnData(QStringLiteral("COTTPCE"), units);
  // Adding 10 to the stored units without scaling would give 12355.
  EXPECT_EQ(13345.0, units.Value());
}

// Unchanged values write nothing: the row stays writable while another user
// holds its lock, which a changed value would need.
TEST_F(ReportTotals, ReplacingWithTheStoredValuesWritesNothing) {
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  ASSERT_EQ(S_OK, totals->ReplaceChangeEventTotal(5, Amounts({{CETT_CE_TOTAL_PRICE, 50}, {CETT_CED_OTHER_COST, 1}})));
  vyioDataFile other;
  ASSERT_EQ(vyioStatus::Success, other.OpenPrenamed(QStringLiteral("QZD")));
  vyioCursor holder(other, kChangeEventTotals, 0);
  holder.SetColumnData(QStringLiteral("CETID"), vyNum<long>(5));
  // The argument true takes the row's lock, through a file object separate from the data source's,
  // as another user would.
  ASSERT_EQ(vyioStatus::Success, holder.FetchEQ(true));
  EXPECT_EQ(S_OK, totals->ReplaceChangeEventTotal(5, Amounts({{CETT_CE_TOTAL_PRICE, 50}, {CETT_CED_OTHER_COST, 1}})));
  // At two decimals this is still 50.00, so it counts as unchanged.
  EXPECT_EQ(S_OK, totals->ReplaceChangeEventTotal(5, Amounts({{CETT_CE_TOTAL_PRICE, 50.000000001}})));
  // A real change needs the lock and is refused while the holder has it.
  EXPECT_NE(S_OK, totals->ReplaceChangeEventTotal(5, Amounts({{CETT_CE_TOTAL_PRICE, 51}})));
  holder.Unlock();
  EXPECT_DOUBLE_EQ(50.0, Row(kChangeEventTotals, 5).at("CETTPCE"));
}

// Each call reads its row afresh: another user's adjustment in between is
// kept, a new row starts with no amounts, and the row lock is given back.
TEST_F(ReportTotals, TwoUsersAdjustmentsAddUp) {
  CComPtr<IReportTotalsDataSource> first = MakeSource();
  CComPtr<IReportTotalsDataSource> second = MakeSource();
  ASSERT_EQ(S_OK, first->AdjustChangeOrderTotal(7, Amounts({{CETT_CE_TOTAL_ESTIMATE, 10}})));
  ASSERT_EQ(S_OK, second->AdjustChangeOrderTotal(7, Amounts({{CETT_CE_TOTAL_ESTIMATE, 5}})));
  // The sum is 10 + 5 + 1 = 16. A source that went on from the 10 it wrote itself would store 11
  // and lose the other user's 5.
  ASSERT_EQ(S_OK, first->AdjustChangeOrderTotal(7, Amounts({{CETT_CE_TOTAL_ESTIMATE, 1}})));
  EXPECT_DOUBLE_EQ(16.0, Row(kChangeOrderTotals, 7).at("COTTEST"));
  // The same source now turns to a row that does not exist yet; nothing of row 7's 16 may carry
  // over into it.
  ASSERT_EQ(S_OK, first->AdjustChangeOrderTotal(8, Amounts({{CETT_CED_LABOR_COST, 2}})));
  const std::map<QString, double> fresh = Row(kChangeOrderTotals, 8);
  EXPECT_DOUBLE_EQ(0.0, fresh.at("COTTEST"));
  EXPECT_DOUBLE_EQ(2.0, fresh.at("COTTLE"));
}

TEST_F(ReportTotals, DeletesRowsAndMakesThemAgain) {
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  // Deleting a row that is not there counts as success.
  EXPECT_EQ(S_OK, totals->DeleteChangeEventTotal(40));
  EXPECT_EQ(S_OK, totals->DeleteChangeOrderTotal(40));
  ASSERT_EQ(S_OK, totals->ReplaceChangeEventTotal(40, Amounts({{CETT_CE_TOTAL_PRICE, 4}})));
  ASSERT_EQ(S_OK, totals->AdjustChangeOrderTotal(40, Amounts({{CETT_CE_TOTAL_PRICE, 4}})));
  ASSERT_EQ(S_OK, totals->DeleteChangeEventTotal(40));
  ASSERT_EQ(S_OK, totals->DeleteChangeOrderTotal(40));
  EXPECT_TRUE(Row(kChangeEventTotals, 40).empty());
  EXPECT_TRUE(Row(kChangeOrderTotals, 40).empty());
  // The row starts again from zero: a result of 5 would mean the deleted 4 had survived.
  ASSERT_EQ(S_OK, totals->AdjustChangeOrderTotal(40, Amounts({{CETT_CE_TOTAL_PRICE, 1}})));
  EXPECT_DOUBLE_EQ(1.0, Row(kChangeOrderTotals, 40).at("COTTPCE"));
}

TEST_F(ReportTotals, RefusesWhatItCannotTake) {
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  // Adjusting needs a collection, and the refusal comes before a row is made. Replacing accepts
  // null.
  EXPECT_EQ(E_INVALIDARG, totals->AdjustChangeOrderTotal(1, nullptr));
  EXPECT_TRUE(Row(kChangeOrderTotals, 1).empty());
  EXPECT_EQ(S_OK, totals->ReplaceChangeEventTotal(1, nullptr));  // makes sure the row is there
  EXPECT_FALSE(Row(kChangeEventTotals, 1).empty());
  EXPECT_EQ(E_INVALIDARG, totals->ReplaceChangeEventTotal(
                              1, Pairs({{QStringLiteral("1"), CComVariant(CComBSTR(QStringLiteral("lots")))}})));
  // The refused text leaves the stored amount at zero.
  EXPECT_DOUBLE_EQ(0.0, Row(kChangeEventTotals, 1).at("CETTPCE"));
  // Numbers of another type are converted, so a long is as good as a double.
  ASSERT_EQ(S_OK, totals->ReplaceChangeEventTotal(1, Pairs({{QStringLiteral("1"), CComVariant(12L)}})));
  EXPECT_DOUBLE_EQ(12.0, Row(kChangeEventTotals, 1).at("CETTPCE"));
}

TEST_F(ReportTotals, AFailedOpenIsTriedAgain) {
  const QString path = QDir(Folder()).filePath(vyioFileKinds::FileName(QStringLiteral("QZD")));
  // With the document file moved away, the data source's first call cannot open it.
  ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
  CComPtr<IReportTotalsDataSource> totals = MakeSource();
  EXPECT_TRUE(FAILED(totals->ReplaceChangeEventTotal(2, Amounts({{CETT_CE_TOTAL_PRICE, 3}}))));
  // The failure must come with error text, not just a code.
  EXPECT_FALSE(addontest::TakeErrorDescription().isEmpty());
  ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
  // The same object is used again on purpose: the earlier failure must not stick to it once the
  // file is back.
  EXPECT_EQ(S_OK, totals->ReplaceChangeEventTotal(2, Amounts({{CETT_CE_TOTAL_PRICE, 3}})));
  EXPECT_DOUBLE_EQ(3.0, Row(kChangeEventTotals, 2).at("CETTPCE"));
}

}  // namespace
