// A folder in which a new data folder is built beside the place it goes to
// ("<name>.new-XXXXXX"), and then moved into that place whole, so that the
// place holds the whole folder or nothing of it.
//
// It is a work folder (vycommon/workfolder.h): made fresh, locked while its
// builder lives, marked as the program's until it is moved in.  A folder
// that a dead builder left is removed by a later start (RemoveDeadBuilds);
// one that a running builder holds, and any of that form that the program
// did not make (a person's "data.new-backup"), are never touched.
#pragma once

#include "vycommon/workfolder.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

class BuildingFolder {
 public:
  // Makes a new, locked building folder beside `target` (a path whose last
  // name is not a link); IsValid() tells whether it was made.  Where a
  // person made an empty folder for the data folder at `target` (a group's,
  // say: set-group-id and sticky), the new one takes its group at once, so
  // that all made in it does too, and its mode once moved in.
  explicit BuildingFolder(const QString& target);

  bool IsValid() const { return folder_.IsValid(); }
  QString Path() const { return folder_.Path(); }
  // Why the folder could not be made or moved in.
  QString Error() const { return error_.isEmpty() ? folder_.Error() : error_; }

  enum class MoveIn {
    Done,           // the folder is the target now
    TargetTaken,    // the target holds something by now (another start made it): it stays, this folder goes
    Failed,         // the target is as it was; Error() says why
  };
  // Moves the folder into the target's place, atomically: a missing target
  // or an empty folder there is replaced, anything else is left as it is.
  [[nodiscard]] MoveIn MoveInPlace();

  // Removes the building folders beside `target` that the program made and
  // no living builder holds; answers those of that form it left because it
  // did not make them.
  static QStringList RemoveDeadBuilds(const QString& target);

 private:
  // Takes on the group of the folder a person made at the target, if any.
  void TakeOnTheGroupOfTheTarget();

  QString target_;
  // The mode of the empty folder a person made at the target; none when
  // there was none (the folder then gets the mode a folder made there gets).
  std::optional<mode_t> targetMode_;
  vyWorkFolder folder_;  // removed when this goes, unless it was moved in
  QString error_;
};
