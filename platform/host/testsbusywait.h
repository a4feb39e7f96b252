// The tests' way to set how long one act of the host waits in all for a
// data file another program holds (vycommon/heldwait.h): the seconds, 1 to
// 600, in the variable VY_TESTS_BUSY_WAIT of the environment a test starts
// the host with, so that a test of what the windows do during such a wait
// can make it outlast the test's own steps on a loaded machine.  It is no
// option of the program's users, who wait the real wait (5 seconds); a
// value outside those bounds leaves that wait as it is.
#pragma once

namespace testsbusywait {

inline constexpr char kVariable[] = "VY_TESTS_BUSY_WAIT";

// Sets the process's busy wait from the variable, where it holds one.
void Use();

}  // namespace testsbusywait
