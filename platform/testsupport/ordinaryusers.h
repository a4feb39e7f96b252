// Ordinary users for the tests of what the users of a shared folder can do
// to each other's files.  File modes bind an ordinary user, not the
// superuser (who runs the tests in CI): a test acts as one in a child
// process that takes that user's id (and no group of the test's) before it
// does anything.
//
// As the superuser, the first ordinary user is "nobody" (65534) and the
// second another id nobody logs in with (65533), both in the group
// "nogroup"; as an ordinary user, the first is the test's own user and there
// is no second (CanActAs says so, and the case is skipped).
#pragma once

#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vytest {

enum class OrdinaryUser { First, Second };

// The user id of `user` (as the test runs).
uid_t UserIdOf(OrdinaryUser user);
// Whether a child of this test can be `user`.
bool CanActAs(OrdinaryUser user);
// In a child (system calls only, so between fork and exec too): takes the
// user id, group id and no other group of `user`; false when it cannot.
[[nodiscard]] bool BecomeOrdinaryUser(OrdinaryUser user);

// A new empty folder that every user may write in (a folder several users
// share), below a test root that every user may pass through.
QString MakeSharedTestFolder(const QString& name);

// Runs `work` in a forked child as `user`: the child's failed expectations
// are printed where they fail, and make the answer fail.
::testing::AssertionResult PassesAs(OrdinaryUser user, const std::function<void()>& work);

// Who a case runs as: the test's own user (none), or an ordinary user.
using CaseUser = std::optional<OrdinaryUser>;
// The users a case of one user runs as: the test's own, and an ordinary one.
inline constexpr CaseUser kTestsUserAndAnOrdinaryOne[] = {std::nullopt, OrdinaryUser::First};
// "as the test's user", "as ordinary user 65534".
std::string NameOf(const CaseUser& user);
// Runs `work` as `user`: in this process for the test's own user, else as
// PassesAs does.
::testing::AssertionResult PassesAs(const CaseUser& user, const std::function<void()>& work);

}  // namespace vytest
