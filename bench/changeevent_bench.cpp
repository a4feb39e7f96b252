// One change-event save beside raw SQLite writing the same rows, and how
// building, re-pricing and saving an event grow with its lines.
//
// Two pairs, each measured on a real data folder with a job, at 20 and at
// 100 details: a new event saved (its row, its details, its report totals and
// the estimate transactions it sends, given the transaction managers and
// its estimate proposed as pending on a date), and the edit of a saved event
// (new prices on every detail) saved, with its totals and the estimate
// changes it sends.  Only the save is timed; building or loading the event
// is not.
//
// The raw side writes exactly the rows that one such save wrote: before the
// runs, one probe save of each kind is made and every table of every data
// file in the folder is compared before and after it.  The raw side then
// inserts the same new rows and updates the same changed rows with
// statements prepared once and bound anew for each save (as a program
// writing new values must), in one
// transaction on one connection with the files attached, with the layer's
// journal settings (a rollback journal with synchronous=FULL), into its own
// copy of the folder, so that the two sides never meet on a key whatever the
// order they run in.  Inserted rows are taken out again after each timed
// commit, untimed.
//
// The scaling runs time building a new event of 1, 20, 100 and 500 details
// (each detail given its text, cost code, category and prices) and
// re-pricing every detail of such an event; the time per detail should not
// grow with the details.
//
// The memory run (Layer_SaveCycles) repeats a save cycle 10,000 times
// (VY_BENCH_SAVE_CYCLES sets another count): a new event built, saved and
// released, then loaded, re-priced, saved and released.  It reads the
// resident memory each tenth of the run, and the peak at the end.  Each
// cycle waits on the data files' synchronous commits, so the full count can
// take most of an hour: leave it out (--benchmark_filter) when timing the
// other runs.
//
// At the end the rows of each probe save are listed per table, with each
// pair's time ratio (layer / raw) and the CPU time of a save, the time per
// detail of the scaling runs, and the memory of the cycles.  Run with --benchmark_repetitions=5 for
// medians, and --benchmark_enable_random_interleaving=true to interleave.

#include "addonbench.h"
#include "filesnapshot.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEvent.h"
#include "business/IChangeEventDetail.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzrecordids.h"
#include "suite/Costledge.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyComUtils.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vyDataAccess.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

// The program's own COM module: the object initializer below is made here.
CComModule theModule;

namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;
using filesnapshot::Change;
using filesnapshot::Changes;
using filesnapshot::PrintChanges;
using filesnapshot::Snapshot;
using filesnapshot::Take;

// The details of the saved events, and of the scaling runs.
constexpr int kSaveDetails[] = {20, 100};
constexpr int kScaleDetails[] = {1, 20, 100, 500};
constexpr LONG kJob = 1;
// 1 June 2026 as an automation date.
constexpr DATE kEstimateDate = 46174.0;

// J-100 is a dual job on the new change-order method with a cost code and a
// category; the contracts application has one contract of it.
constexpr char kJobCost[] = R"([jobs]
JobIndex | JobID | Name            | BillingMethod | BillingLevel | Dual | NewCOMethod
1        | J-100 | Harbour Offices | 2             | 1            | 1    | 1

[costcodes]
JobID | ExtraID | CostCodeID | Description   | CostType
J-100 |         | 01-100     | Concrete      | 2

[categories]
JobID | ExtraID | CostCodeID | CategoryID | Description | CostType
J-100 |         | 01-100     | M          | Material    | 2

[stdcostcodes]
STDCostCodeID | Description
01-100        | Concrete

[stdcategories]
STDCategoryID | Description | CostType
M             | Material    | 2

[contracts]
ContractID | Description    | NewCOMethod | InUse
K-1        | Harbour shell  | 1           | 1
)";

void Require(bool holds, const char* what) {
  if (holds) return;
  CComPtr<IErrorInfo> info;
  CComBSTR text;
  if (GetErrorInfo(0, &info) == S_OK && info) (void)info->GetDescription(&text);
  std::fprintf(stderr, "benchmark set-up failed: %s (%s)\n", what, text.ToQString().toUtf8().constData());
  std::abort();
}

void RequireOk(HRESULT hr, const char* what) { Require(SUCCEEDED(hr), what); }

// Hands the factory manager to every object that takes one, as the suite's
// task code does; it does not hold the manager, which holds it.
class FactoryManagerLender : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(FactoryManagerLender, VY_COM_ENTRY(IObjectInitializer))
  HRESULT InitObject(IUnknown* object) override {
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> taker(object);
    return taker && manager ? taker->SetFactoryManager(manager) : S_OK;
  }
  IFactoryManager* manager = nullptr;
};

// ---------------------------------------------------------------------------
// The raw side: the same rows in one transaction.

class RawWriter {
 public:
  // The changes point into a probe's snapshot, which must outlive the
  // writer.  The writer works on its own copy of the data files of `live`.
  RawWriter(const QString& live, std::vector<Change> changes) : changes_(std::move(changes)) {
    for (const std::string& file : filesnapshot::DataFiles(live)) {
      const QString name = QString::fromStdString(file);
      Require(QFile::copy(QDir(live).filePath(name), QDir(copy_.path()).filePath(name)), "copy of the data folder");
    }
    connection_ = std::make_unique<filesnapshot::Connection>(copy_.path());
    for (const Change& change : changes_) {
      statements_.push_back(filesnapshot::Prepare(Db(), filesnapshot::StatementText(change, connection_->Target(change))));
    }
    for (const Change& change : changes_) {
      if (!change.Inserted()) continue;
      removals_.push_back(filesnapshot::Prepare(Db(), "DELETE FROM " + connection_->Target(change) + " WHERE rowid = ?"));
      sqlite3_bind_int64(removals_.back(), 1, change.rowid);
    }
  }
  ~RawWriter() {
    for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
    for (sqlite3_stmt* stmt : removals_) sqlite3_finalize(stmt);
  }

  // Writes every change in one transaction, binding its values as a
  // program writing new values must.
  bool Write() {
    filesnapshot::Exec(Db(), "BEGIN IMMEDIATE");
    bool ok = true;
    for (size_t i = 0; i < statements_.size(); ++i) {
      sqlite3_stmt* stmt = statements_[i];
      filesnapshot::Bind(stmt, changes_[i]);
      if (ok && sqlite3_step(stmt) != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", sqlite3_sql(stmt), sqlite3_errmsg(Db()));
        ok = false;
      }
      sqlite3_reset(stmt);
    }
    filesnapshot::Exec(Db(), ok ? "COMMIT" : "ROLLBACK");
    return ok;
  }

  // Takes the inserted rows out again.
  void Remove() {
    if (removals_.empty()) return;
    filesnapshot::Exec(Db(), "BEGIN IMMEDIATE");
    for (sqlite3_stmt* stmt : removals_) {
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    filesnapshot::Exec(Db(), "COMMIT");
  }

 private:
  sqlite3* Db() const { return connection_->Db(); }

  std::vector<Change> changes_;
  QTemporaryDir copy_;
  std::unique_ptr<filesnapshot::Connection> connection_;
  std::vector<sqlite3_stmt*> statements_;
  std::vector<sqlite3_stmt*> removals_;
};

// ---------------------------------------------------------------------------
// The layer's side: a data folder with a job, the suite's servers and a
// factory manager set up as the suite's tasks set it up.

class Folder {
 public:
  static Folder& Get() {
    if (!instance_) instance_ = new Folder;
    return *instance_;
  }
  // Lets every COM object of the folder go, ends COM and removes the folder.
  static void Destroy() {
    if (!instance_) return;
    instance_->Shutdown();
    delete instance_;
    instance_ = nullptr;
  }
  const QString& Path() const { return folder_; }

  // A new, writable change event of the job with `lines` priced details,
  // given the transaction managers and its estimate proposed as pending.
  CComPtr<IChangeEvent> NewEvent(int lines) {
    CComPtr<IChangeEvent> event = Make<IChangeEvent>(CLSID_ChangeEvent);
    RequireOk(CComQIPtr<IPersistentObject>(event.p)->New(), "new event");
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    RequireOk(event->EnableObjectForWrites(VARIANT_TRUE, &status), "writable");
    RequireOk(event->put_QZJobID(kJob), "job");
    RequireOk(event->put_Description(CComBSTR(QStringLiteral("Extra footing"))), "description");
    // Priced by time and material, a line's price and cost are its unit
    // amounts times its quantity: what the totals add up and the estimate
    // sends.  (Without a pricing method a line has no amounts.)
    RequireOk(event->put_PricingMethod(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL), "pricing method");
    LONG id = 0;
    RequireOk(event->get_ID(&id), "id");
    CComPtr<ICEDetailMemoryContainer> details = Details(event);
    RequireOk(details->SetCEID(id), "detail event id");
    for (int line = 0; line < lines; ++line) {
      CComPtr<IPersistentObject> member;
      long lockStatus = 0;
      RequireOk(CComQIPtr<ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &member), "add detail");
      CComQIPtr<IChangeEventDetail> detail(member.p);
      Require(detail, "detail");
      if (FAILED(detail->put_Description(CComBSTR(QStringLiteral("Line %1").arg(line + 1))))) ++refused;
      if (FAILED(detail->put_CostCode(CComBSTR(QStringLiteral("01-100"))))) ++refused;
      if (FAILED(detail->put_Category(CComBSTR(QStringLiteral("M"))))) ++refused;
      Price(detail, line, 0);
    }
    GiveTransactionManagers(event);
    return event;
  }

  // The saved event, loaded and made writable, given the transaction
  // managers and its estimate proposed as pending.
  CComPtr<IChangeEvent> Loaded(LONG id) {
    CComPtr<IChangeEvent> event = Make<IChangeEvent>(CLSID_ChangeEvent);
    RequireOk(CComQIPtr<IPersistentObject>(event.p)->Load(ObjectId(id)), "load");
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    RequireOk(event->EnableObjectForWrites(VARIANT_TRUE, &status), "writable");
    Require(status == qzcorosNOT_READONLY, "not read-only");
    GiveTransactionManagers(event);
    return event;
  }

  // New prices on every detail of the event (round `round` of the edit).
  void Reprice(IChangeEvent* event, int round) {
    CComQIPtr<IPersistentObjectSet> set(Details(event).p);
    long status = vyMiddleLayerBusiness::POS_UNDETERMINED;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
    RequireOk(set->Begin(&status, &iterator), "walk details");
    int line = 0;
    for (VARIANT_BOOL more = status == vyMiddleLayerBusiness::POS_FOUND ? VARIANT_TRUE : VARIANT_FALSE; more;) {
      CComPtr<IPersistentObject> member;
      RequireOk(iterator->get_Object(&member), "detail");
      Price(CComQIPtr<IChangeEventDetail>(member.p), line++, round);
      RequireOk(iterator->Next(&more), "next detail");
    }
  }

  static HRESULT Save(IChangeEvent* event) { return CComQIPtr<IPersistentObject>(event)->Save(); }

  void Shutdown() {
    qzRecordIds::DeleteKeyFactory();
    qzJCControls::DeleteInstance();  // a send reads the job-cost controls, kept for the process
    jobCost_.Release();
    contracts_.Release();
    if (manager_) (void)manager_->RemoveInitializer(CComBSTR(QStringLiteral("FactoryManagerLender")));
    lender_.Release();
    manager_.Release();
    connection_.Release();
    SetErrorInfo(0, nullptr);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

 private:
  Folder() {
    qputenv("VY_REGISTRY_ROOT", QDir(root_.path()).filePath("registry").toUtf8());
    qputenv("VY_STATE_DIR", QDir(root_.path()).filePath("state").toUtf8());
    folder_ = QDir(root_.path()).filePath("data");
    QDir().mkpath(folder_);
    vyPath::SetDataFolder(folder_);
    RequireOk(CoInitialize(nullptr), "CoInitialize");
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const char* server : {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer", "vyMiddleLayerErrors",
                               "vyDataFileManager", "vyKeyFactory", "Costrail", "Costledge", "Pactrail", "Phrasebank",
                               "Alterstore", "Alterwise"}) {
      RequireOk(RegisterServerLibrary(bin.filePath(QString::fromLatin1(server) + ".so")), server);
    }
    {
      vyioDataFile file;
      Require(file.OpenOrCreatePrenamed(QStringLiteral("QZD")) == vyioStatus::Success, "create QZD");
    }
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(folder_).LoadText(QString::fromLatin1(kJobCost));
    Require(loaded.loaded, "job-cost fixture");
    RequireOk(CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_), "connection");
    RequireOk(connection_->Connect(CComBSTR(folder_)), "connect");
    RequireOk(CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager_), "manager");
    CComPtr<IObjectInitializer> initializer;
    RequireOk(CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer),
              "initializer");
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
    RequireOk(needs->put_DataConnection(connection_), "initializer connection");
    RequireOk(manager_->AddInitializer(CComBSTR(QStringLiteral("ObjInitializer")), initializer), "add initializer");
    CComPtr<IObjectInitializer> group;
    RequireOk(CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL, &group),
              "group initializer");
    RequireOk(manager_->AddInitializer(CComBSTR(QStringLiteral("TransactionGroupInitializer")), group), "add group");
    CComObject<FactoryManagerLender>* lender = nullptr;
    RequireOk(CComObject<FactoryManagerLender>::CreateInstance(&lender), "lender");
    lender_ = lender;
    lender->manager = manager_;
    RequireOk(manager_->AddInitializer(CComBSTR(QStringLiteral("FactoryManagerLender")), lender_), "add lender");
    // Each save opens and commits its own batches in its own transaction.
    jobCost_ = Make<Costledge::IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
    contracts_ = Make<Costledge::ICNTransactionManager>(Costledge::CLSID_CNTransactionManager);
  }

  template <class I>
  CComPtr<I> Make(const CLSID& clsid) {
    CComQIPtr<IObjectFactory> factory(manager_.p);
    CComPtr<I> made;
    RequireOk(factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made)), "create");
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
    if (needs) RequireOk(needs->SetFactoryManager(manager_), "factory manager");
    return made;
  }


  // The transaction managers and the estimate proposed as pending on its
  // date, so that the save sends it (a new event its estimate, an edited
  // one the changes of its estimate since it was loaded); a change event
  // that does not send transactions yet answers E_NOTIMPL, and the probe
  // save shows what it wrote.  Given after the details are in, as a caller
  // proposes a send: proposing the status gathers the loaded children's
  // transaction data, the baseline that an edit is sent against.
  void GiveTransactionManagers(IChangeEvent* event) {
    const HRESULT given = event->SetTransactionManagers(jobCost_, contracts_);
    Require(SUCCEEDED(given) || given == E_NOTIMPL, "transaction managers");
    const HRESULT status = event->ProposeEstimateStatus(CEES_PENDING);
    Require(SUCCEEDED(status) || status == E_NOTIMPL, "estimate status");
    const HRESULT proposed = event->ProposeEstimateSendDate(kEstimateDate, CComVariant(true));
    Require(SUCCEEDED(proposed) || proposed == E_NOTIMPL, "estimate date");
    sendsTransactions = given != E_NOTIMPL && status != E_NOTIMPL && proposed != E_NOTIMPL;
  }

  static CComPtr<ICEDetailMemoryContainer> Details(IChangeEvent* event) {
    CComPtr<ICEDetailMemoryContainer> details;
    RequireOk(CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details), "detail set");
    return details;
  }

  // Counts the values a detail refused.
  static void Price(IChangeEventDetail* detail, int line, int round) {
    if (FAILED(detail->put_Quantity(2 + line))) ++refused;
    if (FAILED(detail->put_UnitPrice(10.25 + line + (round % 2) * 0.5))) ++refused;
    if (FAILED(detail->put_UnitCost(8.5 + line + (round % 2) * 0.25))) ++refused;
  }

  static CComVariant ObjectId(LONG id) {
    CComPtr<vyComUtils::IPairCollection> pairs;
    CComPtr<vyComUtils::IPair> pair;
    RequireOk(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs), "pairs");
    RequireOk(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair), "pair");
    RequireOk(pair->put_Key(CComBSTR(QStringLiteral("ID"))), "key");
    RequireOk(pair->put_Value(CComVariant(id)), "value");
    long index = -1;
    RequireOk(pairs->Add(pair, &index), "add pair");
    CComQIPtr<IDispatch> dispatch(pairs.p);
    return CComVariant(dispatch.p);
  }

 public:
  bool sendsTransactions = false;
  // Values the details refused (0 when every detail took its values).
  static inline long refused = 0;

 private:
  static inline Folder* instance_ = nullptr;

 private:
  QTemporaryDir root_;
  QString folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<IFactoryManager> manager_;
  CComPtr<IObjectInitializer> lender_;
  CComPtr<Costledge::IJCTransactionManager> jobCost_;
  CComPtr<Costledge::ICNTransactionManager> contracts_;
};

// The probes: one save of each kind and size, with what it wrote.
struct Probe {
  Snapshot after;
  std::vector<Change> changes;
};

// What one save wrote: the state before `prepare`'s event is saved, and after.
template <class Prepare>
Probe* TakeProbe(Prepare&& prepare, const char* what) {
  auto* made = new Probe;
  Folder& folder = Folder::Get();
  CComPtr<IChangeEvent> event = prepare();
  const Snapshot before = Take(folder.Path());
  RequireOk(Folder::Save(event), what);
  made->after = Take(folder.Path());
  made->changes = Changes(before, made->after);
  return made;
}

Probe& NewSaveProbe(int lines) {
  static std::map<int, Probe*> probes;
  Probe*& probe = probes[lines];
  if (!probe) probe = TakeProbe([&] { return Folder::Get().NewEvent(lines); }, "probe save");
  return *probe;
}

LONG EditedEvent(int lines) {
  static std::map<int, LONG> ids;
  LONG& id = ids[lines];
  if (id == 0) {
    CComPtr<IChangeEvent> event = Folder::Get().NewEvent(lines);
    RequireOk(Folder::Save(event), "saving the event to edit");
    RequireOk(event->get_ID(&id), "edited id");
  }
  return id;
}

Probe& EditProbe(int lines) {
  static std::map<int, Probe*> probes;
  Probe*& probe = probes[lines];
  if (!probe) {
    probe = TakeProbe(
        [&] {
          CComPtr<IChangeEvent> event = Folder::Get().Loaded(EditedEvent(lines));
          Folder::Get().Reprice(event, 1);
          return event;
        },
        "probe edit");
  }
  return *probe;
}

// ---------------------------------------------------------------------------

int LinesOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void Layer_NewSave(benchmark::State& state) {
  Folder& folder = Folder::Get();
  NewSaveProbe(LinesOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    CComPtr<IChangeEvent> event = folder.NewEvent(LinesOf(state));
    state.ResumeTiming();
    if (FAILED(Folder::Save(event))) {
      state.SkipWithError("save failed");
      break;
    }
    state.PauseTiming();
    event.Release();
    state.ResumeTiming();
  }
}

// The raw side of a pair: the probe's rows, written again and again.
void RawSave(benchmark::State& state, const Probe& probe) {
  RawWriter raw(Folder::Get().Path(), probe.changes);
  raw.Remove();  // the probe's rows, so that the first write can add them
  for (auto _ : state) {
    if (!raw.Write()) {
      state.SkipWithError("raw write failed");
      break;
    }
    state.PauseTiming();
    raw.Remove();
    state.ResumeTiming();
  }
}

void Raw_NewSave(benchmark::State& state) { RawSave(state, NewSaveProbe(LinesOf(state))); }

void Layer_EditSave(benchmark::State& state) {
  Folder& folder = Folder::Get();
  EditProbe(LinesOf(state));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CComPtr<IChangeEvent> event = folder.Loaded(EditedEvent(LinesOf(state)));
    folder.Reprice(event, round++);
    state.ResumeTiming();
    if (FAILED(Folder::Save(event))) {
      state.SkipWithError("save failed");
      break;
    }
    state.PauseTiming();
    event.Release();
    state.ResumeTiming();
  }
}

void Raw_EditSave(benchmark::State& state) { RawSave(state, EditProbe(LinesOf(state))); }

// Building a new event of the given details.
void Layer_Build(benchmark::State& state) {
  Folder& folder = Folder::Get();
  for (auto _ : state) {
    CComPtr<IChangeEvent> event = folder.NewEvent(LinesOf(state));
    state.PauseTiming();
    event.Release();
    state.ResumeTiming();
  }
}

// New prices on every detail of a new event.
void Layer_Reprice(benchmark::State& state) {
  Folder& folder = Folder::Get();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CComPtr<IChangeEvent> event = folder.NewEvent(LinesOf(state));
    state.ResumeTiming();
    folder.Reprice(event, ++round);
    state.PauseTiming();
    event.Release();
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------------------
// Memory over a long run of save cycles.

// The process's resident and peak resident memory in kB, from the kernel.
struct Memory {
  long residentKb = 0;
  long peakKb = 0;
};

Memory MemoryNow() {
  Memory memory;
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return memory;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const auto kb = [&](const char* key) { return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ').value(0).toLong(); };
    if (line.startsWith("VmRSS:")) memory.residentKb = kb("VmRSS:");
    if (line.startsWith("VmHWM:")) memory.peakKb = kb("VmHWM:");
  }
  return memory;
}

// Cycles of the memory run: VY_BENCH_SAVE_CYCLES, or 10,000.
int SaveCycles() {
  bool ok = false;
  const int cycles = qEnvironmentVariableIntValue("VY_BENCH_SAVE_CYCLES", &ok);
  return ok && cycles > 0 ? cycles : 10000;
}

// The memory of the cycle run, kept for the closing lines.
struct CycleMemory {
  int cycles = 0;
  int warmCycles = 0;
  Memory start, warm, end;
  std::vector<std::pair<int, long>> residentKb;  // by cycle, each tenth of the run
};
CycleMemory cycleMemory;

constexpr int kCycleDetails = 3;

// Each cycle builds a new event of three details, saves it and lets it go,
// then loads it, re-prices it, saves it again and lets it go: what a user's
// long session does.  The resident memory is read each tenth of the run;
// after the first tenth (caches filled, the data files' pages read) it
// should stay flat.
void Layer_SaveCycles(benchmark::State& state) {
  Folder& folder = Folder::Get();
  for (auto _ : state) {
    CycleMemory memory;
    memory.cycles = SaveCycles();
    memory.warmCycles = std::max(1, memory.cycles / 10);
    memory.start = MemoryNow();
    for (int cycle = 1; cycle <= memory.cycles; ++cycle) {
      LONG id = 0;
      {
        CComPtr<IChangeEvent> event = folder.NewEvent(kCycleDetails);
        RequireOk(Folder::Save(event), "cycle save");
        RequireOk(event->get_ID(&id), "cycle id");
      }
      {
        CComPtr<IChangeEvent> event = folder.Loaded(id);
        folder.Reprice(event, cycle);
        RequireOk(Folder::Save(event), "cycle edit save");
      }
      if (cycle % memory.warmCycles == 0) {
        const Memory now = MemoryNow();
        memory.residentKb.emplace_back(cycle, now.residentKb);
        if (cycle == memory.warmCycles) memory.warm = now;
      }
    }
    memory.end = MemoryNow();
    state.counters["rss_warm_MB"] = memory.warm.residentKb / 1024.0;
    state.counters["rss_end_MB"] = memory.end.residentKb / 1024.0;
    state.counters["peak_MB"] = memory.end.peakKb / 1024.0;
    cycleMemory = memory;
  }
}

void PrintCycleMemory() {
  const CycleMemory& memory = cycleMemory;
  if (memory.cycles == 0) return;
  std::printf("\nmemory over %d save cycles (a new event of %d details saved, loaded, re-priced and saved again)\n",
              memory.cycles, kCycleDetails);
  std::printf("  resident MB by cycle:");
  for (const auto& [cycle, kb] : memory.residentKb) std::printf("  %d: %.1f", cycle, kb / 1024.0);
  const double grownKb = memory.end.residentKb - memory.warm.residentKb;
  const int afterWarm = memory.cycles - memory.warmCycles;
  std::printf("\n  before: %.1f MB, after %d cycles: %.1f MB, at the end: %.1f MB (end / after %d: %.3f; %.2f kB per cycle "
              "after it); peak %.1f MB\n",
              memory.start.residentKb / 1024.0, memory.warmCycles, memory.warm.residentKb / 1024.0,
              memory.end.residentKb / 1024.0, memory.warmCycles,
              memory.warm.residentKb > 0 ? static_cast<double>(memory.end.residentKb) / memory.warm.residentKb : 0.0,
              afterWarm > 0 ? grownKb / afterWarm : 0.0, memory.end.peakKb / 1024.0);
}

void SaveSizes(benchmark::internal::Benchmark* benchmark) {
  for (int lines : kSaveDetails) benchmark->Arg(lines);
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void ScaleSizes(benchmark::internal::Benchmark* benchmark) {
  for (int lines : kScaleDetails) benchmark->Arg(lines);
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Layer_NewSave)->Apply(SaveSizes);
BENCHMARK(Raw_NewSave)->Apply(SaveSizes);
BENCHMARK(Layer_EditSave)->Apply(SaveSizes);
BENCHMARK(Raw_EditSave)->Apply(SaveSizes);
BENCHMARK(Layer_Build)->Apply(ScaleSizes);
BENCHMARK(Layer_Reprice)->Apply(ScaleSizes);
BENCHMARK(Layer_SaveCycles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::string Named(const char* name, int lines) { return std::string(name) + "/" + std::to_string(lines); }

void PrintSavePairs(const addonbench::RatioReporter& reporter) {
  std::printf("\nchange-event save / raw SQLite, same rows in one transaction bound anew each save, medians in ms\n"
              "(goal on CPU: under 10 at 100 details, 5 at 20)\n");
  for (int lines : kSaveDetails) {
    for (const char* pair : {"NewSave", "EditSave"}) {
      const std::string label = std::string(pair) + ", " + std::to_string(lines) + " details";
      reporter.PrintPair(label.c_str(), Named((std::string("Layer_") + pair).c_str(), lines),
                         Named((std::string("Raw_") + pair).c_str(), lines));
    }
  }
}

// The time per detail of each scaling run, and at the most details against
// at 100 (goal: within 1.5).
void PrintScaling(const addonbench::RatioReporter& reporter) {
  std::printf("\ntime per detail (CPU ms per detail; wall in brackets)\n");
  for (const char* name : {"Layer_Build", "Layer_Reprice"}) {
    std::printf("  %-14s", name);
    for (int lines : kScaleDetails) {
      const std::string run = Named(name, lines);
      if (!reporter.times.count(run)) continue;
      std::printf("  %d: %.3f (%.3f)", lines, reporter.cpuTimes.at(run) / lines, reporter.times.at(run) / lines);
    }
    const std::string at100 = Named(name, 100), most = Named(name, kScaleDetails[std::size(kScaleDetails) - 1]);
    if (reporter.times.count(at100) && reporter.times.count(most)) {
      const double lines = kScaleDetails[std::size(kScaleDetails) - 1];
      std::printf("   per detail at %.0f / at 100: CPU %.2f wall %.2f", lines,
                  reporter.cpuTimes.at(most) / lines / (reporter.cpuTimes.at(at100) / 100),
                  reporter.times.at(most) / lines / (reporter.times.at(at100) / 100));
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  addonbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Folder& folder = Folder::Get();
  if (!folder.sendsTransactions) std::printf("\nthe change event sends no transactions yet (E_NOTIMPL)\n");
  if (Folder::refused) std::printf("the details refused %ld values\n", Folder::refused);
  for (int lines : kSaveDetails) {
    const std::string edit = Named("Layer_EditSave", lines);
    if (!reporter.times.count(edit)) continue;
    PrintChanges(("new save of " + std::to_string(lines) + " details").c_str(), NewSaveProbe(lines).changes);
    PrintChanges(("edit save of " + std::to_string(lines) + " details").c_str(), EditProbe(lines).changes);
  }
  PrintSavePairs(reporter);
  PrintScaling(reporter);
  PrintCycleMemory();
  Folder::Destroy();
  benchmark::Shutdown();
  return 0;
}
