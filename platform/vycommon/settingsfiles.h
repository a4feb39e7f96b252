// The settings files of a data folder: the suite's store ("vysuite.ini"),
// the rights store ("vyrights.ini"), the control file ("control.xcf") and
// the custom lists ("lookuplists.ini").  QSettings reads such a file whole,
// and its open of a pipe put at the file's name waits for ever; in a folder
// that a group shares any member may put one there, or a file of
// gigabytes.  So a settings file is opened as a data file is: only while a
// plain file stands at its name (never a link, a folder, a pipe or a
// device), and only when it is of a size that settings take.  A write looks
// at the name of the lock file that QSettings writes under as well.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QSettings;

namespace vyioSettingsFiles {

// The largest settings file that is read: a company's settings take a few
// kilobytes, and each is read whole at every use.
inline constexpr qint64 kLargestSettingsFile = 1024 * 1024;

enum class Use { Read, Write };

// Why the settings file at `path` is not to be read (or written): what
// stands at its name, or at the name of its lock file, or how large it is,
// and whose it is, with what to do.  Empty when the names are free or hold
// plain files and the file is of a size that settings take.
QString Refusal(const QString& path, Use use = Use::Read);

// QSettings (in the INI format) over the settings file at `path` once
// Refusal finds nothing against it; otherwise null, with the refusal in
// `refusal`.
std::unique_ptr<QSettings> Open(const QString& path, Use use = Use::Read, QString* refusal = nullptr);

}  // namespace vyioSettingsFiles
