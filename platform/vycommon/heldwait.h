// How long one act waits for a data file that another program holds (its
// write under way, a read it left open): at most the busy wait
// (vyioSetBusyTimeout, 5 seconds) in all, however many reads, writes and
// tries the act makes.  Every connection the layer opens waits through
// here, in short sleeps against the one deadline of the act under way,
// made as its first wait begins; a loop of tries of its own (the key
// factory's) waits through Step between tries and stops when it answers
// false.  So no act multiplies the wait, and a wait that ran out makes
// every later one of the same act answer at once.  The lock files of the
// layers below (the registry's hives, the event log) are waited for here
// too (win/lockfilewait.h), each for as long as its own wait from the
// act's first wait (30 seconds).
//
// The act.  On a thread whose event loop runs (every window's act: a key, a
// click and all that it sets off), from its first wait until the loop goes
// back to waiting for events; a box the act shows ends it there (the
// person's answer starts a new one).  Elsewhere, from the first wait inside
// the outermost vyioHeldWaitAct to its end; where neither, each wait of the
// engine is an act of its own, as the engine's own busy timeout was.
//
// While a wait lasts past half a second the program that shows windows
// says so through its reporter: what it waits for (the file, and whose
// program holds it where the system can tell: fileholder.h) as it begins,
// again and again while it lasts (the windows are kept painted), and its
// end.  The wait runs no event of the program meanwhile: what a person
// types stays queued for when it is over.
//
// A program asked to end (SIGTERM) waits no more: StopAll, which asks the
// process to end for every layer (win/processend.h).
#pragma once

#include <QString>

#include <functional>

struct sqlite3;

namespace vyioHeldWait {

enum class Phase { Begins, Lasts, Ends };
// Begins comes with the words of what is waited for ("Waiting for
// master.qzm, which sqlite3 of ann (process 4242) is using"); Lasts and
// Ends with none.
using Reporter = std::function<void(Phase phase, const QString& what)>;
// Sets the process's reporter; the one set before (empty when none).
Reporter SetReporter(Reporter reporter);

// Makes the engine's busy waits of a connection of the layer the act's.
void Install(sqlite3* db);

// One step of a wait of the act under way for the data file at `dataFile`
// (a few milliseconds); false, at once, when the act's wait has run out or
// the program was asked to end: stop trying then.  `begins` marks the first
// step of a wait of its own (a settings write's for a lock): outside any
// act it is an act of its own then, as a wait of the engine is.
[[nodiscard]] bool Step(const QString& dataFile, bool begins = false);

// Every wait of the process answers at once from now on, the layers
// below's included (vyProcessEnd::Ask).  Safe in a signal handler.
void StopAll() noexcept;
bool Stopped() noexcept;

// The words of a wait for `dataFile` (empty: a file not known), naming
// whose program holds it where the system can tell.
QString WaitingFor(const QString& dataFile);

}  // namespace vyioHeldWait

// An act of its own where no event loop bounds one (see above): waits
// inside it share one deadline until the outermost ends.
class vyioHeldWaitAct {
 public:
  vyioHeldWaitAct();
  ~vyioHeldWaitAct();
  vyioHeldWaitAct(const vyioHeldWaitAct&) = delete;
  vyioHeldWaitAct& operator=(const vyioHeldWaitAct&) = delete;
};
