// The job field over 100,000 jobs: opening its list and typing a
// three-character prefix of a job name, beside a raw SQLite prefix query that
// returns the same rows (the jobs from the prefix on, a window of them, in
// name order), in the same run.  Goals: under 3 times the raw query, and
// under 50 ms to the first visible rows.  The ratio is printed at the end.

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

// Opening a job field's list and typing the prefix, to the rows the list
// shows first.
void OpenAndType(benchmark::State& state) {
  Folder();
  QWidget holder;
  holder.resize(400, 60);
  CWnd parent;
  parent.Attach(&holder);
  holder.show();
  vyTask task(1, QStringLiteral("bench"));
  QStringList shown;
  for (auto _ : state) {
    vydmObjectManager objects;
    qzJobDBCombo field(&parent, 1201, vydmControlAttribs(0, 0, 300, 24), task, &objects, 6, 0, nullptr);
    vydmDBComboBox* box = field.ConstructDBCombo();
    box->DropDownGrid(true);
    for (const char* c = kPrefix; *c; ++c) {
      box->Edit()->setText(box->Edit()->text() + QLatin1Char(*c));
      emit box->Edit()->textEdited(box->Edit()->text());
    }
    vydmGridWnd* grid = field.GetDropDownGrid();
    grid->ImplWindow()->repaint();
    shown.clear();
    for (int row = 0; row < grid->VisibleRows() && row < grid->DataSource()->NumRows(); ++row)
      shown << grid->CellText(row, 0);
    box->DropDownGrid(false);
  }
  firstRows["combo"] = shown;
  parent.Detach();
}

// The same rows straight from SQLite: the jobs from the prefix on, by name.
void RawPrefixQuery(benchmark::State& state) {
  Folder();
  vyioDataFile master;
  (void)master.OpenPrenamed(QStringLiteral("QZM"));
  const QByteArray table = master.OpenFile()->Dictionary().Table(kJobTable)->sqlName;  // quoted
  const QByteArray path = master.Path().toUtf8();
  master.Close();
  QStringList rows;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = "SELECT \"JNAME\" FROM " + table +
                           " WHERE \"JSTATUS\" IS NOT 3 AND \"JNAME\" >= ? ORDER BY \"JNAME\", \"_vyrow\" LIMIT 8";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, kPrefix, -1, SQLITE_STATIC);
    rows.clear();
    while (sqlite3_step(stmt) == SQLITE_ROW) rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  firstRows["raw"] = rows;
}

BENCHMARK(RawPrefixQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndType)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double combo = reporter.times["OpenAndType"];
  const double raw = reporter.times["RawPrefixQuery"];
  const QStringList& shown = firstRows["combo"];
  const QStringList& expected = firstRows["raw"];
  const bool same = !shown.isEmpty() && shown == expected.mid(0, shown.size());
  std::printf("\nopen and type \"%s\" over %ld jobs: %.2f ms (goal < 50 ms to the first rows)\n", kPrefix, kJobs, combo);
  std::printf("raw SQLite prefix query: %.2f ms; ratio %.2f (goal < 3)\n", raw, combo / raw);
  std::printf("first rows the same as the raw query's: %s (%lld shown)\n", same ? "yes" : "NO",
              static_cast<long long>(shown.size()));
  if (!same) {
    std::printf("shown: %s\nraw:   %s\n", qPrintable(shown.join(" | ")), qPrintable(expected.join(" | ")));
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
