// The job field over 100,000 jobs: opening its list and typing a
// three-character prefix of a job name, beside a raw SQLite prefix query that
// returns the same rows (the jobs from the prefix on, a window of them, in
// name order), in the same run.  The raw query runs on a connection kept
// open with its statement prepared, as the layer keeps its attachment of the
// job file and its statements.  Two figures on the layer's side: a field in
// a window that has shown a list before (its table view taken from the
// window's shelf), and a window's first list (a new window each time, made
// and shown untimed).  Goals: under 3 times the raw query, and under 50 ms
// to the first visible rows.  The medians and ratios are printed at the end.

#include "ratioreporter.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"
#include "vydm/stringmem.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <sqlite3.h>

namespace {

constexpr long kJobs = 100000;
constexpr int kJobTable = 1;
const char* const kPrefix = "Kes";
const QStringList kWords = {"Harbour", "Kestrel", "Civic", "Airport", "Library", "Tunnel", "Bridge", "Depot"};

// One data folder with the jobs, made once.
QString Folder() {
  static QTemporaryDir folder;
  static bool filled = false;
  if (!filled) {
    filled = true;
    vyPath::SetDataFolder(folder.path());
    vyioDataFile master;
    if (master.OpenOrCreatePrenamed(QStringLiteral("QZM")) != vyioStatus::Success) return folder.path();
    Job cursor(master, 0);
    (void)xio_start_transaction(0);
    for (long n = 1; n <= kJobs; ++n) {
      cursor.Initialize();
      JobData& job = cursor.Data();
      job.JID = n;
      job.JNUM = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
      job.JDESC = kWords[n % kWords.size()] + QStringLiteral(" %1").arg(n);
      job.JNAME = qzJobDBCombo::GenerateJobName(job.JDESC.Format(), job.JNUM.Format());
      (void)cursor.Insert(nullptr);
    }
    (void)xio_commit_transaction(0);
  }
  vyPath::SetDataFolder(folder.path());
  return folder.path();
}

std::map<std::string, QStringList> firstRows;

// A window that holds the job field, shown.
class Holder {
 public:
  Holder() {
    window_.resize(400, 60);
    parent_.Attach(&window_);
    window_.show();
  }
  ~Holder() { parent_.Detach(); }
  CWnd* Parent() { return &parent_; }

 private:
  QWidget window_;
  CWnd parent_;
};

// A job field made in the holder, its list opened and the prefix typed:
// the rows the list shows first.
QStringList OpenAndTypeIn(Holder& holder, vyTask& task) {
  vydmObjectManager objects;
  qzJobDBCombo field(holder.Parent(), 1201, vydmControlAttribs(0, 0, 300, 24), task, &objects, 6, 0, nullptr);
  vydmDBComboBox* box = field.ConstructDBCombo();
  box->DropDownGrid(true);
  for (const char* c = kPrefix; *c; ++c) {
    box->Edit()->setText(box->Edit()->text() + QLatin1Char(*c));
    emit box->Edit()->textEdited(box->Edit()->text());
  }
  vydmGridWnd* grid = field.GetDropDownGrid();
  grid->ImplWindow()->repaint();
  QStringList shown;
  for (int row = 0; row < grid->VisibleRows() && row < grid->DataSource()->NumRows(); ++row)
    shown << grid->CellText(row, 0);
  box->DropDownGrid(false);
  return shown;
}

// Fields in one window, one after the other.
void OpenAndType(benchmark::State& state) {
  Folder();
  Holder holder;
  vyTask task(1, QStringLiteral("bench"));
  QStringList shown;
  for (auto _ : state) shown = OpenAndTypeIn(holder, task);
  firstRows["combo"] = shown;
}

// A window's first field: a new window each time.
void OpenAndTypeInNewWindow(benchmark::State& state) {
  Folder();
  vyTask task(1, QStringLiteral("bench"));
  QStringList shown;
  for (auto _ : state) {
    state.PauseTiming();
    auto holder = std::make_unique<Holder>();
    state.ResumeTiming();
    shown = OpenAndTypeIn(*holder, task);
    state.PauseTiming();
    holder.reset();
    state.ResumeTiming();
  }
  firstRows["combo in a new window"] = shown;
}

// The same rows straight from SQLite: the jobs from the prefix on, by name,
// on a connection and statement kept open.
void RawPrefixQuery(benchmark::State& state) {
  Folder();
  vyioDataFile master;
  (void)master.OpenPrenamed(QStringLiteral("QZM"));
  const QByteArray table = master.OpenFile()->Dictionary().Table(kJobTable)->sqlName;  // quoted
  const QByteArray path = master.Path().toUtf8();
  master.Close();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QByteArray sql = "SELECT \"JNAME\" FROM " + table +
                         " WHERE \"JSTATUS\" IS NOT 3 AND \"JNAME\" >= ? ORDER BY \"JNAME\", \"_vyrow\" LIMIT 8";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  QStringList rows;
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, kPrefix, -1, SQLITE_STATIC);
    rows.clear();
    while (sqlite3_step(stmt) == SQLITE_ROW) rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  firstRows["raw"] = rows;
}

BENCHMARK(RawPrefixQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndType)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndTypeInNewWindow)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const QStringList& expected = firstRows["raw"];
  bool same = true;
  std::printf("\nopen the job field and type \"%s\" over %ld jobs / a raw prefix query on an open connection, medians\n"
              "in ms (goal: under 3, and under 50 ms to the first rows)\n",
              kPrefix, kJobs);
  for (const auto& [label, name, rows] : {std::tuple{"in a window that showed a list", "OpenAndType", "combo"},
                                          std::tuple{"a window's first list", "OpenAndTypeInNewWindow", "combo in a new window"}}) {
    if (!reporter.PrintPair(label, name, "RawPrefixQuery")) continue;
    const QStringList& shown = firstRows[rows];
    const bool equal = !shown.isEmpty() && shown == expected.mid(0, shown.size());
    same = same && equal;
    std::printf("    first rows the same as the raw query's: %s (%lld shown)\n", equal ? "yes" : "NO",
                static_cast<long long>(shown.size()));
    if (!equal) std::printf("    shown: %s\n    raw:   %s\n", qPrintable(shown.join(" | ")), qPrintable(expected.join(" | ")));
  }
  if (reporter.Has("OpenAndTypeInNewWindow"))
    std::printf("  a window's first list over %ld jobs: %.2f ms to its first rows\n", kJobs,
                reporter.times.at("OpenAndTypeInNewWindow"));
  benchmark::Shutdown();
  return same ? 0 : 1;
}
