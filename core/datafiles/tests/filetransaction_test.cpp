// The transaction guard: start, commit, roll back, roll back on the way out,
// and a start that finds the group busy.

#include "core/datafiles/qzfiletransaction.h"
#include "core/records/jobrecords.h"
#include "qzfilespecs.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

namespace {

constexpr short kGroup = 7;

class FileTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("transactions-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_EQ(file_.OpenOrCreatePrenamed(QZM.Code()), vyioStatus::Success);
  }

  // Writes through file_, which belongs to kGroup, so the job falls under whatever transaction the
  // group has open.
  vyioStatus::Status AddJob(long id) {
    Job jobs(file_, 0);
    jobs.Initialize();
    jobs.Data().JID = id;
    return jobs.Insert(nullptr);
  }
  // Reads through the same file, so it also sees a job whose transaction is still open. Any status
  // other than Success counts as missing.
  bool JobExists(long id) {
    Job jobs(file_, 0);
    jobs.Data().JID = id;
    return jobs.FetchEQ(false) == vyioStatus::Success;
  }

  // Opened in the group that the guards use; in another group the writes would lie outside their
  // transactions.
  vyioDataFile file_{0, 0, 0, kGroup};
};

TEST_F(FileTransactionTest, CommitKeepsAndRollbackUndoesTheWrites) {
  {
    qzFileTransaction guard(kGroup);
    EXPECT_EQ(guard.Start(), vyioStatus::Success);
    EXPECT_EQ(guard.GetState(), qzFileTransaction::Started);
    EXPECT_EQ(guard.Start(), vyioStatus::Success) << "a second start does nothing";
    ASSERT_EQ(AddJob(1), vyioStatus::Success);
    EXPECT_EQ(guard.Commit(), vyioStatus::Success);
    EXPECT_EQ(guard.GetState(), qzFileTransaction::Idle);
    // After the commit the state is Idle, so this answers 0 without a call, and so does the
    // destructor at the end of the block.
    EXPECT_EQ(guard.Rollback(), vyioStatus::Success) << "nothing to roll back after the commit";
  }
  EXPECT_TRUE(JobExists(1));

  qzFileTransaction guard(kGroup);
  ASSERT_EQ(guard.Start(), vyioStatus::Success);
  ASSERT_EQ(AddJob(2), vyioStatus::Success);
  EXPECT_EQ(guard.Rollback(), vyioStatus::Success);
  EXPECT_FALSE(JobExists(2));
  // Job 1 was committed by the earlier guard, so undoing the second transaction must not touch it.
  EXPECT_TRUE(JobExists(1));
}

TEST_F(FileTransactionTest, AGuardThatGoesAwayStartedRollsBack) {
  try {
    qzFileTransaction guard(kGroup);
    ASSERT_EQ(guard.Start(), vyioStatus::Success);
    ASSERT_EQ(AddJob(3), vyioStatus::Success);
    // Unwinding destroys the guard before the handler is entered, so the rollback is done by the
    // time the job is looked up.
    throw std::runtime_error("failure between start and commit");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(JobExists(3));
  // A start that succeeds proves that the destructor ended the transaction; had it stayed open,
  // this guard would be Waiting.
  qzFileTransaction next(kGroup);
  EXPECT_EQ(next.Start(), vyioStatus::Success) << "the group is free again";
}

TEST_F(FileTransactionTest, AStartOnABusyGroupWaitsTakesNoPartAndMayBeTriedAgain) {
  qzFileTransaction outer(kGroup);
  qzFileTransaction waiting(kGroup);
  ASSERT_EQ(outer.Start(), vyioStatus::Success);
  EXPECT_EQ(waiting.Start(), vyioStatus::TransactionActive);
  EXPECT_EQ(waiting.GetState(), qzFileTransaction::Waiting);
  ASSERT_EQ(AddJob(4), vyioStatus::Success);
  // These two answer 0 from the state check alone. If they reached the group they would end the
  // outer guard's transaction, and job 4 would not be left for outer to undo.
  EXPECT_EQ(waiting.Commit(), vyioStatus::Success);
  EXPECT_EQ(waiting.Rollback(), vyioStatus::Success);
  EXPECT_TRUE(JobExists(4)) << "the waiting guard left the outer transaction alone";
  EXPECT_EQ(outer.Rollback(), vyioStatus::Success);
  EXPECT_FALSE(JobExists(4));

  // The group is free after the outer rollback, so the same guard can now start. At the end it is
  // destroyed first and rolls back; outer is Idle by then and does nothing.
  EXPECT_EQ(waiting.Start(), vyioStatus::Success);
  EXPECT_EQ(waiting.GetState(), qzFileTransaction::Started);
}

TEST_F(FileTransactionTest, CommitAndRollbackOfAnIdleGuardAnswerZero) {
  qzFileTransaction guard(kGroup);
  // The success here means there was nothing to do, not that something was committed.
  EXPECT_EQ(guard.Commit(), vyioStatus::Success);
  EXPECT_EQ(guard.Rollback(), vyioStatus::Success);
  EXPECT_EQ(guard.GetState(), qzFileTransaction::Idle);
  EXPECT_EQ(guard.Group(), kGroup);
}

}  // namespace
