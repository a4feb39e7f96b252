// A saving user killed at random moments: savers, each a process of its
// own, save whole change events (20 details, a contact, an add-on and its
// job-cost estimate each), and each saver is killed with SIGKILL at a random
// moment of its first save.  After every kill each event is in the files
// whole or not at all, and no lock of the killed process is left: a new
// writer locks every event it saved.
#include "savingfolder.h"
#include "peer/savepeerevent.h"
#include "savedevents.h"

#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/killcount.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <random>
#include <set>

namespace changeeventtest {
namespace {

// How many savers are killed in the full run.
constexpr int kFullKills = 200;
// How long one line of the savers' server may take.
constexpr int kLineWaitMs = 60000;

// The server of savers (peer/savepeer.cpp): it forks each saver, so that a
// kill costs no process start.
class SaverServer {
 public:
  // A test that stopped half-way leaves no saver running.
  ~SaverServer() {
    if (saver_ != 0) ::kill(saver_, SIGKILL);
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kLineWaitMs);
  }

  bool Start(const QString& folder) {
    process_.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("changeevent_savepeer")), {folder});
    QByteArray line;
    return process_.waitForStarted(kLineWaitMs) && ReadUntil("ready", line);
  }

  // Starts a saver; its process id, 0 when none started.
  pid_t StartSaver() {
    QByteArray line;
    if (process_.write("save\n") != 5 || !ReadUntil("saver ", line)) return 0;
    saver_ = static_cast<pid_t>(line.mid(6).trimmed().toLong());
    return saver_;
  }

  // Reads lines up to the first that starts with `prefix`, into `line`.
  // False when the output ends first or a saver failed; everything read
  // stays in Said().
  bool ReadUntil(const QByteArray& prefix, QByteArray& line) {
    for (;;) {
      while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(kLineWaitMs)) return false;
      }
      line = process_.readLine();
      said_ += line;
      if (line.startsWith("failed")) return false;
      if (line.startsWith(prefix)) return true;
    }
  }

  // Waits until the server has seen the saver end; true when a signal
  // ended it.
  bool Ended(pid_t saver) {
    QByteArray line;
    if (!ReadUntil("ended " + QByteArray::number(saver) + ' ', line)) return false;
    saver_ = 0;
    return line.trimmed().split(' ').value(2) != "0";
  }

  // Ends the server; true when it ended well.
  bool Finish() {
    process_.closeWriteChannel();
    QByteArray line;
    return ReadUntil("ok", line) && process_.waitForFinished(kLineWaitMs) && process_.exitCode() == 0;
  }

  // What the server and its savers printed, with what went to stderr.
  std::string Said() {
    said_ += process_.readAllStandardError();
    return said_.toStdString();
  }

 private:
  QProcess process_;
  QByteArray said_;
  pid_t saver_ = 0;
};

class CrashSafety : public SavingFolder {
 protected:
  // Every event in the files is whole, or absent with nothing of it left.
  static void ExpectWholeOrAbsent(const std::map<long, SavedEvent>& events) {
    for (const auto& [id, event] : events) {
      SCOPED_TRACE(testing::Message() << "change event " << id);
      if (!event.row) {
        EXPECT_EQ(0, event.details);
        EXPECT_EQ(0, event.contacts);
        EXPECT_FALSE(event.totalPrice.has_value());
        EXPECT_EQ(0, event.transactions);
        continue;
      }
      EXPECT_EQ(savepeer::kDetails, event.details);
      EXPECT_EQ(1, event.contacts);
      EXPECT_EQ(savepeer::kPrice, event.totalPrice.value_or(-1.0));
      EXPECT_EQ(savepeer::kCost, event.totalEstimate.value_or(-1.0));
      // The transactions sent for the event add up to its saved estimate.
      EXPECT_EQ(1, event.transactions);
      EXPECT_EQ(event.totalEstimate.value_or(-1.0), event.transactionAmount);
    }
  }

  // A new writer takes the event's row and its children's rows.
  void ExpectWritable(long id) {
    CComPtr<IChangeEvent> event = NewChangeEvent();
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event.p)->Load(ObjectId(id))) << ErrorText();
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    ASSERT_EQ(S_OK, event->EnableObjectForWrites(VARIANT_TRUE, &status)) << ErrorText();
    EXPECT_EQ(qzcorosNOT_READONLY, status) << "change event " << id;
  }

  // The files after a kill: every event whole or absent, and every event
  // saved since the last look writable.
  void ExpectConsistentFiles() {
    const std::map<long, SavedEvent> events = ReadSavedEvents(Folder());
    ExpectWholeOrAbsent(events);
    for (const auto& [id, event] : events) {
      if (event.row && checked_.insert(id).second) ExpectWritable(id);
    }
  }

 private:
  std::set<long> checked_;
};

TEST_F(CrashSafety, AKilledSaverLeavesEveryEventWholeOrAbsentAndHoldsNoLock) {
  SaverServer server;
  ASSERT_TRUE(server.Start(Folder())) << server.Said();
  // One saver first, left to finish its first save: how long the first
  // save of a saver takes here.
  QByteArray line;
  pid_t saver = server.StartSaver();
  ASSERT_NE(0, saver) << server.Said();
  ASSERT_TRUE(server.ReadUntil("saving ", line)) << server.Said();
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(server.ReadUntil("saved ", line)) << server.Said();
  const int saveMs = std::max<int>(1, static_cast<int>(timer.elapsed()));
  ASSERT_EQ(0, ::kill(saver, SIGKILL));
  ASSERT_TRUE(server.Ended(saver)) << server.Said();
  ExpectConsistentFiles();

  std::random_device seeds;
  const unsigned seed = seeds();
  std::mt19937 random(seed);
  const int kills = vytest::KillCount(kFullKills);
  SCOPED_TRACE(testing::Message() << "seed " << seed << ", a save takes " << saveMs << " ms, " << kills << " kills");
  // A saver says when its first save begins: a kill within one save's time
  // of that lands anywhere in the save (or just after it).
  std::uniform_int_distribution<int> moment(0, saveMs);
  for (int kill = 0; kill < kills; ++kill) {
    saver = server.StartSaver();
    ASSERT_NE(0, saver) << "kill " << kill << ": " << server.Said();
    ASSERT_TRUE(server.ReadUntil("saving ", line)) << "kill " << kill << ": " << server.Said();
    QThread::msleep(moment(random));
    ASSERT_EQ(0, ::kill(saver, SIGKILL));
    // The server has reaped the saver: its files are closed and its locks gone.
    ASSERT_TRUE(server.Ended(saver)) << "kill " << kill << ": " << server.Said();
    ExpectConsistentFiles();
    if (HasFailure()) FAIL() << "after kill " << kill;
  }
  EXPECT_TRUE(server.Finish()) << server.Said();
}

}  // namespace
}  // namespace changeeventtest
