// The folder inside a data folder in which a first start builds the data
// folder's first content (the sample company, an empty company), and from
// which it then moves that content into the data folder, name by name: so
// the data folder itself stays as it was (its owner, group and mode: a
// folder an administrator prepared for a group), and the start needs no
// right on the folder's parent.
//
// It is a work folder (vycommon/workfolder.h) named ".company.new-XXXXXX":
// made fresh, the user's alone, locked while its builder lives, marked as
// the program's.  Once the content is whole it is marked whole before the
// first name moves, so that a start that finds it after its builder was
// killed finishes the move; one that is not whole holds nothing that was
// moved, and is removed.
#pragma once

#include "vycommon/workfolder.h"

#include <QString>

#include <functional>
#include <memory>

class BuildingFolder {
 public:
  // Makes a new building folder in the data folder `target` (a folder,
  // not a link); IsValid() tells whether it was made.
  static BuildingFolder MakeIn(const QString& target);
  // Takes over the building folder at `path` that a start that is gone
  // left (see vyWorkFolder::TakeOver); `taken` holds it when it was.
  static vyWorkFolder::Found TakeOver(const QString& path, BuildingFolder* taken);
  // Whether `name`, in the data folder `target`, is of the form of a
  // building folder.
  static bool IsNamedAsOne(const QString& target, const QString& name);

  BuildingFolder() = default;
  bool IsValid() const { return folder_ && folder_->IsValid(); }
  QString Path() const { return folder_ ? folder_->Path() : QString(); }
  // Why the folder could not be made.
  QString Error() const { return error_; }

  // Removes the file it holds at `name`, when one is there.
  void Drop(const QByteArray& name);
  [[nodiscard]] bool MarkWhole() { return folder_ && folder_->MarkWhole(); }
  bool IsWhole() const { return folder_ && folder_->IsWhole(); }

  struct MoveIn {
    QString error;           // why not all of it was moved; empty when it was
    bool anyMoved = false;   // something was moved into the data folder
  };
  // Moves what the folder holds into the data folder open at `target`
  // (named `targetPath`) with the name it has here, never over anything
  // there already: a name in the way stops the move, before anything
  // moved when it is there first.  A folder moved into a sticky data
  // folder takes its sticky bit, as one made there does.  Each name moved
  // is on the disk when this answers.  `afterEach` runs after each name
  // moved.
  MoveIn MoveInto(int target, const QString& targetPath, const std::function<void()>& afterEach = {});

  // Leaves the folder, marks and all, for the next start to finish.
  void LeaveForTheNextStart() {
    if (folder_) folder_->LeaveForALaterRun();
  }

 private:
  explicit BuildingFolder(std::unique_ptr<vyWorkFolder> folder) : folder_(std::move(folder)) {}

  std::unique_ptr<vyWorkFolder> folder_;  // removed when this goes, unless left for the next start
  QString error_;
};
