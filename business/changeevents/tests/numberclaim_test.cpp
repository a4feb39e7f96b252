// The claim of a job's numbers when its holder dies: a process killed as it
// took the claim, or while it held it, never keeps the next user waiting;
// and while another user holds claims, the claims of one act wait for them
// once in all.
#include "business/changeevents/ChangeEventNumberClaim.h"

#include "testsupport/busywait.h"
#include "vycommon/heldwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long kJob = 7;
// Long enough for a claim that is really held, short beside a person's wait.
constexpr int kShortWaitMs = 300;

TEST(NumberClaim, AClaimFileLeftByAProcessKilledAsItTookTheClaimBlocksNoOne) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // What a process killed between making the claim's file and filling it leaves.
  QFile left(CChangeEventNumberClaim::PathOf(folder.path(), kJob));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  CChangeEventNumberClaim claim(folder.path(), kJob);
  EXPECT_TRUE(claim.Take());
}

// A holder in another process, killed with SIGKILL while it holds the claim.
TEST(NumberClaim, AKilledHoldersClaimEndsWithItsProcess) {
  const vytest::BusyWaitOf wait(kShortWaitMs);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    CChangeEventNumberClaim claim(folder.path(), kJob);
    const char taken = claim.Take() ? 'y' : 'n';
    (void)::write(ready[1], &taken, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(taken, 'y');
  {
    CChangeEventNumberClaim waiting(folder.path(), kJob);
    EXPECT_FALSE(waiting.Take());  // held by a live process
  }
  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  CChangeEventNumberClaim next(folder.path(), kJob);
  EXPECT_TRUE(next.Take());
  // Another job's claim is another lock.
  CChangeEventNumberClaim otherJob(folder.path(), kJob + 1);
  EXPECT_TRUE(otherJob.Take());
}

// Another user holds the claims of two jobs past the wait: one act that
// takes both waits for them within its one wait in all.
TEST(NumberClaim, TheClaimsOfAnActWaitForAnotherUserOnceInAll) {
  constexpr int kWaitMs = 1000;
  const vytest::BusyWaitOf wait(kWaitMs);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const long jobs[] = {kJob, kJob + 1};
  // Another open of a claim's lock file is another user.
  std::vector<std::unique_ptr<vyioLockFile>> others;
  for (const long job : jobs) {
    others.push_back(std::make_unique<vyioLockFile>(CChangeEventNumberClaim::PathOf(folder.path(), job).chopped(4)));
    ASSERT_EQ(others.back()->Acquire(0), vyioLockFile::Result::Taken);
  }
  QElapsedTimer clock;
  clock.start();
  {
    const vyioHeldWaitAct act;
    for (const long job : jobs) {
      CChangeEventNumberClaim claim(folder.path(), job);
      EXPECT_FALSE(claim.Take()) << job;
    }
  }
  const qint64 took = clock.elapsed();
  EXPECT_GE(took, kWaitMs) << "the claims did not wait";
  EXPECT_LT(took, 2 * kWaitMs) << "each claim waited anew";
  others.clear();
  CChangeEventNumberClaim free(folder.path(), kJob);
  EXPECT_TRUE(free.Take());
}

}  // namespace
