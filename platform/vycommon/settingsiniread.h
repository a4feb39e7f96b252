// The settings in the text of a settings file in the INI format, read as
// QSettings reads a file (the same escapes, quotes, lists, typed values and
// the same format errors), with no file of any name: QSettings reads the
// text from an anonymous file in memory (a memfd), which no folder holds
// and no other process can reach.  A settings read so makes, changes and
// removes nothing in any folder.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace vyioSettingsFiles {

struct IniSettings {
  std::vector<std::pair<QString, QVariant>> values;  // every key, with its value
  QSettings::Status status = QSettings::NoError;    // FormatError for a text that is not all settings
};

// The settings of `text`; none when no file in memory could be made for
// it, with the system's words in `why`.
std::optional<IniSettings> ReadIniText(const QByteArray& text, QString* why);

}  // namespace vyioSettingsFiles
