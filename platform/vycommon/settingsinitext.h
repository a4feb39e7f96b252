// The text of a settings file in the INI format, made from the values that
// a QSettings holds.  QSettings writes its own file only through a lock file
// and a new file of its own, each flushed to the disk: a settings file's
// changes are put in place by the settings files (settingsfiles.h), which
// need the text alone, and flush only what they write over the company's
// file.  QSettings reads the text back as the values it was made of: the
// same escapes, quotes, lists and typed values ("@ByteArray(...)",
// "@Variant(...)") as its own writes.
#pragma once

#include <QByteArray>

class QSettings;

namespace vyioSettingsFiles {

// Every key of `settings` (its changes included, whatever group it is in)
// with its value: a section a group, in the order of the keys.
QByteArray IniText(QSettings& settings);

}  // namespace vyioSettingsFiles
