// The locks of a commitment change order while it is edited: its row, held
// by a data source of its own, and its commitment in job costing, held by
// the job-cost transaction manager, so that a second process hears "in use".
#include "commitmentcofixture.h"

#include "com/bstr.h"
#include "suite/Costledge.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>

namespace commitmentcotest {
namespace {

using changeeventtest::Text;

// Adds a job-cost manager and a peer process to the order fixture, since a lock has to be seen
// from another process to show that it is held.
class Locks : public CommitmentCOFixture {
 protected:
  // Every call asks the factory for a manager, and a test keeps the pointer when it needs the same
  // one again.
  CComPtr<Costledge::IJCTransactionManager> Manager() {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<Costledge::IJCTransactionManager> manager;
    EXPECT_EQ(S_OK, factory->CreateObject(Costledge::CLSID_JCTransactionManager, IIDOf<Costledge::IJCTransactionManager>,
                                          reinterpret_cast<void**>(&manager)));
    return manager;
  }
  // Starts the lock peer on SC-1 ("ask" or "hold") and answers what it printed.
  QByteArray StartPeer(QProcess& peer, const char* mode) {
    const QString program = QDir(vytest::ComponentFolder()).filePath(QStringLiteral("commitmentco_lockpeer"));
    peer.start(program, {Folder(), QStringLiteral("SC-1"), QString::fromLatin1(mode)});
    // The limits, 10 seconds to start and 30 to answer, keep a stuck peer from hanging the test
    // run.
    EXPECT_TRUE(peer.waitForStarted(10000));
    EXPECT_TRUE(peer.waitForReadyRead(30000)) << peer.readAllStandardError().toStdString();
    // Reads one line and leaves the peer running, which the "hold" mode needs to keep its lock.
    return peer.readLine().trimmed();
  }
  QByteArray AskPeer() {
    QProcess peer;
    const QByteArray answer = StartPeer(peer, "ask");
    // Waits for the peer to end, so a lock it got for itself is gone before the test goes on.
    EXPECT_TRUE(peer.waitForFinished(30000));
    return answer;
  }
};

TEST_F(Locks, ASecondProcessHearsTheCommitmentIsInUseWhileTheOrderIsEdited) {
  {
    // Order and manager live in this inner block, so both are released before the peer asks the
    // second time.
    CComPtr<ICommitmentCO> order = NewOrder();
    ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
    CComPtr<Costledge::IJCTransactionManager> manager = Manager();
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    // NewOrder has already made the order writable, but without a commitment or manager. This
    // second call passes both and so takes the lock on SC-1.
    ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_TRUE, manager, &status)) << ErrorText();
    EXPECT_EQ(qzcorosNOT_READONLY, status);
    bool locked = false;
    (void)Value(order, "Commitment", &locked);
    EXPECT_TRUE(locked);  // a new order's commitment cannot change once it is held
    EXPECT_EQ(QByteArray("in use"), AskPeer());
  }
  EXPECT_EQ(QByteArray("locked"), AskPeer());  // the manager let it go with the order
}

TEST_F(Locks, ACommitmentHeldByAnotherProcessLeavesTheOrderReadOnly) {
  QProcess holder;
  // The peer must report its lock before the order asks for one, or the two would race.
  ASSERT_EQ(QByteArray("locked"), StartPeer(holder, "hold"));
  CComPtr<ICommitmentCO> order = NewOrder();
  ASSERT_EQ(S_OK, order->put_Commitment(Text("SC-1"))) << ErrorText();
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosNOT_READONLY;
  // A commitment in use is not an error: the call succeeds and the reason comes back in status.
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_TRUE, Manager(), &status)) << ErrorText();
  EXPECT_EQ(qzcorosREADONLY_RECORD_IN_USE, status);
  EXPECT_EQ(E_FAIL, order->put_Description(Text("Extra framing")));
  // Closing its input tells the holder to end. Waiting for the exit makes sure the lock is gone
  // before the second try.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  // Set to another value again so that the writable answer must come from the next call.
  status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_TRUE, Manager(), &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
}

TEST_F(Locks, AnOrderWithoutCommitmentLetsTheManagersLockGo) {
  CComPtr<Costledge::IJCTransactionManager> manager = Manager();
  long inUse = 1;
  ASSERT_EQ(S_OK, manager->LockCommitment(Text("SC-1"), &inUse));
  // 0 means the lock was obtained; inUse starts at 1 so that the call has to write it.
  ASSERT_EQ(0, inUse);
  CComPtr<ICommitmentCO> order = NewOrder();
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  // The order has no commitment, so the request makes the manager give up SC-1. The manager is
  // still alive when the peer asks, so the lock was not freed by its release.
  ASSERT_EQ(S_OK, order->EnableObjectForWrites(VARIANT_TRUE, manager, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_EQ(QByteArray("locked"), AskPeer());
}

TEST_F(Locks, ARepeatedRequestWhileTheRowIsHeldAnswersWritable) {
  const long id = SavedOrder("1");
  CComPtr<ICommitmentCO> first = LoadedOrder(id);
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, first->EnableObjectForWrites(VARIANT_TRUE, nullptr, &status)) << ErrorText();
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  // Without this reset the second check would pass on the answer of the first call.
  status = qzcorosREADONLY_OTHER;
  ASSERT_EQ(S_OK, first->EnableObjectForWrites(VARIANT_TRUE, nullptr, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_EQ(S_OK, first->put_Description(Text("Mine"))) << ErrorText();
}

TEST_F(Locks, WritableWithoutALockTakesNoRow) {
  const long id = SavedOrder("1");
  CComPtr<ICommitmentCO> first = LoadedOrder(id);
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  // VARIANT_FALSE makes the order writable without holding its row, which leaves the row free for
  // the second order below.
  ASSERT_EQ(S_OK, first->EnableObjectForWrites(VARIANT_FALSE, nullptr, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  EXPECT_EQ(S_OK, first->put_Description(Text("Mine"))) << ErrorText();
  CComPtr<ICommitmentCO> second = LoadedOrder(id);
  // The first order is still alive and writable here; had it held the row, this request would not
  // be answered as writable.
  ASSERT_EQ(S_OK, second->EnableObjectForWrites(VARIANT_TRUE, nullptr, &status));
  EXPECT_EQ(qzcorosNOT_READONLY, status);
  // The answer is given through status, so a null pointer for it is refused, even on an order that
  // is already writable.
  EXPECT_EQ(E_POINTER, first->EnableObjectForWrites(VARIANT_TRUE, nullptr, nullptr));
}

}  // namespace
}  // namespace commitmentcotest
