// One act waits for a data file that another program holds at most one
// busy wait in all, however many reads, writes and tries it makes: the
// first call that meets the hold waits the whole wait, and every later
// call of the act answers at once; the next act waits again.  A lock file
// of the registry or the event log is waited for as one of the act's
// waits.  And whose program holds a file is told where the system can
// tell, never made up.

#include "saidwaits.h"
#include "testfiles.h"
#include "testsupport/busywait.h"
#include "testsupport/eventwait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "vycommon/datafile.h"
#include "vycommon/filemodes.h"
#include "vycommon/fileholder.h"
#include "vycommon/heldwait.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace heldwaittest {

using std::chrono::milliseconds;

// Shorter than a person's program waits, long beside a call that answers
// at once on any machine.
constexpr int kWaitMs = 2000;

// A call of the act: what it answered (0 for a read that went through,
// else the status, or -1 for a read that failed as the file's failure).
using Call = std::function<int(const vyioDataFile& file)>;

int Read(const vyioDataFile& file) {
  try {
    vyioCursor cursor(file, kPeople, 0);
    Person person;
    person.Bind(cursor);
    return cursor.FetchFirst();
  } catch (const x_abort_exception&) {
    return -1;
  }
}

int Write(const vyioDataFile& file) {
  static long next = 100;
  return AddPeople(file, {{++next, "Dee", "Turku", 41}});
}

struct Timed {
  int answer;
  milliseconds took;
};

Timed TimeOf(const Call& call, const vyioDataFile& file) {
  QElapsedTimer clock;
  clock.start();
  const int answer = call(file);
  return {answer, milliseconds(clock.elapsed())};
}

struct HeldCase {
  vytest::Hold kind;
  Call call;
  int heldAnswer;
};

const HeldCase kHeldCases[] = {
    {vytest::Hold::Exclusive, &Read, -1},
    {vytest::Hold::Immediate, &Write, vyioStatus::TransactionActive},
    // A reader keeps a write from committing.
    {vytest::Hold::Read, &Write, vyioStatus::TransactionActive},
};

class HeldWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddFivePeople(file_), vyioStatus::Success);
  }

  // Three calls of one act against the hold: the first waits the whole
  // wait, the others answer at once.
  void ExpectOneWait(const HeldCase& each, const std::function<void(const std::function<void()>&)>& asAnAct) {
    std::vector<Timed> calls;
    asAnAct([&] {
      for (int i = 0; i < 3; ++i) calls.push_back(TimeOf(each.call, file_));
    });
    ASSERT_EQ(calls.size(), 3u);
    for (const Timed& call : calls) EXPECT_EQ(call.answer, each.heldAnswer);
    EXPECT_GE(calls[0].took, milliseconds(kWaitMs)) << "the first call did not wait";
    EXPECT_LT(calls[1].took + calls[2].took, milliseconds(kWaitMs)) << "a later call of the act waited again";
  }

  DataFolder folder_;
  vyioDataFile file_;
  const vytest::BusyWaitOf wait_{kWaitMs};
};

// Where no event loop runs, an act is what vyioHeldWaitAct takes in (the
// key factory's tries).
TEST_F(HeldWait, TheCallsOfAnActWaitOnceForAFileHeldInAnyWay) {
  for (const HeldCase& each : kHeldCases) {
    SCOPED_TRACE(vytest::HoldWords(each.kind));
    const vytest::OtherProgramsHold held(folder_.FilePath(), each.kind);
    ASSERT_TRUE(held.Holds());
    ExpectOneWait(each, [](const std::function<void()>& calls) {
      const vyioHeldWaitAct act;
      calls();
    });
  }
  EXPECT_EQ(Read(file_), vyioStatus::Success);
  EXPECT_EQ(Write(file_), vyioStatus::Success);
}

// In a thread whose event loop runs, the act is what one turn of the loop
// runs: the next turn, after the loop went back to waiting, waits anew.
TEST_F(HeldWait, AnActOfAnEventLoopEndsAsTheLoopWaitsAgain) {
  const HeldCase& each = kHeldCases[0];
  const vytest::OtherProgramsHold held(folder_.FilePath(), each.kind);
  ASSERT_TRUE(held.Holds());
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    ExpectOneWait(each, [](const std::function<void()>& calls) {
      QEventLoop loop;
      QTimer::singleShot(0, &loop, [&] {
        calls();
        loop.quit();
      });
      loop.exec();
    });
  }
}

// A call outside any act waits the engine's one wait on its own, and leaves
// nothing of it behind: the next act, of a scope or of an event loop,
// waits anew.
TEST_F(HeldWait, ACallOutsideAnyActLeavesTheNextActItsWholeWait) {
  const HeldCase& each = kHeldCases[0];
  const vytest::OtherProgramsHold held(folder_.FilePath(), each.kind);
  ASSERT_TRUE(held.Holds());
  const std::function<void(const std::function<void()>&)> acts[] = {
      [](const std::function<void()>& calls) {
        const vyioHeldWaitAct act;
        calls();
      },
      [](const std::function<void()>& calls) { vytest::RunAsAnActOfTheEventLoop(calls); }};
  for (const auto& asAnAct : acts) {
    EXPECT_GE(TimeOf(each.call, file_).took, milliseconds(kWaitMs));
    ExpectOneWait(each, asAnAct);
  }
}

// A wait that another program's hold outlasts ends with the act: the same
// calls go through at once when the hold ends within it, here as the wait
// is said.
TEST_F(HeldWait, AWaitEndsAsSoonAsTheHoldDoes) {
  auto held = std::make_unique<vytest::OtherProgramsHold>(folder_.FilePath(), vytest::Hold::Exclusive);
  ASSERT_TRUE(held->Holds());
  std::promise<void> said;
  std::atomic<bool> told{false};
  const auto tell = [&] {
    if (!told.exchange(true)) said.set_value();
  };
  const vyioHeldWait::Reporter before = vyioHeldWait::SetReporter([&tell](vyioHeldWait::Phase phase, const QString&) {
    if (phase == vyioHeldWait::Phase::Begins) tell();
  });
  std::thread letGo([&held, whenSaid = said.get_future()] {
    whenSaid.wait();
    held.reset();
  });
  const vyioHeldWaitAct act;
  const Timed read = TimeOf(&Read, file_);
  (void)vyioHeldWait::SetReporter(before);
  tell();  // a read that never waited lets the thread end all the same
  letGo.join();
  EXPECT_EQ(read.answer, vyioStatus::Success);
  EXPECT_LT(read.took, milliseconds(kWaitMs));
}

// A write of the layers below under a lock file (QLockFile).
struct LockedWrite {
  const char* name;
  QString lockFile;
  bool (*write)();
};

bool ChangeTheRegistry() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Held"), &key) != ERROR_SUCCESS) return false;
  static int next = 0;
  const LONG status = RegSetValueEx(key, QStringLiteral("Value"), DWORD(++next));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool LogAnEntry() {
  HANDLE source = RegisterEventSource(QStringLiteral("Held"));
  const BOOL written = ReportEvent(source, EVENTLOG_INFORMATION_TYPE, 0, 1, {QStringLiteral("an entry")});
  (void)DeregisterEventSource(source);
  return written == TRUE;
}

// Each is written once before its lock file is held (the registry's key is
// made then).
std::vector<LockedWrite> LockedWrites() {
  return {{"a registry change", QDir(RegistryRootFolder()).filePath(QStringLiteral("HKCU.json.lock")),
           &ChangeTheRegistry},
          {"an event-log entry", EventLogPath() + QStringLiteral(".lock"), &LogAnEntry}};
}

// Another program that holds the lock file keeps the write waiting, said
// as a held data file's wait is, until it lets go.
TEST(HeldLockFile, AWriteUnderALockFileAnotherProgramHoldsWaitsSayingSoUntilItLetsGo) {
  for (const LockedWrite& each : LockedWrites()) {
    SCOPED_TRACE(each.name);
    ASSERT_TRUE(each.write());
    auto held = std::make_unique<vytest::OtherProcessHoldsLockFile>(each.lockFile);
    ASSERT_TRUE(held->Holds());
    const QString words = QStringLiteral("Waiting for %1, which %2 is using")
                              .arg(QFileInfo(each.lockFile).fileName(), held->Words());
    const vytestwaits::SaidWaits said([&held] { held.reset(); });
    {
      const vyioHeldWaitAct act;
      EXPECT_TRUE(each.write());
    }
    EXPECT_EQ(said.Said(), QStringList{words});
  }
}

// A write under a lock file meets an act whose wait ran out (for a data
// file another program holds): it is refused at once, not waited for again.
TEST_F(HeldWait, AnActWhoseWaitRanOutWaitsForNoLockFile) {
  const vytest::OtherProgramsHold heldFile(folder_.FilePath(), vytest::Hold::Exclusive);
  ASSERT_TRUE(heldFile.Holds());
  for (const LockedWrite& each : LockedWrites()) {
    SCOPED_TRACE(each.name);
    ASSERT_TRUE(each.write());
    const vytest::OtherProcessHoldsLockFile heldLock(each.lockFile);
    ASSERT_TRUE(heldLock.Holds());
    const vyioHeldWaitAct act;
    EXPECT_GE(TimeOf(&Read, file_).took, milliseconds(kWaitMs));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(each.write());
    EXPECT_LT(clock.elapsed(), kWaitMs) << "the act waited again";
  }
}

// Asked to end as the wait is said (as a SIGTERM asks the host), the
// write waits no more.  An act has folders of its own: the holder holds
// the lock of its file.
VYTEST_ACT(WritesUnderAHeldLockFileTillAskedToEnd) {
  for (const LockedWrite& each : LockedWrites()) {
    if (QLatin1String(each.name) != vytest::ActValue("write")) continue;
    ASSERT_TRUE(each.write());
    const vytest::OtherProcessHoldsLockFile held(each.lockFile);
    ASSERT_TRUE(held.Holds());
    QElapsedTimer clock;
    const vytestwaits::SaidWaits said([&clock] {
      clock.start();
      vyioHeldWait::StopAll();
    });
    const vyioHeldWaitAct act;
    EXPECT_FALSE(each.write());
    ASSERT_EQ(said.Said().size(), 1) << "the wait was not said";
    EXPECT_LT(clock.elapsed(), kWaitMs) << "the wait went on once the program was asked to end";
  }
}

TEST(HeldLockFile, AWriteUnderALockFileAnotherProgramHoldsWaitsNoMoreOnceTheProgramIsAskedToEnd) {
  for (const LockedWrite& each : LockedWrites()) {
    SCOPED_TRACE(each.name);
    EXPECT_TRUE(vytest::PassesAs(std::nullopt, "WritesUnderAHeldLockFileTillAskedToEnd",
                                 {{"write", QString::fromLatin1(each.name)}}));
  }
}

TEST(FileHolder, TellsWhoseProgramHoldsAFileOnlyWhenTheSystemCan) {
  DataFolder folder;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  EXPECT_FALSE(vyioHolderOf(folder.FilePath())) << "no one holds it";
  {
    // The engine keeps this process's holds to itself.
    const vytest::OtherProgramsHold held(folder.FilePath(), vytest::Hold::Exclusive);
    ASSERT_TRUE(held.Holds());
    EXPECT_FALSE(vyioHolderOf(folder.FilePath())) << "a hold of this process's own";
  }
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    const vytest::OtherProcessHolds held(folder.FilePath(), kind);
    ASSERT_TRUE(held.Holds());
    const auto holder = vyioHolderOf(folder.FilePath());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, held.Pid());
    EXPECT_EQ(holder->program, QStringLiteral("vy_fileholder"));
    EXPECT_EQ(holder->user, vyioModes::RunningUserName());
    EXPECT_EQ(holder->writes, kind != vytest::Hold::Read);
    // Only a hold that bars readers too keeps a read of the file waiting.
    EXPECT_EQ(vyioReaderBarrierOf(folder.FilePath()).has_value(), kind == vytest::Hold::Exclusive);
    EXPECT_EQ(vyioHeldWait::WaitingFor(folder.FilePath()),
              QStringLiteral("Waiting for %1, which vy_fileholder of %2 (process %3) is using")
                  .arg(QFileInfo(folder.FilePath()).fileName(), vyioModes::RunningUserName())
                  .arg(held.Pid()));
  }
}

// Every connection reads its group's anchor (groups.vyio) as it attaches
// its first data file: another process whose hold keeps readers out of the
// anchor keeps every data file of the folder waiting, and the anchor, not
// the data file, is the file named with its holder, in the wait's words and
// in why a call was refused.  A read left open or a BEGIN IMMEDIATE on the
// anchor keeps no one waiting: the data file is the one named.
TEST(FileHolder, TheGroupsAnchorHeldAgainstReadersIsTheFileNamedWithItsHolder) {
  DataFolder folder;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddFivePeople(file), vyioStatus::Success);
  const QString anchor = QDir(folder.Path()).filePath(QStringLiteral("groups.vyio"));
  ASSERT_TRUE(QFileInfo(anchor).isFile());
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    const vytest::OtherProcessHolds held(anchor, kind);
    ASSERT_TRUE(held.Holds());
    const bool barred = kind == vytest::Hold::Exclusive;
    EXPECT_EQ(vyioHeldFile(folder.FilePath()), barred ? anchor : folder.FilePath());
    if (!barred) continue;
    EXPECT_EQ(vyioWhyBusy(folder.FilePath()),
              QStringLiteral("the data file \"%1\" is busy: %2; try again once it is done")
                  .arg(anchor, held.HoldsIt()));
    // A reader of a group of its own attaches the file anew, and waits for
    // the anchor: the line that says the wait names it.
    QStringList said;
    const vyioHeldWait::Reporter was =
        vyioHeldWait::SetReporter([&said](vyioHeldWait::Phase phase, const QString& what) {
          if (phase == vyioHeldWait::Phase::Begins) said << what;
        });
    {
      const vytest::BusyWaitOf wait(kWaitMs);
      const vyioHeldWaitAct act;
      (void)NameOf(1, 4242);
    }
    (void)vyioHeldWait::SetReporter(was);
    EXPECT_EQ(said, QStringList{QStringLiteral("Waiting for groups.vyio, which %1 is using").arg(held.Words())});
  }
  EXPECT_EQ(NameOf(1, 4242), QStringLiteral("Ann"));
}

}  // namespace heldwaittest
