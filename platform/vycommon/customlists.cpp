/*
 * Reads numbered lists of texts from an ini file in a data folder. The joined text and the choice
 * list both build on xk_read_custom_list and turn an absent list into an empty result.
 */
#include "vycommon/customlists.h"

#include "vycommon/paths.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

std::optional<QStringList> xk_read_custom_list(const QString& folder, long list) {
  const QString file = QDir(folder).filePath(QString::fromLatin1(kCustomListFile));
  if (!QFileInfo::exists(file)) return std::nullopt;
  const auto lists = vyioSettingsFiles::Open(file);
  const QString group = QString::number(list);
  if (!lists || !lists->childGroups().contains(group)) return std::nullopt;
  lists->beginGroup(group);
  QStringList texts;
  // The first absent number ends the list: with keys 1, 2 and 4 the result holds two texts and 4
  // is not read.
  for (int item = 1; lists->contains(QString::number(item)); ++item)
    texts << lists->value(QString::number(item)).toString();
  return texts;
}

QString xk_get_custom_list(short list) {
  return xk_read_custom_list(vyPath::DataFolder(), list).value_or(QStringList()).join(QLatin1Char(','));
}

QStringList CustomListChoices(const QString& folder, long list) {
  QStringList choices = xk_read_custom_list(folder, list).value_or(QStringList());
  choices.removeDuplicates();
  return choices;
}
