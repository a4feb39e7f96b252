// Waiting on the program's events.  A test's wait sleeps until something
// arrives for the program (an event of the window system, a timer, a
// socket, another thread's call), handles all that is pending, and only
// then looks again at what it waits for.  A poll that wakes on a clock
// instead burns the processor while other programs need it, and under load
// each of its rounds comes late.
#pragma once

#include <functional>

namespace vytest {

// Lets the program handle its events until `done` holds, or until
// `timeoutMs` passed; `done`'s answer.  `done` is looked at once before
// anything runs, after each batch of events handled (and the objects
// deleted later with them deleted), and, while nothing arrives, every
// kLookAgainMs, for what changes outside the program's events (a file
// another process writes).
inline constexpr int kLookAgainMs = 50;
bool HandleEventsUntil(const std::function<bool()>& done, int timeoutMs);

// Runs `act` as the program runs a person's act (a key's, a click's): from
// a turn of an event loop, which ends the act's wait for files other
// programs hold as it waits for events again (vycommon/heldwait.h).
void RunAsAnActOfTheEventLoop(const std::function<void()>& act);

}  // namespace vytest
