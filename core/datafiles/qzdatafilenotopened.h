// The message of a data file that a window needs and cannot open: which
// file, and why, as the open answered.
#pragma once

#include "vycommon/status.h"

#include <QString>
#include <QStringList>

// The path of the data file of a code ("QZM") in the data folder.
QString qzDataFilePath(const QString& code);

// Tells the person that the data file at `path` cannot be opened and why:
// what the open's `status` means and, for a file that cannot be written,
// what stands in its way (a link at its name, a journal another user left
// beside it, whose file it is and what to change).  The box comes up over
// the window the person works in: the window that asked, or, before it is
// shown, the desktop.  Nothing is done to the file.
void qzShowDataFileNotOpened(const QString& path, vyioStatus::Status status);

// Opens and closes again, one after another, the data files of the codes
// that a window cannot do without and writes; at the first that is there
// and cannot be opened, or may be read and not written, says which and why
// (as above) and answers false.  A missing file passes: the window makes
// it, or says so, as it always does.
bool qzDataFilesOpen(const QStringList& codes);
