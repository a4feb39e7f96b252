// The console report of a benchmark program that prints ratios between its
// runs at the end.  It keeps the real and the CPU time per iteration of each
// benchmark that ran through, by its name ("<function>" or
// "<function>/<argument>"): the median of its repetitions when it was
// repeated, else its one run; and the lowest and highest real time of its
// repetitions.
#pragma once

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.run_type == Run::RT_Iteration) {
        Spread& spread = spreads_[name];
        const double time = run.GetAdjustedRealTime();
        spread.low = spread.runs == 0 ? time : std::min(spread.low, time);
        spread.high = spread.runs == 0 ? time : std::max(spread.high, time);
        ++spread.runs;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
        times[name] = run.GetAdjustedRealTime();
        cpuTimes[name] = run.GetAdjustedCPUTime();
      }
    }
  }

  bool Has(const std::string& name) const { return times.count(name) > 0 && cpuTimes.count(name) > 0; }

  // " (spread low-high over n runs)" of the real times, or nothing for a
  // single run.
  std::string SpreadText(const std::string& name) const {
    const auto found = spreads_.find(name);
    if (found == spreads_.end() || found->second.runs < 2) return {};
    char text[96];
    std::snprintf(text, sizeof text, " (spread %.3g-%.3g over %d runs)", found->second.low, found->second.high,
                  found->second.runs);
    return text;
  }

  // One line of a pair: the wall and CPU ratios of `mine` against
  // `baseline`, with both sides' times in the benchmarks' unit and the
  // spread of `mine`.  False (and nothing printed) when either did not run.
  bool PrintPair(const char* label, const std::string& mine, const std::string& baseline) const {
    if (!Has(mine) || !Has(baseline) || times.at(baseline) <= 0 || cpuTimes.at(baseline) <= 0) return false;
    std::printf("  %-34s wall %6.2f  CPU %6.2f  (%.4g against %.4g; CPU %.4g against %.4g)%s\n", label,
                times.at(mine) / times.at(baseline), cpuTimes.at(mine) / cpuTimes.at(baseline), times.at(mine),
                times.at(baseline), cpuTimes.at(mine), cpuTimes.at(baseline), SpreadText(mine).c_str());
    return true;
  }

  std::map<std::string, double> times;
  std::map<std::string, double> cpuTimes;

 private:
  struct Spread {
    double low = 0, high = 0;
    int runs = 0;
  };
  std::map<std::string, Spread> spreads_;
};
