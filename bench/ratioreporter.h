// A console reporter that keeps each run's time by benchmark name, so that a
// benchmark's main can print ratios between runs of the same program.
#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, a benchmark's median stands for it.
      if (run.run_type != Run::RT_Aggregate) times[run.benchmark_name()] = run.GetAdjustedRealTime();
      else if (run.aggregate_name == "median") times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};
