// A grid over a buffered file data source of 1,000 and of 100,000 rows:
// showing the first page, paging to the end, and the process memory the
// grid and its source add.  The 1,000-row figures are the baseline of the
// 100,000-row ones (a grid that reads rows only as it shows them costs the
// same for both); the ratios are printed at the end.

#include "ratioreporter.h"
#include "../platform/vydm/tests/gridfixture.h"
#include "vydm/grid.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int kGridHeight = 600;  // about 28 rows

// Resident memory of the process, in kilobytes.
long ResidentKilobytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One data folder per row count, made once.
QString FolderFor(long rows) {
  static std::map<long, std::unique_ptr<QTemporaryDir>> folders;
  auto& folder = folders[rows];
  if (!folder) {
    folder = std::make_unique<QTemporaryDir>();
    vyPath::SetDataFolder(folder->path());
    vydmtest::FillRows(rows);
  }
  return folder->path();
}

// A shown grid over a fresh source of the folder's rows.
struct Grid {
  explicit Grid(long rows) {
    vyPath::SetDataFolder(FolderFor(rows));
    parent.resize(400, kGridHeight);
    parentWnd.Attach(&parent);
    auto* source = new vydmBufferedFileDataSource(vydmtest::RowsQuery(objects), nullptr);
    source->SetAutoNewRow(false);
    grid = std::make_unique<vydmGridWnd>(&parentWnd, 100, vydmControlAttribs(0, 0, 400, kGridHeight),
                                         vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    parent.show();
  }
  void ShowFirstPage() {
    grid->Refresh();
    grid->ImplWindow()->repaint();
  }
  bool PageDown() {
    const bool moved = grid->DataSource()->PageDown();
    grid->ImplWindow()->repaint();
    return moved;
  }
  vydmObjectManager objects;
  QWidget parent;
  CWnd parentWnd;
  std::unique_ptr<vydmGridWnd> grid;
};

std::map<std::string, double> figures;

void FirstPage(benchmark::State& state) {
  const long rows = state.range(0);
  FolderFor(rows);
  for (auto _ : state) {
    Grid grid(rows);
    grid.ShowFirstPage();
    benchmark::DoNotOptimize(grid.grid->CellText(0, 0));
  }
}

void PageToEnd(benchmark::State& state) {
  const long rows = state.range(0);
  FolderFor(rows);
  long pages = 0;
  long growth = 0;
  for (auto _ : state) {
    const long before = ResidentKilobytes();
    Grid grid(rows);
    grid.ShowFirstPage();
    pages = 0;
    while (grid.PageDown()) ++pages;
    if (grid.grid->DataSource()->ColValue(0) != QString::number(rows)) state.SkipWithError("did not reach the end");
    growth = ResidentKilobytes() - before;
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["rss_growth_kb"] = static_cast<double>(growth);
  figures["growth" + std::to_string(rows)] = static_cast<double>(growth);
}

BENCHMARK(FirstPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PageToEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  const double first1k = t["FirstPage/1000"];
  const double first100k = t["FirstPage/100000"];
  const double end1k = t["PageToEnd/1000"];
  const double end100k = t["PageToEnd/100000"];
  std::printf("\nfirst page, 100,000 rows: %.2f ms (goal < 50 ms); ratio to 1,000 rows: %.2f\n", first100k, first100k / first1k);
  std::printf("paging to the end, 100,000 / 1,000 rows: %.1f (rows ratio 100)\n", end100k / end1k);
  std::printf("memory added by paging to the end: %.0f kB at 1,000 rows, %.0f kB at 10,000, %.0f kB at 100,000\n",
              figures["growth1000"], figures["growth10000"], figures["growth100000"]);
  benchmark::Shutdown();
  return 0;
}
