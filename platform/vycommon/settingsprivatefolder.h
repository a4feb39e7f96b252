// The private folders that earlier versions' reads of settings files made
// in the temporary folder, for copies that QSettings worked on (a read now
// makes none: settingsiniread.h).  Only this user could enter one (0700).
// A process that was killed (or ended on a signal) left its folder: its
// name says whose program it was, the process id and the time that process
// started (in clock ticks after the boot, as the kernel keeps it), so that
// a start tells it from a program that still runs, whatever process now
// has that id: "vysettings-<id>-<start>-XXXXXX".  A start removes the
// folders of this user's programs that are gone.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vyioSettingsFiles {

// When the process `process` started, in clock ticks after the boot; none
// when no such process runs.
std::optional<quint64> StartOf(qint64 process);

// Removes from the folder `temporary` every folder of private copies that a
// program of this user's left, whose program is gone: only a folder of this
// user's of such a name, reached without following a link, and only what
// the program put in one (plain files, emptied folders); one that holds
// anything else is left as it is.  How many it removed.
int RemoveFoldersOfEndedPrograms(const QString& temporary);

}  // namespace vyioSettingsFiles
