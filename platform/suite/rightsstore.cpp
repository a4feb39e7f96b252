#include "suite/rightsstore.h"

#include "suite/suitestore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace vysuite {
namespace {

// User names and kinds become one key segment each, whatever they hold.
QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString userKey(const QString& user, const QString& name) { return segment(user) + u'/' + name; }

// The key of a user's list, from the user's key segment.
QString listKeyOfSegment(const QString& userSegment, const QString& kind, bool granted) {
  return userSegment + u'/' + segment(kind) + (granted ? QStringLiteral("/granted") : QStringLiteral("/denied"));
}

QString listKey(const QString& user, const QString& kind, bool granted) {
  return listKeyOfSegment(segment(user), kind, granted);
}

const QString kEveryRight = QStringLiteral("every_right");

}  // namespace

QString RightsStore::FilePath() const { return QDir(folder_).filePath(FileName()); }

bool RightsStore::Exists() const { return QFileInfo(FilePath()).isFile(); }

std::optional<bool> RightsStore::HasRight(const QString& user, const QString& kind, const QString& right) const {
  if (!Exists()) return std::nullopt;
  const QSettings settings(FilePath(), QSettings::IniFormat);
  if (settings.value(listKey(user, kind, false)).toStringList().contains(right)) return false;
  if (settings.value(listKey(user, kind, true)).toStringList().contains(right)) return true;
  return settings.value(userKey(user, kEveryRight), false).toBool();
}

bool RightsStore::GrantEveryRight(const QString& user) const {
  return WriteSettingsFile(folder_, FilePath(),
                           [&](QSettings& settings) { settings.setValue(userKey(user, kEveryRight), true); });
}

bool RightsStore::Grant(const QString& user, const QString& kind, const QString& right) const {
  return SetListed(user, kind, right, true);
}

bool RightsStore::Deny(const QString& user, const QString& kind, const QString& right) const {
  return SetListed(user, kind, right, false);
}

bool RightsStore::Remove(const QString& kind, const QString& right) const {
  if (!Exists()) return true;
  return WriteSettingsFile(folder_, FilePath(), [&](QSettings& settings) {
    for (const QString& user : settings.childGroups()) {
      for (const bool granted : {true, false}) {
        const QString key = listKeyOfSegment(user, kind, granted);
        QStringList listed = settings.value(key).toStringList();
        if (listed.removeAll(right) > 0) settings.setValue(key, listed);
      }
    }
  });
}

bool RightsStore::SetListed(const QString& user, const QString& kind, const QString& right, bool granted) const {
  return WriteSettingsFile(folder_, FilePath(), [&](QSettings& settings) {
    QStringList listed = settings.value(listKey(user, kind, granted)).toStringList();
    QStringList other = settings.value(listKey(user, kind, !granted)).toStringList();
    if (!listed.contains(right)) listed.append(right);
    other.removeAll(right);
    settings.setValue(listKey(user, kind, granted), listed);
    settings.setValue(listKey(user, kind, !granted), other);
  });
}

}  // namespace vysuite
