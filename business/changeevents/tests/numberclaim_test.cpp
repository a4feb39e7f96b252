// The claim of a job's numbers when its holder dies: a process killed as it
// took the claim, or while it held it, never keeps the next user waiting.
#include "business/changeevents/ChangeEventNumberClaim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long kJob = 7;
// Long enough for a claim that is really held, short beside the save's wait.
constexpr int kShortWaitMs = 300;

TEST(NumberClaim, AClaimFileLeftByAProcessKilledAsItTookTheClaimBlocksNoOne) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // What a process killed between making the claim's file and filling it leaves.
  QFile left(CChangeEventNumberClaim::PathOf(folder.path(), kJob));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  CChangeEventNumberClaim claim(folder.path(), kJob);
  EXPECT_TRUE(claim.Take(kShortWaitMs));
}

// A holder in another process, killed with SIGKILL while it holds the claim.
TEST(NumberClaim, AKilledHoldersClaimEndsWithItsProcess) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    CChangeEventNumberClaim claim(folder.path(), kJob);
    const char taken = claim.Take(kShortWaitMs) ? 'y' : 'n';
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
    EXPECT_FALSE(waiting.Take(kShortWaitMs));  // held by a live process
  }
  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  CChangeEventNumberClaim next(folder.path(), kJob);
  EXPECT_TRUE(next.Take(kShortWaitMs));
  // Another job's claim is another lock.
  CChangeEventNumberClaim otherJob(folder.path(), kJob + 1);
  EXPECT_TRUE(otherJob.Take(kShortWaitMs));
}

}  // namespace
