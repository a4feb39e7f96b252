// The add-on data source beside raw SQLite over 100,000 add-ons: a full
// walk with MoveToNextRow in id order, and a walk of the rows one change
// event filter lets through (a condition on the id sort, 10,000 rows).  Each
// step of either side stands on the next row, fetches its record (every
// column, as the data source's cursor does) and reads its id; the raw side
// runs the same ordered query on the same file with one prepared statement.
// At the end each pair's time ratio (data source / raw) is printed, and the
// ratio against a raw walk that reads the id column alone.

#include "addonbench.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyDataConnection.h"
#include "vyDataAccess.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using addonbench::Prepare;
using addonbench::Require;

constexpr long kAddons = 100000;
constexpr long kEvents = 10;
constexpr long kFilteredEvent = 3;

using vyMiddleLayerDataAccess::IDataSource;
using vyMiddleLayerDataAccess::IRowNavigation;

// A registry root and data folder of their own, the suite's servers and
// Alterstore registered, 100,000 add-ons in the document file, an open
// add-on data source and a raw connection to the same file.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  IDataSource* Source() { return source_; }
  IRowNavigation* Navigation() { return navigation_; }
  sqlite3* Raw() { return raw_; }

  // The sort by change event and sequence.
  CComPtr<vyComUtils::IStringCollection> EventSort() {
    CComPtr<vyComUtils::IStringCollection> sort;
    Require(SUCCEEDED(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort)), "sort");
    long index = 0;
    sort->Add(CComBSTR(QStringLiteral("ChangeEventID")), &index);
    sort->Add(CComBSTR(QStringLiteral("Sequence")), &index);
    return sort;
  }

 private:
  Fixture() : folder_({kAddons, kEvents}) {
    Require(SUCCEEDED(CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_)),
            "data connection");
    Require(SUCCEEDED(connection_->Connect(CComBSTR(folder_.DataFolder()))), "connect");
    Require(SUCCEEDED(CoCreateInstance(CLSID_AddonDataSource, nullptr, CLSCTX_ALL, &source_)), "data source");
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(source_.p);
    Require(needs && SUCCEEDED(needs->put_DataConnection(connection_)) && SUCCEEDED(source_->Open()), "open");
    source_.QueryInterface(&navigation_);
    raw_ = folder_.OpenRaw();
  }

  addonbench::Folder folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<IDataSource> source_;
  CComPtr<IRowNavigation> navigation_;
  sqlite3* raw_ = nullptr;
};

// Walks the data source's rows, reading each id; answers the rows seen.
long WalkSource(Fixture& fixture) {
  const CComBSTR id(QStringLiteral("ID"));
  long rows = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  for (HRESULT hr = fixture.Navigation()->MoveToFirstRow(&found); hr == S_OK && found == VARIANT_TRUE;
       hr = fixture.Navigation()->MoveToNextRow(&found)) {
    CComVariant value;
    if (fixture.Source()->GetColumnValue(id, &value) != S_OK) std::abort();
    benchmark::DoNotOptimize(value.lVal);
    ++rows;
  }
  return rows;
}

// Steps through a query's rows, reading every column of each.
long WalkRaw(sqlite3_stmt* query) {
  long rows = 0;
  const int columns = sqlite3_column_count(query);
  while (sqlite3_step(query) == SQLITE_ROW) {
    for (int column = 0; column < columns; ++column) benchmark::DoNotOptimize(sqlite3_column_value(query, column));
    benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
    ++rows;
  }
  sqlite3_reset(query);
  return rows;
}

void Check(benchmark::State& state, long rows, long expected) {
  if (rows != expected) state.SkipWithError("the walk did not see every row");
}

void Source_FullWalk(benchmark::State& state) {
  auto& fixture = Fixture::Get();
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(fixture.Source());
  filtering->put_Filter(nullptr);
  for (auto _ : state) Check(state, WalkSource(fixture), kAddons);
}

void Raw_FullWalk(benchmark::State& state) {
  sqlite3_stmt* query = Prepare(Fixture::Get().Raw(), "SELECT AINDEX, * FROM ADDON ORDER BY AINDEX");
  for (auto _ : state) Check(state, WalkRaw(query), kAddons);
  sqlite3_finalize(query);
}

void RawIdOnly_FullWalk(benchmark::State& state) {
  sqlite3_stmt* query = Prepare(Fixture::Get().Raw(), "SELECT AINDEX FROM ADDON ORDER BY AINDEX");
  for (auto _ : state) Check(state, WalkRaw(query), kAddons);
  sqlite3_finalize(query);
}

// The filtered walk in the id sort (a condition on every row) or in the
// change-event sort (a range on its index).
void WalkSourceFiltered(benchmark::State& state, bool eventSort) {
  auto& fixture = Fixture::Get();
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(fixture.Source());
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(fixture.Source());
  if (eventSort) sorting->put_Sort(fixture.EventSort());
  if (FAILED(filtering->put_Filter(addonbench::EventFilter(kFilteredEvent)))) state.SkipWithError("filter refused");
  for (auto _ : state) Check(state, WalkSource(fixture), kAddons / kEvents);
  filtering->put_Filter(nullptr);
  sorting->put_Sort(nullptr);
}

void Source_FilteredWalk(benchmark::State& state) { WalkSourceFiltered(state, false); }
void Source_FilteredEventSortWalk(benchmark::State& state) { WalkSourceFiltered(state, true); }

// Walks the rows of the filtered change event with a query; 0 when every
// walk saw them all.
long WalkFiltered(benchmark::State& state, const char* sql) {
  sqlite3_stmt* query = Prepare(Fixture::Get().Raw(), sql);
  sqlite3_bind_int64(query, 1, kFilteredEvent);
  long wrong = 0;
  for (auto _ : state) wrong += WalkRaw(query) == kAddons / kEvents ? 0 : 1;
  sqlite3_finalize(query);
  return wrong;
}

void Raw_FilteredWalk(benchmark::State& state) {
  Check(state, WalkFiltered(state, "SELECT AINDEX, * FROM ADDON WHERE ACEID = ? ORDER BY AINDEX"), 0);
}

void Raw_FilteredEventSortWalk(benchmark::State& state) {
  Check(state, WalkFiltered(state, "SELECT AINDEX, * FROM ADDON WHERE ACEID = ? ORDER BY ACEID, ASEQ"), 0);
}

void RawIdOnly_FilteredEventSortWalk(benchmark::State& state) {
  Check(state, WalkFiltered(state, "SELECT AINDEX FROM ADDON WHERE ACEID = ? ORDER BY ACEID, ASEQ"), 0);
}

void RawIdOnly_FilteredWalk(benchmark::State& state) {
  Check(state, WalkFiltered(state, "SELECT AINDEX FROM ADDON WHERE ACEID = ? ORDER BY AINDEX"), 0);
}

BENCHMARK(Source_FullWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FullWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Source_FilteredWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FilteredWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(RawIdOnly_FullWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(RawIdOnly_FilteredWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Source_FilteredEventSortWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FilteredEventSortWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(RawIdOnly_FilteredEventSortWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  addonbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nadd-on data source / raw SQLite (goal: at most 3)\n");
  for (const char* pair : {"FullWalk", "FilteredWalk", "FilteredEventSortWalk"}) {
    const auto source = reporter.times.find(std::string("Source_") + pair);
    const auto raw = reporter.times.find(std::string("Raw_") + pair);
    if (source == reporter.times.end() || raw == reporter.times.end() || raw->second <= 0) continue;
    std::printf("  %-22s %6.2f  (%.2f ms against %.2f ms)\n", pair, source->second / raw->second, source->second,
                raw->second);
    const auto idOnly = reporter.times.find(std::string("RawIdOnly_") + pair);
    if (idOnly != reporter.times.end() && idOnly->second > 0)
      std::printf("  %-22s %6.2f  against a raw walk that reads the id alone\n", "", source->second / idOnly->second);
  }
  benchmark::Shutdown();
  return 0;
}
