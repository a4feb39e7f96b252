// What a person waits for in a custom log's entry window on a job of
// 100,000 entries, beside a job of 1,000 in the same log (entry ids 1 to n
// as the key factory made them, written as text; the entries read through
// the entry window's data source, its query and job range, a page of 30
// rows at a time):
//   - the job chosen: the window's bottom page, the job's last entries above
//     the new row;
//   - a page up from there;
//   - an entry typed on the new row at the bottom and saved, and Up to it.
// A window that reads a page at a time through the index costs the same
// for both jobs; the ratios are printed at the end.  The label of a job
// chosen names its last entry above the new row: "entry 100000" in the big
// job, whose ids run from 1 to 100000 (ordered as texts it would be "entry
// 99999").
//
// Beside those, the first open for entry of a file of that log made by an
// earlier version, which had no SQL index of the ids' number order in any of
// the file's fifty tables: the open builds the indexes where they serve (the
// label says how many, and the file's size before and after).  A person
// waits on it once, told what is being done.

#include "core/lookups/qzrangefilter.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "mfc/vytask.h"
#include "ratioreporter.h"
#include "vycommon/datafile.h"
#include "vycommon/groupconnection.h"
#include "vycommon/paths.h"
#include "vycommon/ranges.h"
#include "vycommon/suitedll.h"
#include "vycommon/textvalues.h"
#include "vydm/bufferedfile.h"
#include "vydm/query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kPage = 30;
constexpr short kByJobIndex = 1;
constexpr short kEntryTask = 3601;
const char* const kLogName = "Site Diary";
// The two jobs: by job id, how many entries.
constexpr long kBigJob = 1;
constexpr long kBigJobEntries = 100000;
constexpr long kSmallJob = 2;
constexpr long kSmallJobEntries = 1000;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
  std::abort();
}

// The data folder with the log and its entries, made once.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  long NextId() { return ++lastId_; }

 private:
  Fixture() {
    qputenv("VY_REGISTRY_ROOT", QDir(root_.path()).filePath("registry").toUtf8());
    qputenv("VY_STATE_DIR", QDir(root_.path()).filePath("state").toUtf8());
    const QString folder = QDir(root_.path()).filePath("data");
    QDir().mkpath(folder);
    vyPath::SetDataFolder(folder);
    // The custom-log file is brought to the log's design through the data
    // manager's plug-in, loaded for the run as the host keeps it.
    Require(xdll_load_dll(QStringLiteral("Fieldbase")) != nullptr, "Fieldbase");
    LogManager setup(LogManager::Setup, 1);
    Require(setup.Open(LogManager::kOpenExisting) == kLogFilesOpen, "first open");
    LogDesign* design = nullptr;
    Require(setup.NewLog(kLogName, design) == kLogOk, "new log");
    LogColumn* note = design->AddColumn();
    note->SetType(LogColumnType::Text);
    (void)note->SetHeading(QStringLiteral("Note"));
    note->Text().SetMaxCharacters(30);
    design->AppendOrdered(note);
    Require(setup.SaveDesign() == kLogOk, "save");
    Require(setup.UpgradeLogs() == 0, "upgrade");
    // The design as saved, its column named.
    Require(setup.LoadDesign(kLogName, design) == kLogOk, "the design saved");
    Fill(design->OrderedColumnAt(1)->FieldName());
  }

  // The big job's entries, then the small job's, each in the order of its
  // ids, written straight into the file.
  void Fill(const QString& note) {
    sqlite3* db = nullptr;
    Require(sqlite3_open(FileManager::DataFilePath().toUtf8().constData(), &db) == SQLITE_OK, "fill");
    const QString fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO LOG1(L1ID, L1JID, %2) SELECT i + %3, %4, 'entry ' || (i + %3) FROM n");
    for (const auto& [job, entries] : {std::pair{kBigJob, kBigJobEntries}, std::pair{kSmallJob, kSmallJobEntries}}) {
      const QString sql = fill.arg(entries).arg(note).arg(lastId_).arg(job);
      Require(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "fill");
      lastId_ += entries;
    }
    sqlite3_close(db);
  }

  QTemporaryDir root_;
  long lastId_ = 0;
};

// The entry window's rows of one job: its log manager, query, data source
// and job range, as the window makes them.
class JobWindow {
 public:
  explicit JobWindow(long job)
      : manager_(LogManager::Entry, kEntryTask), task_(kEntryTask, QString::fromLatin1(kLogName)) {
    Require(manager_.Open(LogManager::kOpenExisting) == kLogFilesOpen, "entry window's open");
    LogDesign* design = nullptr;
    Require(manager_.LoadDesign(kLogName, design) == kLogOk, "entry window's design");
    const short log = static_cast<short>(design->LogNumber());
    query_ = objects_.NewQuery(QString());
    query_->SetRoot(objects_.Table(QStringLiteral("QZL"), log), vyioFileSpec{"QZL", 0, 0}, kByJobIndex, 47);
    vydmQueryNode* root = query_->Root();
    root->SetStyle(1);
    entryColumn_ = QStringLiteral("L%1ID").arg(log);
    jobColumn_ = QStringLiteral("L%1JID").arg(log);
    noteColumn_ = design->OrderedColumnAt(1)->FieldName();
    for (const QString& column : {entryColumn_, jobColumn_, noteColumn_, QStringLiteral("#ATTACH")})
      root->AddColumn(new vydmTableColumnQueryColumn(column, 1));
    source_ = std::make_unique<vydmBufferedFileDataSource>(query_, &task_);
    Require(source_->OpenStatus() == 0, "entry data source");
    source_->SetAutoNewRow(true);
    source_->SetWindowSize(kPage);
    vyAlpha id(QString::number(job));
    std::vector<RangeFilterVal> values{{jobColumn_, &id}};
    range_ = static_cast<short>(
        ConstructRangeFilter(kEntryTask, source_->File().FileNum(), query_->Table(), kByJobIndex, values));
    Require(range_ != 0, "job range");
    (void)source_->AttachRange(range_);
    job_ = job;
  }
  ~JobWindow() {
    source_.reset();
    (void)xr_term_ranges(range_);
  }
  JobWindow(const JobWindow&) = delete;
  JobWindow& operator=(const JobWindow&) = delete;

  // The job chosen: the bottom page, the new row under the job's entries.
  void ShowTheBottom() { Require(source_->MoveToBottom(0, true, false), "the bottom"); }
  void PageUp() { (void)source_->PageUp(); }
  // An entry typed on the new row at the bottom and written, as Down writes
  // it (a new row follows); then Up to it.
  void SaveANewEntry() {
    ShowTheBottom();
    const QString id = QString::number(Fixture::Get().NextId());
    source_->SetNewValue(source_->IndexForColumn(entryColumn_), id);
    source_->SetNewValue(source_->IndexForColumn(jobColumn_), QString::number(job_));
    source_->SetNewValue(source_->IndexForColumn(noteColumn_), QStringLiteral("typed ") + id);
    Require(source_->ValidateRow(), "the save");
    Require(source_->MoveUp(1), "Up to the entry saved");
  }
  // The note of the focus row.
  QString FocusNote() const { return source_->ColValue(source_->IndexForColumn(noteColumn_)); }
  // The note of the window's last entry, above the new row at the bottom.
  QString LastNote() const {
    const int above = source_->NumRows() - (source_->IsNewRow() ? 2 : 1);
    return above < 0 ? QString() : source_->RowValue(above, source_->IndexForColumn(noteColumn_));
  }

 private:
  LogManager manager_;
  vyTask task_;
  vydmObjectManager objects_;
  vydmQuery* query_ = nullptr;
  std::unique_ptr<vydmBufferedFileDataSource> source_;
  QString entryColumn_, jobColumn_, noteColumn_;
  short range_ = 0;
  long job_ = 0;
};

void ChooseTheJob(benchmark::State& state) {
  Fixture::Get();
  QString last;
  for (auto _ : state) {
    JobWindow window(state.range(0));
    window.ShowTheBottom();
    last = window.LastNote();
  }
  state.SetLabel(last.toStdString());
}

void PageUpFromTheBottom(benchmark::State& state) {
  Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    {
      JobWindow window(state.range(0));
      window.ShowTheBottom();
      state.ResumeTiming();
      window.PageUp();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void SaveAnEntryAtTheBottom(benchmark::State& state) {
  Fixture::Get();
  JobWindow window(state.range(0));
  window.ShowTheBottom();
  for (auto _ : state) window.SaveANewEntry();
  state.SetLabel(window.FocusNote().toStdString());
}

// The log's file as an earlier version left it: a copy of the fixture's
// without the SQL indexes of the number order, made once.
QString FileMadeBefore() {
  static const QString copy = [] {
    const QString path = FileManager::DataFilePath();
    const QString made = path + QStringLiteral(".before");
    QFile::remove(made);
    Require(QFile::copy(path, made), "the copy");
    sqlite3* db = nullptr;
    Require(sqlite3_open(made.toUtf8().constData(), &db) == SQLITE_OK, "the copy's open");
    for (short log = 1; log <= kLogCapacity; ++log)
      for (int index = 0; index < 2; ++index)
        Require(sqlite3_exec(db, QStringLiteral("DROP INDEX IF EXISTS LOG%1_k%2_bynumber").arg(log).arg(index)
                                     .toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "drop");
    Require(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK, "vacuum");
    sqlite3_close(db);
    return made;
  }();
  return copy;
}

int NumberOrderIndexes(const QString& path) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%bynumber'",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::atoi(values[0]);
          return 0;
        },
        &count, nullptr);
  }
  sqlite3_close(db);
  return count;
}

double Megabytes(const QString& path) { return double(QFileInfo(path).size()) / 1e6; }

void OpenAFileMadeBefore(benchmark::State& state) {
  Fixture::Get();
  const QString path = FileManager::DataFilePath();
  const QString before = FileMadeBefore();
  for (auto _ : state) {
    state.PauseTiming();
    vyioGroups::ForgetFile(path);
    QFile::remove(path);
    Require(QFile::copy(before, path), "the file made before in place");
    state.ResumeTiming();
    LogManager manager(LogManager::Entry, kEntryTask);
    Require(manager.Open(LogManager::kOpenExisting) == kLogFilesOpen, "the open of the file made before");
  }
  char label[160];
  std::snprintf(label, sizeof label, "%d number-order indexes built; %.1f MB before, %.1f MB after",
                NumberOrderIndexes(path), Megabytes(before), Megabytes(path));
  state.SetLabel(label);
}

BENCHMARK(ChooseTheJob)->Arg(kSmallJob)->Arg(kBigJob)->Unit(benchmark::kMillisecond);
BENCHMARK(PageUpFromTheBottom)->Arg(kSmallJob)->Arg(kBigJob)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAnEntryAtTheBottom)->Arg(kSmallJob)->Arg(kBigJob)->Unit(benchmark::kMillisecond);
// Last: it leaves the file as the open made it.
BENCHMARK(OpenAFileMadeBefore)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\na job of %ld entries / a job of %ld, medians in ms (goal: about 1)\n", kBigJobEntries,
              kSmallJobEntries);
  const std::string big = "/" + std::to_string(kBigJob), small = "/" + std::to_string(kSmallJob);
  for (const char* step : {"ChooseTheJob", "PageUpFromTheBottom", "SaveAnEntryAtTheBottom"})
    reporter.PrintPair(step, step + big, step + small);
  benchmark::Shutdown();
  return 0;
}
