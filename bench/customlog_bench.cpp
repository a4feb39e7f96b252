// What a user waits for when adding a column to a custom log of 100,000
// entries, beside raw SQLite doing the same in the same run:
//   - the designer's save: the log's design with a date column added, saved
//     to the dictionary (and its column order to "SDM");
//   - the upgrade of the data file to the changed design, as the set-up
//     window runs it when it closes;
//   - the entry window's first page after it: the entries of one job through
//     the entry window's data source (the window's query and job range), a
//     page of them, every column with the new one and the attachments flag.
// The raw side writes exactly the rows the layer's save and upgrade wrote
// (found by a probe of each, every table of every data file compared before
// and after), each step in one transaction over the files it changes, with
// the layer's journal settings; it adds the new column with ALTER TABLE in
// the upgrade's transaction, and reads the same page with one query.  Each
// iteration of either side starts from the same copy of the files (restored
// untimed), so both open them afresh.  The medians and ratios of each step
// and of the whole are printed at the end.

#include "core/lookups/qzrangefilter.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"
#include "filesnapshot.h"
#include "ratioreporter.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "vycommon/ranges.h"
#include "vycommon/textvalues.h"
#include "vycommon/suitedll.h"
#include "vycommon/values.h"
#include "vydm/bufferedfile.h"
#include "vydm/query.h"
#include "mfc/vytask.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>

namespace {

constexpr int kEntries = 100000;
constexpr int kJobs = 300;
const char* const kJob = "7";
constexpr int kPage = 30;
constexpr short kByJobIndex = 1;
constexpr short kEntryTask = 3601;
const char* const kLogName = "Site Diary";

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
  std::abort();
}

// Replaces the data files of `to` with those of `from`.
void CopyFiles(const QString& from, const QString& to) {
  for (const std::string& file : filesnapshot::DataFiles(from)) {
    const QString name = QString::fromStdString(file);
    QFile::remove(QDir(to).filePath(name));
    Require(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)), "copy of a data file");
  }
}

// The set-up window's log manager, open on the files as they are.
class SetupWindow {
 public:
  SetupWindow() : manager_(LogManager::Setup, 1) {
    Require(manager_.Open(LogManager::kOpenExisting) == kLogFilesOpen, "set-up's open");
  }
  LogManager& Manager() { return manager_; }

 private:
  LogManager manager_;
};

// The steps of the layer, each as the program takes it.
struct LayerSteps {
  // The designer adds the column and saves the design.
  static void SaveDesign(LogManager& setup) {
    LogDesign* design = nullptr;
    Require(setup.LoadDesign(kLogName, design) == kLogOk, "load the design");
    LogColumn* due = design->AddColumn();
    due->SetType(LogColumnType::Date);
    (void)due->SetHeading(QStringLiteral("Due"));
    design->AppendOrdered(due);
    Require(setup.SaveDesign() == kLogOk, "save the design");
  }
  // The set-up window brings the data file to the designs as it closes.
  static void Upgrade(LogManager& setup) { Require(setup.UpgradeLogs() == 0, "upgrade"); }
  // The entry window's first page of the job: its entry ids.
  static QStringList FirstPage() {
    LogManager entry(LogManager::Entry, kEntryTask);
    Require(entry.Open(LogManager::kOpenExisting) == kLogFilesOpen, "entry window's open");
    LogDesign* design = nullptr;
    Require(entry.LoadDesign(kLogName, design) == kLogOk, "entry window's design");
    const short log = static_cast<short>(design->LogNumber());
    vyTask task(kEntryTask, QString::fromLatin1(kLogName));
    vydmObjectManager objects;
    vydmQuery* query = objects.NewQuery(QString());
    query->SetRoot(objects.Table(QStringLiteral("QZL"), log), vyioFileSpec{"QZL", 0, 0}, kByJobIndex, 47);
    vydmQueryNode* root = query->Root();
    root->SetStyle(1);
    const QString jobColumn = QStringLiteral("L%1JID").arg(log);
    root->AddColumn(new vydmTableColumnQueryColumn(QStringLiteral("L%1ID").arg(log), 1));
    root->AddColumn(new vydmTableColumnQueryColumn(jobColumn, 1));
    for (unsigned short n = 1; n <= design->ColumnCount(LogDesign::kAllColumns); ++n) {
      const LogColumn* column = design->ColumnAt(n, LogDesign::kAllColumns);
      if (column && !column->IsDeleted()) root->AddColumn(new vydmTableColumnQueryColumn(column->FieldName(), 1));
    }
    root->AddColumn(new vydmTableColumnQueryColumn(QStringLiteral("#ATTACH"), 1));
    vydmBufferedFileDataSource source(query, &task);
    Require(source.OpenStatus() == 0, "entry data source");
    source.SetWindowSize(kPage);
    vyAlpha job(QString::fromLatin1(kJob));
    std::vector<RangeFilterVal> values{{jobColumn, &job}};
    const int range = ConstructRangeFilter(kEntryTask, source.File().FileNum(), query->Table(), kByJobIndex, values);
    Require(range != 0, "job range");
    (void)source.AttachRange(static_cast<short>(range));
    source.MoveToTop();
    QStringList ids;
    for (int row = 0; row < source.NumRows(); ++row) ids << source.RowValue(row, 0);
    (void)source.AttachRange(0);
    (void)xr_term_ranges(static_cast<short>(range));
    return ids;
  }
};

// The rows each layer step wrote, found once.
struct Probes {
  filesnapshot::Snapshot start, saved, upgraded;
  std::vector<filesnapshot::Change> save, upgrade;
  std::map<std::string, std::vector<std::string>> addedColumns;  // by file
  // The files the steps change, the data file first.
  std::vector<std::string> Files() const {
    std::vector<std::string> files{QFileInfo(FileManager::DataFilePath()).fileName().toStdString()};
    for (const auto* changes : {&save, &upgrade})
      for (const filesnapshot::Change& change : *changes)
        if (std::find(files.begin(), files.end(), change.file) == files.end()) files.push_back(change.file);
    return files;
  }
};

// The data folder with the log of 100,000 entries, its pristine copy, the
// raw side's own folder and the probes.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  const QString& Folder() const { return folder_; }
  const QString& RawFolder() const { return rawFolder_; }
  const Probes& Probe() const { return probes_; }
  void RestoreLayer() const { CopyFiles(pristine_, folder_); }
  void RestoreRaw() const { CopyFiles(pristine_, rawFolder_); }

 private:
  Fixture() {
    qputenv("VY_REGISTRY_ROOT", QDir(root_.path()).filePath("registry").toUtf8());
    qputenv("VY_STATE_DIR", QDir(root_.path()).filePath("state").toUtf8());
    folder_ = QDir(root_.path()).filePath("data");
    pristine_ = QDir(root_.path()).filePath("pristine");
    rawFolder_ = QDir(root_.path()).filePath("raw");
    for (const QString& made : {folder_, pristine_, rawFolder_}) QDir().mkpath(made);
    vyPath::SetDataFolder(folder_);
    // The upgrade of the custom-log file goes through the data manager's
    // plug-in, loaded for the run as the host keeps it.
    Require(xdll_load_dll(QStringLiteral("Fieldbase")) != nullptr, "Fieldbase");
    {
      vyioDataFile master;
      Require(master.OpenOrCreatePrenamed(QStringLiteral("QZM")) == vyioStatus::Success, "QZM");
    }
    MakeLog();
    Fill();
    CopyFiles(folder_, pristine_);
    probes_.start = filesnapshot::Take(folder_);
    {
      SetupWindow setup;
      LayerSteps::SaveDesign(setup.Manager());
      probes_.saved = filesnapshot::Take(folder_);
      LayerSteps::Upgrade(setup.Manager());
      probes_.upgraded = filesnapshot::Take(folder_);
    }
    probes_.save = filesnapshot::Changes(probes_.start, probes_.saved);
    probes_.upgrade = filesnapshot::Changes(probes_.saved, probes_.upgraded);
    probes_.addedColumns = filesnapshot::AddedColumns(probes_.saved, probes_.upgraded);
    Require(!probes_.addedColumns.empty(), "the upgrade added no column");
  }

  // The log of a text and a number column, its data file brought to it.
  static void MakeLog() {
    LogManager setup(LogManager::Setup, 1);
    Require(setup.Open(LogManager::kOpenExisting) == kLogFilesOpen, "first open");
    LogDesign* design = nullptr;
    Require(setup.NewLog(kLogName, design) == kLogOk, "new log");
    for (const auto& [type, heading] : {std::pair{LogColumnType::Text, "Note"}, std::pair{LogColumnType::Number, "Crew"}}) {
      LogColumn* column = design->AddColumn();
      column->SetType(type);
      (void)column->SetHeading(QString::fromLatin1(heading));
      column->Text().SetMaxCharacters(30);
      design->AppendOrdered(column);
    }
    Require(setup.SaveDesign() == kLogOk, "first save");
    Require(setup.UpgradeLogs() == 0, "first upgrade");
  }

  // 100,000 entries over 300 jobs.
  void Fill() {
    FileManager files(1);
    Require(files.OpenDictionary(1, 0) == 0, "dictionary");
    LogDesign design(QString::fromLatin1(kLogName), &files);
    Require(files.DictionaryDefinitions()->LoadDesign(design) == 0, "design");
    const QString note = design.OrderedColumnAt(1)->FieldName();
    const QString crew = design.OrderedColumnAt(2)->FieldName();
    files.CloseDictionary();
    sqlite3* db = nullptr;
    Require(sqlite3_open(FileManager::DataFilePath().toUtf8().constData(), &db) == SQLITE_OK, "fill");
    const QString fill = QStringLiteral(
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                             " INSERT INTO LOG1(L1ID, L1JID, %2, %3) SELECT i, i % %4, 'entry ' || i, i FROM n")
                             .arg(kEntries)
                             .arg(note, crew)
                             .arg(kJobs);
    Require(sqlite3_exec(db, fill.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "fill");
    sqlite3_close(db);
  }

  QTemporaryDir root_;
  QString folder_, pristine_, rawFolder_;
  Probes probes_;
};

std::map<std::string, QStringList> pages;

// ---- the layer

// The set-up window open on restored files, untimed; the step timed.
void Layer_SaveDesign(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreLayer();
    {
      SetupWindow setup;
      state.ResumeTiming();
      LayerSteps::SaveDesign(setup.Manager());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void Layer_Upgrade(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreLayer();
    {
      SetupWindow setup;
      LayerSteps::SaveDesign(setup.Manager());
      state.ResumeTiming();
      LayerSteps::Upgrade(setup.Manager());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// The entry window opened after the change, to its first page.
void Layer_FirstPage(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  QStringList ids;
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreLayer();
    {
      SetupWindow setup;
      LayerSteps::SaveDesign(setup.Manager());
      LayerSteps::Upgrade(setup.Manager());
    }
    state.ResumeTiming();
    ids = LayerSteps::FirstPage();
  }
  pages["layer"] = ids;
}

// The whole: the set-up window's open, the save, the upgrade, the entry
// window's first page.
void Layer_AddColumn(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  QStringList ids;
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreLayer();
    state.ResumeTiming();
    {
      SetupWindow setup;
      LayerSteps::SaveDesign(setup.Manager());
      LayerSteps::Upgrade(setup.Manager());
    }
    ids = LayerSteps::FirstPage();
  }
  pages["layer, whole"] = ids;
}

// ---- raw SQLite

// The raw side's steps on the raw folder, as it was restored.
class RawSteps {
 public:
  RawSteps() : connection_(Fixture::Get().RawFolder(), Fixture::Get().Probe().Files()) {}

  // The design save's rows, in one transaction.
  void SaveDesign() { Write(Fixture::Get().Probe().save, {}); }
  // The upgrade: the columns added and its rows, in one transaction.
  void Upgrade() { Write(Fixture::Get().Probe().upgrade, Fixture::Get().Probe().addedColumns); }
  // The job's first page, every column and the attachments flag.
  QStringList FirstPage() {
    const filesnapshot::Table& log = Fixture::Get().Probe().upgraded.at(DataFileName()).at("LOG1");
    std::string sql = "SELECT ";
    for (const std::string& column : log.columns) {
      if (column != "_vyrow") sql += filesnapshot::Quoted(column) + ", ";
    }
    const std::string schema = connection_.Schema(DataFileName());
    sql += "EXISTS(SELECT 1 FROM " + schema + ".vyio_notes WHERE tnum = 1 AND rowref = LOG1._vyrow AND text <> '') OR "
           "EXISTS(SELECT 1 FROM " + schema + ".vyio_links WHERE tnum = 1 AND rowref = LOG1._vyrow) FROM " + schema +
           ".LOG1 WHERE L1JID = ? ORDER BY L1JID, CAST(L1ID AS INTEGER), L1ID, _vyrow LIMIT " + std::to_string(kPage);
    sqlite3_stmt* page = filesnapshot::Prepare(connection_.Db(), sql);
    sqlite3_bind_text(page, 1, kJob, -1, SQLITE_STATIC);
    QStringList ids;
    while (sqlite3_step(page) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(page); ++column)
        benchmark::DoNotOptimize(sqlite3_column_value(page, column));
      ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(page, 0)));
    }
    sqlite3_finalize(page);
    return ids;
  }

 private:
  static std::string DataFileName() { return QFileInfo(FileManager::DataFilePath()).fileName().toStdString(); }

  void Write(const std::vector<filesnapshot::Change>& changes,
             const std::map<std::string, std::vector<std::string>>& addedColumns) {
    sqlite3* db = connection_.Db();
    filesnapshot::Exec(db, "BEGIN IMMEDIATE");
    for (const auto& [file, statements] : addedColumns) {
      for (const std::string& statement : statements) {
        // The table named in its file's schema.
        const std::string table = "ALTER TABLE ";
        filesnapshot::Exec(db, table + connection_.Schema(file) + "." + statement.substr(table.size()));
      }
    }
    for (const filesnapshot::Change& change : changes) {
      sqlite3_stmt* stmt = filesnapshot::Prepare(db, filesnapshot::StatementText(change, connection_.Target(change)));
      filesnapshot::Bind(stmt, change);
      Require(sqlite3_step(stmt) == SQLITE_DONE, sqlite3_errmsg(db));
      sqlite3_finalize(stmt);
    }
    filesnapshot::Exec(db, "COMMIT");
  }

  filesnapshot::Connection connection_;
};

// The connection opened on restored files, untimed; the step timed.
void Raw_SaveDesign(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreRaw();
    {
      RawSteps steps;
      state.ResumeTiming();
      steps.SaveDesign();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void Raw_Upgrade(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreRaw();
    {
      RawSteps steps;
      steps.SaveDesign();
      state.ResumeTiming();
      steps.Upgrade();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void Raw_FirstPage(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  QStringList ids;
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreRaw();
    {
      RawSteps steps;
      steps.SaveDesign();
      steps.Upgrade();
    }
    state.ResumeTiming();
    ids = RawSteps().FirstPage();
  }
  pages["raw"] = ids;
}

void Raw_AddColumn(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  QStringList ids;
  for (auto _ : state) {
    state.PauseTiming();
    fixture.RestoreRaw();
    state.ResumeTiming();
    RawSteps steps;
    steps.SaveDesign();
    steps.Upgrade();
    ids = steps.FirstPage();
  }
  pages["raw, whole"] = ids;
}

BENCHMARK(Layer_SaveDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_SaveDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_Upgrade)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_Upgrade)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_FirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_AddColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_AddColumn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const Probes& probes = Fixture::Get().Probe();
  filesnapshot::PrintChanges("design save", probes.save);
  filesnapshot::PrintChanges("upgrade", probes.upgrade);
  for (const auto& [file, statements] : probes.addedColumns)
    for (const std::string& statement : statements) std::printf("  %s: %s\n", file.c_str(), statement.c_str());
  std::printf("\na column added to a log of %d entries / raw SQLite doing the same, medians in ms (goal: under 1.5)\n",
              kEntries);
  reporter.PrintPair("the designer's save", "Layer_SaveDesign", "Raw_SaveDesign");
  reporter.PrintPair("the upgrade of the data file", "Layer_Upgrade", "Raw_Upgrade");
  reporter.PrintPair("the entry window's first page", "Layer_FirstPage", "Raw_FirstPage");
  reporter.PrintPair("the whole, one after the other", "Layer_AddColumn", "Raw_AddColumn");
  bool same = true;
  for (const auto& [layer, raw] : {std::pair{"layer", "raw"}, std::pair{"layer, whole", "raw, whole"}}) {
    if (!pages.count(layer) || !pages.count(raw)) continue;
    const bool equal = !pages[layer].isEmpty() && pages[layer] == pages[raw];
    same = same && equal;
    std::printf("  first page the same as raw's (%s): %s (%lld rows)\n", layer, equal ? "yes" : "NO",
                static_cast<long long>(pages[layer].size()));
    if (!equal)
      std::printf("    layer: %s\n    raw:   %s\n", qPrintable(pages[layer].join(" ")), qPrintable(pages[raw].join(" ")));
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
