// A memory set of 1,000 business objects beside raw SQLite: each round loads
// the add-ons of one change event (1,000 of 10,000) into a memory container
// through the add-on data source, changes the description and sequence of
// every member and saves the set (UpdateSet, one transaction), in locking
// mode 0 and in locking mode 1 (every member's row locked while it is held).
// The raw side reads the same rows with every column and writes the same two
// columns of each row with prepared statements in one transaction.  At the
// end each memory-set time is printed as a ratio against the raw time of
// the same run.

#include "addonbench.h"
#include "business/tests/detailmemorycontainer.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyDataConnection.h"
#include "suite/vyOrmoSuiteManager.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

// The benchmark's own objects (the business classes it makes in process)
// count on this module.
CComModule theModule;

namespace {

using addonbench::Require;
using detailtest::CTestDetail;
using detailtest::TestDetailMemoryContainer;

constexpr long kAddons = 10000;
constexpr long kEvents = 10;
constexpr long kEditedEvent = 3;
constexpr long kMembers = kAddons / kEvents;

// Gives the objects the framework makes in process their factory manager,
// as the suite's business initializer does; it holds the manager without a
// reference, since the manager holds it.
class CFactoryManagerGiver : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(CFactoryManagerGiver, VY_COM_ENTRY(IObjectInitializer))
  HRESULT InitObject(IUnknown* object) override {
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> taker(object);
    return taker ? taker->SetFactoryManager(manager) : S_OK;
  }
  IFactoryManager* manager = nullptr;
};

// The seeded folder, the suite manager's factory manager on a connection to
// it, and a raw connection to the same file.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  IFactoryManager* FactoryManager() { return factoryManager_; }
  sqlite3* Raw() { return raw_; }

 private:
  Fixture() : folder_({kAddons, kEvents}) {
    Require(SUCCEEDED(CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_)) &&
                SUCCEEDED(connection_->Connect(CComBSTR(folder_.DataFolder()))),
            "data connection");
    Require(SUCCEEDED(CoCreateInstance(vyOrmoSuiteManager::CLSID_SuiteManager, nullptr, CLSCTX_ALL, &suite_)) &&
                SUCCEEDED(suite_->put_DataConnection(connection_)) &&
                SUCCEEDED(suite_->GetFactoryManager(&factoryManager_)),
            "factory manager");
    CComObject<CFactoryManagerGiver>* giver = nullptr;
    Require(SUCCEEDED(CComObject<CFactoryManagerGiver>::CreateInstance(&giver)), "initializer");
    giver->manager = factoryManager_;
    CComPtr<IObjectInitializer> held(giver);
    Require(SUCCEEDED(factoryManager_->AddInitializer(CComBSTR(QStringLiteral("Bench.FactoryManagerGiver")), held)),
            "add initializer");
    raw_ = folder_.OpenRaw();
  }

  addonbench::Folder folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<vyOrmoSuiteManager::ISuiteManager> suite_;
  CComPtr<IFactoryManager> factoryManager_;
  sqlite3* raw_ = nullptr;
};

// One round of the memory set: load, change every member, save; false when
// a step failed or the set did not hold every add-on of the event.
bool EditThroughMemorySet(long lockingMode, long round) {
  auto& fixture = Fixture::Get();
  TestDetailMemoryContainer* made = nullptr;
  if (FAILED(TestDetailMemoryContainer::CreateInstance(&made))) return false;
  CComPtr<TestDetailMemoryContainer> container(made);
  if (FAILED(container->SetFactoryManager(fixture.FactoryManager()))) return false;
  long lockStatus = 1;
  if (container->LoadSet(lockingMode, addonbench::EventFilter(kEditedEvent), nullptr, &lockStatus) != S_OK ||
      lockStatus != 0) {
    return false;
  }
  vyMiddleLayerBusiness::IOrderedObjectCollection* set = container->GetMemorySet();
  long count = 0;
  if (FAILED(set->get_Count(&count)) || count != kMembers) return false;
  const CComBSTR description(QStringLiteral("Edited in round %1").arg(round));
  for (long i = 0; i < count; ++i) {
    CComPtr<IDispatch> member;
    CTestDetail* detail = nullptr;
    double sequence = 0;
    if (FAILED(set->get_Item(i, &member)) || FAILED(GetObjectFromInterface(member, &detail)) ||
        FAILED(detail->get_Sequence(&sequence)) || FAILED(detail->put_Sequence(sequence + 0.5)) ||
        FAILED(detail->put_Description(description))) {
      return false;
    }
  }
  return container->UpdateSet() == S_OK;
}

// The same round done with raw SQLite: every column of the rows read, the
// two columns of each row written, in one transaction.
bool EditRaw(sqlite3_stmt* select, sqlite3_stmt* update, long round) {
  sqlite3* db = Fixture::Get().Raw();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  struct Row {
    sqlite3_int64 id;
    double sequence;
  };
  std::vector<Row> rows;
  rows.reserve(kMembers);
  sqlite3_bind_int64(select, 1, kEditedEvent);
  const int columns = sqlite3_column_count(select);
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int column = 0; column < columns; ++column) benchmark::DoNotOptimize(sqlite3_column_value(select, column));
    rows.push_back({sqlite3_column_int64(select, 0), sqlite3_column_double(select, 1)});
  }
  sqlite3_reset(select);
  const std::string description = "Edited in round " + std::to_string(round);
  bool written = rows.size() == kMembers;
  for (const Row& row : rows) {
    sqlite3_bind_text(update, 1, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(update, 2, row.sequence + 0.5);
    sqlite3_bind_int64(update, 3, row.id);
    written = written && sqlite3_step(update) == SQLITE_DONE;
    sqlite3_reset(update);
  }
  return sqlite3_exec(db, written ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && written;
}

void MemorySet(benchmark::State& state, long lockingMode) {
  long round = 0;
  for (auto _ : state) {
    if (!EditThroughMemorySet(lockingMode, ++round)) state.SkipWithError("the memory set's round failed");
  }
}

void MemorySet_LockingMode0(benchmark::State& state) { MemorySet(state, 0); }
void MemorySet_LockingMode1(benchmark::State& state) { MemorySet(state, 1); }

void Raw(benchmark::State& state) {
  sqlite3* db = Fixture::Get().Raw();
  sqlite3_stmt* select = addonbench::Prepare(db, "SELECT AINDEX, ASEQ, * FROM ADDON WHERE ACEID = ? ORDER BY AINDEX");
  sqlite3_stmt* update = addonbench::Prepare(db, "UPDATE ADDON SET ADESC = ?, ASEQ = ? WHERE AINDEX = ?");
  long round = 0;
  for (auto _ : state) {
    if (!EditRaw(select, update, ++round)) state.SkipWithError("the raw round failed");
  }
  sqlite3_finalize(select);
  sqlite3_finalize(update);
}

BENCHMARK(Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(MemorySet_LockingMode0)->Unit(benchmark::kMillisecond);
BENCHMARK(MemorySet_LockingMode1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  addonbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto raw = reporter.times.find("Raw");
  std::printf("\nmemory set of %ld objects (load, change every member, save) / raw SQLite (goal: at most 10)\n",
              kMembers);
  for (const char* mode : {"MemorySet_LockingMode0", "MemorySet_LockingMode1"}) {
    const auto memory = reporter.times.find(mode);
    if (memory == reporter.times.end() || raw == reporter.times.end() || raw->second <= 0) continue;
    std::printf("  %-24s %6.2f  (%.2f ms against %.2f ms)\n", mode, memory->second / raw->second, memory->second,
                raw->second);
  }
  benchmark::Shutdown();
  return 0;
}
