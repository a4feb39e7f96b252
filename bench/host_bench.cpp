// The host's start without a display: qzhost opens its data folder,
// registers the components beside it and checks every class, then exits.
// Beside it, the same program asked only for its help text: the cost of
// starting the process and Qt, which the start itself cannot go below.
// Both run warm (the data folder and the registry exist from a first run).
// The host is spawned and reaped directly, so that no process machinery of
// the benchmark's own is timed with it.  At the end the start's time and its
// ratio to the baseline are printed.

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

// A registry root, state folder and data folder of the benchmark's own.
class HostPlace {
 public:
  static HostPlace& Get() {
    static HostPlace place;
    return place;
  }

  // Runs the host to its end, its output dropped; false when it failed.
  // `cpuSeconds` gets the CPU time (user and system) the host used.
  bool Run(const QStringList& arguments, double* cpuSeconds = nullptr) {
    std::vector<QByteArray> texts{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qzhost")).toLocal8Bit()};
    for (const QString& argument : arguments) texts.push_back(argument.toLocal8Bit());
    const std::vector<char*> argv = Pointers(texts);
    std::vector<QByteArray> variables;
    for (const QString& variable : environment_.toStringList()) variables.push_back(variable.toLocal8Bit());
    const std::vector<char*> envp = Pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    if (cpuSeconds) *cpuSeconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

  static std::vector<char*> Pointers(std::vector<QByteArray>& texts) {
    std::vector<char*> pointers;
    for (QByteArray& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }
  static double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

  QTemporaryDir root_;
  QProcessEnvironment environment_;
};

// Runs the host once an iteration; the counter "host_cpu_s" is the CPU time
// the host itself used, an iteration's average.
void RunHost(benchmark::State& state, const QStringList& arguments) {
  auto& place = HostPlace::Get();
  double cpu = 0;
  for (auto _ : state)
    if (!place.Run(arguments, &cpu)) state.SkipWithError("the host failed");
  state.counters["host_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void Host_HeadlessStart(benchmark::State& state) { RunHost(state, HostPlace::Get().StartArguments()); }
void Baseline_HostHelp(benchmark::State& state) { RunHost(state, {QStringLiteral("--help")}); }

BENCHMARK(Host_HeadlessStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_HostHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time and the host's CPU time per iteration
// (seconds), to print the ratios.
class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
        seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        const auto cpu = run.counters.find("host_cpu_s");
        if (cpu != run.counters.end()) cpuSeconds[run.run_name.function_name] = cpu->second.value;
      }
  }
  std::map<std::string, double> seconds;
  std::map<std::string, double> cpuSeconds;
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
  const double startCpu = keeper.cpuSeconds["Host_HeadlessStart"];
  const double baselineCpu = keeper.cpuSeconds["Baseline_HostHelp"];
  if (startCpu > 0 && baselineCpu > 0)
    std::printf("host's CPU: start %.3f s, %.2f times the bare program's (%.3f s)\n", startCpu, startCpu / baselineCpu,
                baselineCpu);
  benchmark::Shutdown();
  return 0;
}
