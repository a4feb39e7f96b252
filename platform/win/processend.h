// Whether the process was asked to end.  A program that catches a SIGTERM
// (the host ends its session at one, as a logout sends it) asks it from the
// signal's handler; from then on no wait of any layer for another program
// goes on: a lock file another program holds is not taken, a server that is
// starting is not waited for, a call's answer is not waited for, and each
// answers as it does when its wait runs out.  What a wait was for is left
// as it was: nothing is written half.
#pragma once

namespace vyProcessEnd {

// Safe in a signal handler.
void Ask() noexcept;
bool Asked() noexcept;

}  // namespace vyProcessEnd
