// A memory set of 1,000 business objects beside raw SQLite: each round loads
// the add-ons of one change event (1,000 of 10,000) into a memory container
// through the add-on data source, changes the description and sequence of
// every member and saves the set (UpdateSet, one transaction), in locking
// mode 0 and in locking mode 1 (every member's row locked while it is held).
// The raw side of each mode reads the same rows with every column and
// writes the same two columns of each row with prepared statements in one
// transaction, with the layer's journal settings (a rollback journal
// truncated at commit, synchronous=FULL).  In mode 1 it also takes the
// layer's record lock on each row (a byte-range lock of its own lock file,
// at the record's offset), reads the row again under the lock as a correct
// locked read must, and lets every lock go at the end of the round, when the
// set is let go.  At the end each mode is printed as a ratio against its raw
// side of the same run.

#include "addonbench.h"
#include "business/tests/detailmemorycontainer.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyDataConnection.h"
#include "suite/vyOrmoSuiteManager.h"

#include "vycommon/locks.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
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
constexpr short kAddonTable = 20;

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
  // The raw side's own lock file beside the document file.
  QString RawLockPath() const { return folder_.DocumentPath() + QStringLiteral(".raw-lck"); }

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

// One byte-range lock of a record, as the layer takes it (vyioLockFile).
bool SetRecordLock(int fd, short type, qint64 offset) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The raw side's statements and, in locking mode 1, its lock file.
struct RawSide {
  explicit RawSide(long lockingMode) {
    sqlite3* db = Fixture::Get().Raw();
    select = addonbench::Prepare(db, "SELECT _vyrow, ASEQ, * FROM ADDON WHERE ACEID = ? ORDER BY AINDEX");
    again = addonbench::Prepare(db, "SELECT _vyrow, ASEQ, * FROM ADDON WHERE _vyrow = ?");
    update = addonbench::Prepare(db, "UPDATE ADDON SET ADESC = ?, ASEQ = ? WHERE _vyrow = ?");
    if (lockingMode == 1) {
      lockFile = ::open(Fixture::Get().RawLockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      Require(lockFile >= 0, "raw lock file");
    }
  }
  ~RawSide() {
    if (lockFile >= 0) ::close(lockFile);
    for (sqlite3_stmt* stmt : {select, again, update}) sqlite3_finalize(stmt);
  }
  RawSide(const RawSide&) = delete;
  RawSide& operator=(const RawSide&) = delete;

  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* again = nullptr;
  sqlite3_stmt* update = nullptr;
  int lockFile = -1;  // mode 1 only
};

// Takes every column of the statement's row.
void ReadColumns(sqlite3_stmt* stmt) {
  const int columns = sqlite3_column_count(stmt);
  for (int column = 0; column < columns; ++column) benchmark::DoNotOptimize(sqlite3_column_value(stmt, column));
}

// The same round done with raw SQLite: every column of the rows read (in
// mode 1 each row locked and read again under its lock), the two columns
// of each row written, in one transaction; the locks go at the end.
bool EditRaw(RawSide& raw, long round) {
  sqlite3* db = Fixture::Get().Raw();
  struct Row {
    sqlite3_int64 id;
    double sequence;
  };
  std::vector<Row> rows;
  rows.reserve(kMembers);
  bool locked = true;
  sqlite3_bind_int64(raw.select, 1, kEditedEvent);
  while (sqlite3_step(raw.select) == SQLITE_ROW) {
    ReadColumns(raw.select);
    rows.push_back({sqlite3_column_int64(raw.select, 0), sqlite3_column_double(raw.select, 1)});
  }
  sqlite3_reset(raw.select);
  if (raw.lockFile >= 0) {
    for (Row& row : rows) {
      locked = locked && SetRecordLock(raw.lockFile, F_WRLCK, vyioLockFile::RecordOffset(kAddonTable, row.id));
      sqlite3_bind_int64(raw.again, 1, row.id);
      locked = locked && sqlite3_step(raw.again) == SQLITE_ROW;
      ReadColumns(raw.again);
      row.sequence = sqlite3_column_double(raw.again, 1);
      sqlite3_reset(raw.again);
    }
  }
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  const std::string description = "Edited in round " + std::to_string(round);
  bool written = locked && rows.size() == kMembers;
  for (const Row& row : rows) {
    sqlite3_bind_text(raw.update, 1, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(raw.update, 2, row.sequence + 0.5);
    sqlite3_bind_int64(raw.update, 3, row.id);
    written = written && sqlite3_step(raw.update) == SQLITE_DONE;
    sqlite3_reset(raw.update);
  }
  const bool committed = sqlite3_exec(db, written ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (raw.lockFile >= 0) {
    for (const Row& row : rows) SetRecordLock(raw.lockFile, F_UNLCK, vyioLockFile::RecordOffset(kAddonTable, row.id));
  }
  return committed && written;
}

void MemorySet(benchmark::State& state, long lockingMode) {
  long round = 0;
  for (auto _ : state) {
    if (!EditThroughMemorySet(lockingMode, ++round)) state.SkipWithError("the memory set's round failed");
  }
}

void MemorySet_LockingMode0(benchmark::State& state) { MemorySet(state, 0); }
void MemorySet_LockingMode1(benchmark::State& state) { MemorySet(state, 1); }

void Raw(benchmark::State& state, long lockingMode) {
  RawSide raw(lockingMode);
  long round = 0;
  for (auto _ : state) {
    if (!EditRaw(raw, ++round)) state.SkipWithError("the raw round failed");
  }
}

void Raw_LockingMode0(benchmark::State& state) { Raw(state, 0); }
void Raw_LockingMode1(benchmark::State& state) { Raw(state, 1); }

BENCHMARK(Raw_LockingMode0)->Unit(benchmark::kMillisecond);
BENCHMARK(MemorySet_LockingMode0)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_LockingMode1)->Unit(benchmark::kMillisecond);
BENCHMARK(MemorySet_LockingMode1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  addonbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nmemory set of %ld objects (load, change every member, save) / raw SQLite doing the same with the same\n"
              "locks and journal (goal: at most 10)\n",
              kMembers);
  for (const char* mode : {"LockingMode0", "LockingMode1"})
    reporter.PrintPair(mode, std::string("MemorySet_") + mode, std::string("Raw_") + mode);
  benchmark::Shutdown();
  return 0;
}
