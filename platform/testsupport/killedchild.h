// A run killed in the middle of its work, for the tests of what later runs
// make of what it left: `work` runs in a child process (a fork of the
// test's) that is then killed with SIGKILL.  What the child made stays; what
// it held (its locks, its open files) the kernel lets go of, as at any kill.
#pragma once

#include <functional>

namespace vytest {

// False when the child could not be made, or did not finish its work
// before it was killed.  `whileAlive` runs in the test's process after the
// child finished its work and before it is killed (what the child holds,
// it holds meanwhile).
[[nodiscard]] bool RunAndKill(const std::function<void()>& work, const std::function<void()>& whileAlive = {});

}  // namespace vytest
