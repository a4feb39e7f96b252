// The host's start without a display: qzhost opens its data folder,
// registers the components beside it and checks every class, then exits.
// Beside it, the same program asked only for its help text: the cost of
// starting the process and Qt, which the start itself cannot go below.
// Both run warm (the data folder and the registry exist from a first run).
// At the end the start's time and its ratio to the baseline are printed.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A registry root, state folder and data folder of the benchmark's own.
class HostPlace {
 public:
  static HostPlace& Get() {
    static HostPlace place;
    return place;
  }

  // Runs the host to its end; false when it failed.
  bool Run(const QStringList& arguments) {
    QProcess host;
    host.setProcessEnvironment(environment_);
    host.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qzhost")), arguments);
    return host.waitForFinished(120000) && host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0;
  }
  QStringList StartArguments() const { return {QStringLiteral("--data-folder"), root_.filePath(QStringLiteral("data"))}; }

 private:
  HostPlace() {
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment_.remove(QString::fromLatin1(name));
    environment_.insert(QStringLiteral("VY_REGISTRY_ROOT"), root_.filePath(QStringLiteral("registry")));
    environment_.insert(QStringLiteral("VY_STATE_DIR"), root_.filePath(QStringLiteral("state")));
    environment_.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
    QDir().mkpath(root_.filePath(QStringLiteral("data")));  // a named data folder must exist
    if (!Run(StartArguments())) std::abort();  // the first start makes the folder and registers
  }

  QTemporaryDir root_;
  QProcessEnvironment environment_;
};

void Host_HeadlessStart(benchmark::State& state) {
  auto& place = HostPlace::Get();
  for (auto _ : state)
    if (!place.Run(place.StartArguments())) state.SkipWithError("the host failed");
}

void Baseline_HostHelp(benchmark::State& state) {
  auto& place = HostPlace::Get();
  for (auto _ : state)
    if (!place.Run({QStringLiteral("--help")})) state.SkipWithError("the host failed");
}

BENCHMARK(Host_HeadlessStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_HostHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration (seconds), to print the ratio.
class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
        seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  const double start = keeper.seconds["Host_HeadlessStart"];
  const double baseline = keeper.seconds["Baseline_HostHelp"];
  if (start > 0 && baseline > 0)
    std::printf("\nheadless start %.3f s (goal: under 0.2 s), %.2f times the start of the bare program (%.3f s)\n",
                start, start / baseline, baseline);
  benchmark::Shutdown();
  return 0;
}
