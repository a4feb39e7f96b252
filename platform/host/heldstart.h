// A start that meets a data file another program holds (its long write
// under way, a transaction it left open).  The start's steps that open the
// data files wait for it once in all, as one act (vycommon/heldwait.h); a
// step that fails all the same for the hold does not end a start that has a
// display: a window names the file and whose program holds it, and waits
// until the file is free, when the step runs again, or until the person
// stops the start.  A start without a display ends, saying so.  The window's
// title names the file and whose program holds it where the system can tell
// ("master.qzm is held by sqlite3 of ann (process 4242)"), and so do its
// words, with the file's path.
//
// The window looks whether the file is still held a few times a second, a
// look that never waits (one try of the file that answers at once); the
// step run again is a new act, which waits once at most, and a hold met
// again shows the window again.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class vyioHeldWaitAct;

namespace heldstart {

// What a start that stops for `file` says: the file, whose program holds it
// where the system can tell, and what to do.
QString Stops(const QString& file);

// How a step of the start ended.
enum class StepEnd {
  Done,     // it went through
  Failed,   // it failed, for another cause than a held file: the caller says why
  Stopped,  // a held file stopped it: said where there is no display; the person
            // stopped it, or the session ended, where there is one
};

// The start, one act from its making (vycommon/heldwait.h): every step run
// through it waits for what other programs hold once in all.
class Start {
 public:
  Start(QString folder, bool withDisplay);
  ~Start();
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

  // Runs `step` (true when it went through); while it fails for a data
  // file of the folder that another program holds (suite/datafolder.h:
  // HeldStartDataFile), waits for the file in the window where there is a
  // display, and runs the step again once it is free, as a new act.
  StepEnd Run(const std::function<bool()>& step);
  // The folder's data files are in another folder from now on.
  void SetFolder(const QString& folder) { folder_ = folder; }
  // The start is over (its desktop made, its event loop about to run): the
  // waits from now on are acts of their own, each event's.
  void End();

 private:
  QString folder_;
  bool withDisplay_;
  std::unique_ptr<vyioHeldWaitAct> act_;
};

}  // namespace heldstart
