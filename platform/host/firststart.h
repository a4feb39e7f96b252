// The first start in a data folder: its first content (the sample company in
// the default data folder, an empty company in a folder named with
// --data-folder) is made inside the folder itself, whoever owns the folder
// and its parent, and the folder keeps its owner, group and mode (the same
// folder: one an administrator prepared for a group stays theirs).
//
// The content is built whole in a building folder inside it
// (host/buildingfolder.h) and then moved in, name by name.  Starts take
// turns on a folder that has nothing in it yet, or a building folder: each
// holds a lock on the folder itself (flock on its descriptor) while it looks
// at what is in it and builds, and waits for another's turn a while, saying
// so.
// A start killed at any moment leaves the folder empty but for a building
// folder, which the next start removes and builds anew, or with the content
// whole in a building folder marked so and partly moved, which the next
// start of the same user finishes; never a part of a company without the
// building folder that says it is one.  A building folder the start cannot
// tell for its own (another user's, killed while it built) stops the
// start: the folder is the other user's to finish, at their next start.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct FirstStartResult {
  bool made = false;  // the folder's content was made now (or the move of a killed start finished)
  // Why it could not be; the folder is then as it was found, unless
  // `partlyMovedIn`.
  QString error;
  // A part of the content is in the folder, and the rest in a building
  // folder there, which the next start moves in.
  bool partlyMovedIn = false;
};

// Makes the first content of `folder` with `build`, which fills the folder
// it is given and answers why it could not (empty when it did), when
// `folder` is empty (or missing, where `makeMissing` says to make it);
// finishes or removes first what a killed start left in it.  A folder that
// holds anything else is left as it is, and so is one that cannot be
// opened, or a missing one that is not to be made.
FirstStartResult FillOnFirstStart(const QString& folder, bool makeMissing,
                                  const std::function<QString(const QString& buildingFolder)>& build);

// The steps of a first start, at which the tests kill it.
enum class FirstStartStep { FolderMade, BuildingFolderMade, Built, MarkedWhole, NameMoved, AllMoved };
// Runs `hook` at each step of each first start from now on (none: no hook).
void SetFirstStartStepHookForTests(std::function<void(FirstStartStep)> hook);
