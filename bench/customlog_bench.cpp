// A column added to a custom log of 100,000 entries: the data-file layer's
// upgrade of the data file to its dictionary (x_upgrade_file) beside raw
// SQLite making the same table change (open the file, add the column in a
// transaction with the layer's journal settings, commit, close).  Each
// iteration starts from the same copy of the file; the ratio layer / raw is
// printed at the end.

#include "ratioreporter.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"
#include "vycommon/upgradefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr char kCode[] = "BCL";
constexpr short kSlots = 50;
constexpr int kEntries = 100000;

void DeclareLogKind() {
  vyioFileDecl decl;
  decl.code = kCode;
  decl.baseName = "logs";
  for (short slot = 1; slot <= kSlots; ++slot) {
    vyioTableDecl table;
    table.number = slot;
    table.name = QStringLiteral("LOG%1").arg(slot);
    const QString job = QStringLiteral("L%1JID").arg(slot);
    const QString id = QStringLiteral("L%1ID").arg(slot);
    table.columns = {vyioColumnDecl::Alpha(job, 12), vyioColumnDecl::Alpha(id, 12)};
    table.indexes = {{0, {id}, false}, {1, {job, id}, false}};
    table.startsFree = true;
    decl.tables.push_back(table);
  }
  vyioFileKinds::Declare(decl);
}

xio_fld_def Column(const char* name, short type, short length) {
  xio_fld_def def;
  def.name = name;
  def.description = name;
  def.type = type;
  def.length = length;
  def.ownerRecord = 1;
  def.width = length;
  def.userDefined = true;
  return def;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A data file of 100,000 entries in log 1 (a text and a number column) and
// a dictionary that has one column more; both kept as pristine copies.
class Files {
 public:
  Files() {
    vyPath::SetDataFolder(folder_.path());
    DeclareLogKind();
    xio_open_dict_def open;
    open.name = kCode;
    if (xio_open_dictionary(open) != 0) return;
    const short dict = open.handle;
    (void)xio_add_field(dict, Column("C01A001", 0, 30));
    (void)xio_add_field(dict, Column("C01N002", 1, 16));
    vyioDataFile data;
    (void)data.Create(DataPath(), kCode);
    data.Close();
    (void)x_upgrade_file(0, DataPath(), 1);
    (void)xio_add_field(dict, Column("C01D003", 3, 0));
    (void)xio_cls_file(dict);
    sqlite3* db = nullptr;
    sqlite3_open(DataPath().toUtf8().constData(), &db);
    const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            QByteArray::number(kEntries) +
                            ") INSERT INTO LOG1(L1JID, L1ID, C01A001, C01N002) SELECT i % 300, i, 'entry ' || i, i FROM n";
    Exec(db, fill.constData());
    sqlite3_close(db);
    ready_ = QFile::copy(DataPath(), Pristine());
  }
  bool Ready() const { return ready_; }
  QString DataPath() const { return QDir(folder_.path()).filePath("logs.bcl"); }
  QString Pristine() const { return DataPath() + ".pristine"; }
  void Restore() const {
    QFile::remove(DataPath());
    QFile::copy(Pristine(), DataPath());
  }

 private:
  QTemporaryDir folder_;
  bool ready_ = false;
};

Files& TheFiles() {
  static Files files;
  return files;
}

void Layer_AddColumn(benchmark::State& state) {
  Files& files = TheFiles();
  if (!files.Ready()) return state.SkipWithError("the files could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    files.Restore();
    state.ResumeTiming();
    if (x_upgrade_file(0, files.DataPath(), 1) != 0) return state.SkipWithError("the upgrade failed");
  }
}

void Raw_AddColumn(benchmark::State& state) {
  Files& files = TheFiles();
  if (!files.Ready()) return state.SkipWithError("the files could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    files.Restore();
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(files.DataPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool done = Exec(db, "PRAGMA journal_mode = TRUNCATE") && Exec(db, "PRAGMA synchronous = FULL") &&
                      Exec(db, "BEGIN IMMEDIATE") &&
                      Exec(db, "ALTER TABLE LOG1 ADD COLUMN C01D003 INTEGER NOT NULL DEFAULT 0") &&
                      Exec(db, "COMMIT");
    sqlite3_close(db);
    if (!done) return state.SkipWithError("the raw change failed");
  }
}

BENCHMARK(Layer_AddColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_AddColumn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto layer = reporter.times.find("Layer_AddColumn");
  const auto raw = reporter.times.find("Raw_AddColumn");
  if (layer != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
    std::printf("\nlayer / raw SQLite, a column added to 100,000 entries (goal: under 1.5): %.2f\n",
                layer->second / raw->second);
  benchmark::Shutdown();
  return 0;
}
