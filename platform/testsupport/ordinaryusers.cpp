#include "ordinaryusers.h"

#include "refusedwrites.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vytest {
namespace {

constexpr uid_t kFirstUser = 65534;   // nobody
constexpr uid_t kSecondUser = 65533;  // an id nobody logs in with
constexpr gid_t kUsersGroup = 65534;  // nogroup

bool IsSuperuser() { return ::geteuid() == 0; }

// How many expectations of the running test failed so far.
int FailuresOfTheTest() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int part = 0; part < result->total_part_count(); ++part)
    if (result->GetTestPartResult(part).failed()) ++failures;
  return failures;
}

}  // namespace

uid_t UserIdOf(OrdinaryUser user) {
  if (!IsSuperuser()) return ::geteuid();
  return user == OrdinaryUser::First ? kFirstUser : kSecondUser;
}

bool CanActAs(OrdinaryUser user) { return IsSuperuser() || user == OrdinaryUser::First; }

bool BecomeOrdinaryUser(OrdinaryUser user) {
  if (!IsSuperuser()) return user == OrdinaryUser::First;
  // The groups first: without the superuser's id they cannot be changed.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kUsersGroup, kUsersGroup, kUsersGroup) == 0 &&
         ::setresuid(UserIdOf(user), UserIdOf(user), UserIdOf(user)) == 0;
}

QString MakeSharedTestFolder(const QString& name) {
  // The test root is the test's own (0700): others may pass through it, and
  // see nothing of it but what they are given the name of.
  (void)::chmod(QFile::encodeName(TestRoot()).constData(), 0711);
  const QString folder = MakeTestFolder(name);
  (void)::chmod(QFile::encodeName(folder).constData(), 0777);
  return folder;
}

::testing::AssertionResult PassesAs(OrdinaryUser user, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return ::testing::AssertionFailure() << "no child process can be made";
  if (child == 0) {
    if (!BecomeOrdinaryUser(user)) ::_exit(kLimitsNotTaken);
    const int before = FailuresOfTheTest();
    work();
    std::fflush(stdout);  // what GoogleTest printed of the failures
    ::_exit(FailuresOfTheTest() > before ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return ::testing::AssertionFailure() << "the child as user " << UserIdOf(user) << " did not end by itself";
  if (WEXITSTATUS(status) == kLimitsNotTaken)
    return ::testing::AssertionFailure() << "the child could not become user " << UserIdOf(user);
  if (WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "the child as user " << UserIdOf(user) << " failed (above)";
  return ::testing::AssertionSuccess();
}

std::string NameOf(const CaseUser& user) {
  return user ? "as ordinary user " + std::to_string(UserIdOf(*user)) : "as the test's user";
}

::testing::AssertionResult PassesAs(const CaseUser& user, const std::function<void()>& work) {
  if (user) return PassesAs(*user, work);
  work();
  return ::testing::AssertionSuccess();
}

}  // namespace vytest
