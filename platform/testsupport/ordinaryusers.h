// Ordinary users for the tests of what the users of a shared folder can do
// to each other's files.  File modes bind an ordinary user, not the
// superuser (who runs the tests in CI): a test acts as one in a process of
// its own that takes that user's id (and no group of the test's) before it
// runs anything.
//
// As the superuser, the first ordinary user is "nobody" (65534) and the
// second another id nobody logs in with (65533), both in the group
// "nogroup"; as an ordinary user, the first is the test's own user and there
// is no second (CanActAs says so, and the case is skipped).
//
// What such a process does is an act: a named piece of test code
// (VYTEST_ACT) that a fresh run of the test program carries out, started
// by exec (a fork of the test's process, which may run threads, could hang
// on a lock that one of them held), with the values the test hands it.
// Its failed expectations are the test's.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vytest {

enum class OrdinaryUser { First, Second };

// The user id of `user` (as the test runs).
uid_t UserIdOf(OrdinaryUser user);
// The name the system gives `user` (as the program names a file's owner):
// the account's name, else its number.
QString AccountNameOf(OrdinaryUser user);
// The group the ordinary users share ("nogroup" as the superuser; the
// test's own group otherwise).
gid_t GroupOfOrdinaryUsers();
// Whether a process of this test can be `user`.
bool CanActAs(OrdinaryUser user);
// Between fork and exec (system calls only): takes the user id, group id
// and no other group of `user`; false when it cannot.
[[nodiscard]] bool BecomeOrdinaryUser(OrdinaryUser user);

// The groups a process of an ordinary user is in: its primary group, and
// others besides (as a user listed in other groups gets them at login).
struct GroupsOfAnAct {
  gid_t primary;
  std::vector<gid_t> others;
};
// The same as BecomeOrdinaryUser, in `groups` (the superuser alone may
// give them).
[[nodiscard]] bool BecomeOrdinaryUserInGroups(OrdinaryUser user, const GroupsOfAnAct& groups);

// A new empty folder that every user may write in (a folder several users
// share), below a test root that every user may pass through.
QString MakeSharedTestFolder(const QString& name);
// A new empty folder below that root of the group of the ordinary users,
// with `mode` (such as 02775, or 03775 with the sticky bit), as a group's
// shared folder is.
QString MakeGroupFolder(const QString& name, mode_t mode);

// Gives the file or folder at `path`, and all in a folder, to `user` (a
// link itself, never what it leads to), as if that user had made it;
// false when it cannot be.
[[nodiscard]] bool GiveTo(OrdinaryUser user, const QString& path);

// Who an act runs as: the test's own user (none), or an ordinary user.
using CaseUser = std::optional<OrdinaryUser>;
// The users a case of one user runs as: the test's own, and an ordinary one.
inline constexpr CaseUser kTestsUserAndAnOrdinaryOne[] = {std::nullopt, OrdinaryUser::First};
// "as the test's user", "as ordinary user 65534".
std::string NameOf(const CaseUser& user);

// The values a test hands an act, by name.
using ActValues = std::map<std::string, QString>;
// In an act: the value the test handed it under `name` (empty when none).
QString ActValue(const char* name);

// Runs the act `act` (VYTEST_ACT) with `values` in a process of its own as
// `user`: a success when it ran and met every expectation; otherwise what
// it printed says why.
::testing::AssertionResult PassesAs(const CaseUser& user, const char* act, const ActValues& values = {});
inline ::testing::AssertionResult PassesAs(OrdinaryUser user, const char* act, const ActValues& values = {}) {
  return PassesAs(CaseUser(user), act, values);
}

// Runs the act `act` as PassesAs does, as `user` in `groups`.
::testing::AssertionResult PassesAsInGroups(OrdinaryUser user, const GroupsOfAnAct& groups, const char* act,
                                            const ActValues& values = {});

// Runs the act `act` in a process of its own as `user` and kills it with
// SIGKILL once it has done its work, as a run killed in the middle of its
// work: what it made stays, what it held (its locks, its open files) the
// kernel lets go of.  `whileAlive` runs in the test's process after the act
// finished and before it is killed (what it holds, it holds meanwhile).
// False when the act did not finish its work, or met an expectation it
// failed.
[[nodiscard]] ::testing::AssertionResult RunAndKill(const char* act, const ActValues& values = {},
                                                    const std::function<void()>& whileAlive = {},
                                                    const CaseUser& user = std::nullopt);

// How an act run under a tracer ended.
struct TracedRun {
  bool ended = false;   // by itself or killed, within the time an act may take
  bool killed = false;  // by a signal (as the tracer kills it)
  int exitCode = 0;
  QString output;  // the act's (the tracer's own goes where its options send it)
};

// Runs the act `act` with `values` as `user` under `tracer`, a program and
// its options that the act's command line follows (strace and what it is
// to trace, or to do at a call), and waits for it as long as PassesAs does
// (a run that overruns is ended).  The leak check is off: it cannot run
// under a tracer.
TracedRun RunTraced(const CaseUser& user, const char* act, const ActValues& values, const QStringList& tracer);

namespace internal {
// Ends an act: one run to be killed says it is done and waits for it.
void ActDone();
}  // namespace internal

}  // namespace vytest

// Defines the act `name`: the body that follows runs only in a process
// that PassesAs or RunAndKill starts for it (as the disabled case
// "VyTestAct.DISABLED_<name>" of the test program).  Act names are unique
// in a test program.
#define VYTEST_ACT(name)             \
  void VyTestAct_##name();           \
  TEST(VyTestAct, DISABLED_##name) { \
    VyTestAct_##name();              \
    ::vytest::internal::ActDone();   \
  }                                  \
  void VyTestAct_##name()

// The same for an act that needs the set-up of a test fixture: the body
// that follows is that of a disabled case of the fixture, which ends with
// ::vytest::internal::ActDone() where it is to be killed.
#define VYTEST_ACT_F(fixture, name) TEST_F(fixture, DISABLED_##name)
