#include "vycommon/heldwait.h"

#include "vycommon/fileholder.h"
#include "vycommon/groupconnection.h"
#include "vycommon/openfile.h"
#include "win/lockfilewait.h"
#include "win/processend.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <vector>

// Named, as the files of a unity build share their anonymous namespace.
namespace heldwait {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A wait shorter than this goes unsaid.
constexpr milliseconds kSaidAfter{500};
// The sleeps between looks: short at first, for a hold that ends soon.
constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20};

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

vyioHeldWait::Reporter& TheReporter() {
  static vyioHeldWait::Reporter reporter;
  return reporter;
}

void Report(vyioHeldWait::Phase phase, const QString& what) {
  vyioHeldWait::Reporter reporter;
  {
    const std::lock_guard lock(ReporterMutex());
    reporter = TheReporter();
  }
  if (reporter) reporter(phase, what);
}

// The act under way on this thread.
struct Act {
  int scopes = 0;        // vyioHeldWaitAct's open
  bool waiting = false;  // its deadline is set
  Clock::time_point began;
  bool ranOut = false;  // a wait of it ran out: no other waits
  bool said = false;  // the reporter was told it began
  int loopLevel = 0;  // of the event loop it began in (0: none)
  bool alone = false;  // nothing bounds it but the engine's one wait
};
thread_local Act act;

int LoopLevel() { return QThread::currentThread()->loopLevel(); }
bool InEventLoop() { return LoopLevel() > 0; }

void Unsay() {
  if (!act.said) return;
  act.said = false;
  Report(vyioHeldWait::Phase::Ends, {});
}

void EndAct() {
  act.waiting = false;
  Unsay();
}

// The act ends as the thread's event loop goes back to waiting for events.
void EndAtLoopsWait() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { EndAct(); },
                     Qt::SingleShotConnection);
}

// Starts the act's wait where none is under way (a new wait of the engine
// is an act of its own where nothing else bounds one).
void BeginWait(bool newWait) {
  const int loopLevel = LoopLevel();
  const bool alone = act.scopes == 0 && loopLevel == 0;
  // A wait alone is over once another begins, or an act of a scope or a
  // loop does; an act whose event loop ended (it quit without waiting
  // again) is over.
  const bool over = act.alone ? newWait || !alone : loopLevel < act.loopLevel;
  if (act.waiting && over) EndAct();
  if (act.waiting) return;
  act.waiting = true;
  act.began = Clock::now();
  act.ranOut = false;
  act.loopLevel = loopLevel;
  act.alone = alone;
  if (loopLevel > 0) EndAtLoopsWait();
}

// One step of the act's wait, which may last `longest` from the act's
// first wait; false when it ran out.
bool Wait(bool newWait, int count, const std::function<QString()>& what, milliseconds longest) {
  if (longest <= milliseconds::zero() || vyProcessEnd::Asked()) return false;
  BeginWait(newWait);
  const Clock::time_point now = Clock::now();
  const Clock::time_point deadline = act.began + longest;
  if (act.ranOut || now >= deadline) {
    act.ranOut = true;
    Unsay();
    return false;
  }
  if (act.said) Report(vyioHeldWait::Phase::Lasts, {});
  else if (now - act.began >= kSaidAfter) {
    act.said = true;
    Report(vyioHeldWait::Phase::Begins, what());
  }
  const int last = static_cast<int>(std::size(kPausesMs)) - 1;
  const milliseconds pause(kPausesMs[std::clamp(count, 0, last)]);
  std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
  return !vyProcessEnd::Asked();
}

// The data-file layer's busy wait.
milliseconds BusyWait() { return milliseconds(vyioBusyTimeout()); }

// The files of a connection: the data files attached to it, and its
// anchor, kept apart.
struct ConnectionFiles {
  std::vector<QString> dataFiles;
  QString anchor;
};
ConnectionFiles FilesOf(sqlite3* db) {
  ConnectionFiles files;
  for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
    const char* file = sqlite3_db_filename(db, schema);
    if (!file || !*file) continue;
    const QString path = QString::fromUtf8(file);
    if (QFileInfo(path).fileName() == QLatin1String(vyioGroupConnection::kAnchorName)) files.anchor = path;
    else files.dataFiles.push_back(path);
  }
  return files;
}

QString Words(const QString& dataFile, const std::optional<vyioFileHolder>& holder) {
  if (dataFile.isEmpty()) return QStringLiteral("Waiting for a data file that another program is using");
  return QStringLiteral("Waiting for %1, which %2 is using")
      .arg(QFileInfo(dataFile).fileName(), holder ? holder->Words() : QStringLiteral("another program"));
}

// What a connection waits for: the data file of its that another process
// holds, else its anchor where another process keeps readers out of it (as
// a connection reads the anchor when it attaches its first file), else its
// one data file, else no file known.
QString WhatHeld(sqlite3* db) {
  const ConnectionFiles files = FilesOf(db);
  for (const QString& file : files.dataFiles)
    if (const auto holder = vyioHolderOf(file)) return Words(file, holder);
  if (!files.anchor.isEmpty())
    if (const auto holder = vyioReaderBarrierOf(files.anchor)) return Words(files.anchor, holder);
  return Words(files.dataFiles.size() == 1 ? files.dataFiles.front() : QString(), std::nullopt);
}

// The engine's busy handler: it may not use the connection it waits on.
int OnBusy(void* db, int count) {
  return Wait(count == 0, count, [db] { return WhatHeld(static_cast<sqlite3*>(db)); }, BusyWait()) ? 1 : 0;
}

// Each try of a loop counts as a look of the one wait.
constexpr int kLoopsTry = static_cast<int>(std::size(kPausesMs));

// A wait of the layers below for a lock file (the registry's, the event
// log's) is one of the act's, as a data file's.
bool LockFileStep(const QString& path, bool begins, milliseconds longest) {
  return Wait(begins, kLoopsTry, [&path] { return vyioHeldWait::WaitingFor(path); }, longest);
}

// Set as the library loads, and taken back as it unloads: the layers below
// must not call into it once it is gone.
struct LockFileStepperSet {
  LockFileStepperSet() { (void)vyLockFileWait::SetStepper(&LockFileStep); }
  ~LockFileStepperSet() { (void)vyLockFileWait::SetStepper(nullptr); }
  LockFileStepperSet(const LockFileStepperSet&) = delete;
  LockFileStepperSet& operator=(const LockFileStepperSet&) = delete;
};
const LockFileStepperSet kLockFileStepperSet;

}  // namespace heldwait

namespace vyioHeldWait {

Reporter SetReporter(Reporter reporter) {
  const std::lock_guard lock(heldwait::ReporterMutex());
  std::swap(heldwait::TheReporter(), reporter);
  return reporter;
}

void Install(sqlite3* db) {
  if (db) sqlite3_busy_handler(db, &heldwait::OnBusy, db);
}

bool Step(const QString& dataFile, bool begins) {
  return heldwait::Wait(begins, heldwait::kLoopsTry, [&dataFile] { return WaitingFor(dataFile); },
                        heldwait::BusyWait());
}

void StopAll() noexcept { vyProcessEnd::Ask(); }
bool Stopped() noexcept { return vyProcessEnd::Asked(); }

QString WaitingFor(const QString& dataFile) {
  return heldwait::Words(dataFile, dataFile.isEmpty() ? std::nullopt : vyioHolderOf(dataFile));
}

}  // namespace vyioHeldWait

vyioHeldWaitAct::vyioHeldWaitAct() { ++heldwait::act.scopes; }

vyioHeldWaitAct::~vyioHeldWaitAct() {
  if (--heldwait::act.scopes == 0 && heldwait::act.waiting && !heldwait::InEventLoop()) heldwait::EndAct();
}
