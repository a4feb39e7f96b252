// The folder of a process's private copies of settings files (settingsfiles.h):
// made in the temporary folder at the first use, which only this user may
// enter (0700), and removed when the process ends.  A process that is
// killed (or ends on a signal) leaves its folder: its name says whose
// program it was, the process id and the time that process started (in
// clock ticks after the boot, as the kernel keeps it), so that a later
// start tells it from a program that still runs, whatever process now has
// that id: "vysettings-<id>-<start>-XXXXXX".  Each start removes the
// folders of this user's programs that are gone.
#pragma once

#include <QString>

class QTemporaryDir;

namespace vyioSettingsFiles {

// This process's folder, made (and the folders of this user's ended
// programs removed) at the first call.
const QTemporaryDir& PrivateFolder();

// Removes from the folder `temporary` every folder of private copies that a
// program of this user's left, whose program is gone: only a folder of this
// user's of such a name, reached without following a link, and only what
// the program puts in one (plain files, emptied folders); one that holds
// anything else is left as it is.  How many it removed.
int RemoveFoldersOfEndedPrograms(const QString& temporary);

}  // namespace vyioSettingsFiles
