// A saving user killed at random moments: a second process saves whole
// change events (20 details, a contact, an add-on and its job-cost
// estimate each) until it is killed with SIGKILL.  After every kill each
// event is in the files whole or not at all, and no lock of the killed
// process is left: a new writer locks every event it saved.
#include "savingfolder.h"
#include "peer/savepeerevent.h"
#include "savedevents.h"

#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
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

constexpr int kKills = 200;

class CrashSafety : public SavingFolder {
 protected:
  // Starts the saving peer; true once it is connected.
  bool StartSaver(QProcess& peer, int count) {
    peer.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("changeevent_savepeer")),
               {Folder(), QString::number(count)});
    if (!peer.waitForStarted(10000)) return false;
    while (!peer.canReadLine()) {
      if (!peer.waitForReadyRead(30000)) return false;
    }
    return peer.readLine().trimmed() == "ready";
  }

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
};

TEST_F(CrashSafety, DISABLED_AKilledSaverLeavesEveryEventWholeOrAbsentAndHoldsNoLock) {
  // One whole run first: how long a save takes here.
  QElapsedTimer timer;
  QProcess first;
  ASSERT_TRUE(StartSaver(first, 2)) << first.readAllStandardError().toStdString();
  timer.start();
  ASSERT_TRUE(first.waitForFinished(120000));
  const QByteArray output = first.readAllStandardOutput();
  ASSERT_TRUE(output.endsWith("ok\n")) << output.toStdString() << first.readAllStandardError().toStdString();
  const int saveMs = std::max<int>(1, static_cast<int>(timer.elapsed() / 2));

  std::random_device seeds;
  const unsigned seed = seeds();
  std::mt19937 random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // The peer saves from the moment it is ready, so a kill within one save's
  // time of it lands anywhere in the first save (or between two), and the
  // run stays short enough for every build.
  std::uniform_int_distribution<int> moment(0, saveMs);
  std::set<long> checked;
  for (int kill = 0; kill < kKills; ++kill) {
    QProcess peer;
    ASSERT_TRUE(StartSaver(peer, 0)) << "kill " << kill << ": " << peer.readAllStandardError().toStdString();
    QThread::msleep(moment(random));
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(peer.processId()), SIGKILL));
    ASSERT_TRUE(peer.waitForFinished(30000));
    const QByteArray said = peer.readAllStandardOutput();
    ASSERT_FALSE(said.contains("failed")) << said.toStdString() << peer.readAllStandardError().toStdString();

    const std::map<long, SavedEvent> events = ReadSavedEvents(Folder());
    ExpectWholeOrAbsent(events);
    for (const auto& [id, event] : events) {
      if (event.row && checked.insert(id).second) ExpectWritable(id);
    }
    if (HasFailure()) FAIL() << "after kill " << kill;
  }
}

}  // namespace
}  // namespace changeeventtest
