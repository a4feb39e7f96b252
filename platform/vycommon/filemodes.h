// What the program makes in a data folder it makes as ordinary programs
// make files, so that every user who shares the folder (a group's company)
// can work in it as the users' umask says: a file gets 0666 and a folder
// 0777 less the umask, and a folder keeps the set-group-id bit that its
// parent gives it.  A user whom a file's modes keep from writing it is told
// whose file it is and what to change.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace vyioModes {

// The umask of the process.
mode_t Umask();
// The mode a folder made in place by mkdir gets (its set-group-id bit aside).
mode_t OfNewFolder();

// Gives the folder open at `folder`, made with another mode (mkdtemp's
// 0700) and moved in, the mode it would have had if made in place: what
// the umask leaves of 0777, and the set-group-id bit it took from its
// parent.  False when its mode cannot be changed.
[[nodiscard]] bool GiveFolderTheMadeMode(int folder);

// Makes the folder `name` in the folder open at `parent` as a folder made
// in place is made (0777 less the umask, the set-group-id bit handed down),
// and gives it the parent's sticky bit too: in a folder a group shares,
// members then may not remove or replace each other's files in the new
// folder either.  Success too when a folder is there already: one of the
// user's gets the parent's sticky bit then (it was made before the parent
// was made sticky), anything else is left as it is; errno tells why
// otherwise.
[[nodiscard]] bool MakeFolderAt(int parent, const QByteArray& name);

// Gives the folder `name` in the folder open at `parent` the parent's
// sticky bit, when the parent has it: only a folder of the user's, reached
// without following a link.  True when the folder has the bit now, or the
// parent has none.
[[nodiscard]] bool TakeParentsStickyBit(int parent, const QByteArray& name);

// The account name of a user; the number where the system knows no name.
QString UserName(uid_t user);
// The account name of the user who runs the program.
QString RunningUserName();
// Whether `group` is the private group of `user`, as systems that give
// each user a group of their own make it: named as the user, the user's
// primary group, and listing no other member.  No other user writes what
// that group alone may write besides its owner.
bool IsPrivateGroupOf(gid_t group, uid_t user);
// Whether `user` is in `group`: as their primary group, or listed as one of
// its members.
bool IsInGroup(uid_t user, gid_t group);

// Why the user who runs the program cannot write the file at `path` for
// its modes, and what to change: "\"...\" is owned by bob and cannot be
// written by alice: ...".  Empty when it can be written, or is missing.
QString WhyNotWritable(const QString& path);
// The same for `access` (R_OK, W_OK, or both): "... cannot be read by
// alice: ...", "... cannot be read and written by alice: ...".
QString WhyNotOpenable(const QString& path, int access);

}  // namespace vyioModes
