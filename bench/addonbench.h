// What the benchmarks over the add-on table share: a registry root and data
// folder of their own with the suite's servers and Alterstore registered, a
// document file seeded with add-ons, and a raw SQLite connection to it.
#pragma once

#include "com/ptr.h"
#include "suite/dataaccess/vyFilterItems.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>
#include <string>

namespace addonbench {

// Stops the benchmark with a reason when its set-up fails.
void Require(bool holds, const char* what);

// The add-ons of the seed: id i (from 1) has job 1, change event
// 1 + (i - 1) % events and sequence i.
struct Seed {
  long addons = 0;
  long events = 1;
};

class Folder {
 public:
  // Makes the folder, starts COM, registers the servers and writes the
  // seed.  COM stays up until the process ends.
  explicit Folder(const Seed& seed);
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const QString& DataFolder() const { return dataFolder_; }
  // A raw connection to the document file (the caller closes it).
  sqlite3* OpenRaw() const;

 private:
  QTemporaryDir root_;
  QString dataFolder_;
};

// A filter of the add-ons of one change event.
CComPtr<vyMiddleLayer::IFilterItemCollection> EventFilter(long event);

// A statement prepared to be used again and again.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql);

// The console report, keeping the real and CPU time of each benchmark that
// ran through (by its name, with "/<argument>" when it takes one) for the
// ratios printed at the end: the median of its repetitions when it was
// repeated, else its one run, and the spread of its repetitions' real times.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // " (spread low-high ms over n runs)", or nothing for a single run.
  std::string SpreadText(const std::string& name) const;
  std::map<std::string, double> times;
  std::map<std::string, double> cpuTimes;

 private:
  struct Spread {
    double low = 0, high = 0;
    int runs = 0;
  };
  std::map<std::string, Spread> spreads_;
};

}  // namespace addonbench
