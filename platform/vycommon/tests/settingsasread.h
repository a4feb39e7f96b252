// The settings of a settings file as the layer reads them, for the tests
// of the settings files.
#pragma once

#include "vycommon/settingsfiles.h"

#include <QMap>
#include <QString>

namespace vytestsettings {

using Settings = QMap<QString, QString>;

// Every key of the file at `path` with its value as text, as the layer
// reads them; a key "refused" with why, when the layer refuses the file.
inline Settings ReadAsTheLayerDoes(const QString& path) {
  QString why;
  const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Read, &why);
  if (!file) return {{QStringLiteral("refused"), why}};
  Settings settings;
  for (const QString& key : file->allKeys()) settings[key] = file->value(key).toString();
  return settings;
}

}  // namespace vytestsettings
