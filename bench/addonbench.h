// What the benchmarks over the add-on table share: a registry root and data
// folder of their own with the suite's servers and Alterstore registered, a
// document file seeded with add-ons, and a raw SQLite connection to it.
#pragma once

#include "com/ptr.h"
#include "ratioreporter.h"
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
  // A raw connection to the document file (the caller closes it), with the
  // layer's journal settings.
  sqlite3* OpenRaw() const;
  // The document file's path.
  QString DocumentPath() const;

 private:
  QTemporaryDir root_;
  QString dataFolder_;
};

// A filter of the add-ons of one change event.
CComPtr<vyMiddleLayer::IFilterItemCollection> EventFilter(long event);

// A statement prepared to be used again and again.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql);

// The console report that keeps each run's medians (ratioreporter.h).
using RatioReporter = ::RatioReporter;

}  // namespace addonbench
