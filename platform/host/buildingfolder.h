// A folder in which a new data folder is built beside the place it goes to
// ("<name>.new-XXXXXX"), and then moved into that place whole, so that the
// place holds the whole folder or nothing of it.
//
// While its builder lives, the folder is locked (flock on a descriptor of
// the folder itself); the kernel drops the lock when the builder ends, on a
// kill too.  A folder that nobody holds is what a dead builder left, and a
// later start removes it (RemoveDeadBuilds); one that a running builder
// holds is never touched.
#pragma once

#include <QString>

class BuildingFolder {
 public:
  // Makes a new, locked building folder beside `target` (a path whose last
  // name is not a link); IsValid() tells whether it was made.
  explicit BuildingFolder(const QString& target);
  // Removes the folder unless it was moved in, then lets go of its lock.
  ~BuildingFolder();
  BuildingFolder(const BuildingFolder&) = delete;
  BuildingFolder& operator=(const BuildingFolder&) = delete;

  bool IsValid() const { return descriptor_ >= 0; }
  QString Path() const { return path_; }
  // Why the folder could not be made.
  QString Error() const { return error_; }

  enum class MoveIn {
    Done,           // the folder is the target now
    TargetTaken,    // the target holds something by now (another start made it): it stays, this folder goes
    Failed,         // the target is as it was; Error() says why
  };
  // Moves the folder into the target's place, atomically: a missing target
  // or an empty folder there is replaced, anything else is left as it is.
  [[nodiscard]] MoveIn MoveInPlace();

  // Removes the building folders beside `target` that no living builder
  // holds; answers how many it removed.
  static int RemoveDeadBuilds(const QString& target);

 private:
  QString target_;
  QString path_;
  QString error_;
  int descriptor_ = -1;
  bool movedIn_ = false;
};
