#include "vycommon/rightsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace vyioRights {

QString FileName() { return QStringLiteral("vyrights.ini"); }

QString ProcessUser() {
  static const QString name = [] {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
      const QString user = qEnvironmentVariable(variable);
      if (!user.isEmpty()) return user;
    }
    return QDir::home().dirName();
  }();
  return name;
}

QString Segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString EveryRightKey(const QString& user) { return Segment(user) + QStringLiteral("/every_right"); }

QString ListKeyOfSegment(const QString& userSegment, const QString& kind, bool granted) {
  return userSegment + u'/' + Segment(kind) + (granted ? QStringLiteral("/granted") : QStringLiteral("/denied"));
}

QString ListKey(const QString& user, const QString& kind, bool granted) {
  return ListKeyOfSegment(Segment(user), kind, granted);
}

bool Held::Holds(const QString& right) const {
  if (denied.contains(right)) return false;
  return granted.contains(right) || everyRight;
}

std::optional<Held> Read(const QString& folder, const QString& user, const QString& kind) {
  const QString path = QDir(folder).filePath(FileName());
  if (!QFileInfo(path).isFile()) return std::nullopt;
  const QSettings settings(path, QSettings::IniFormat);
  Held held;
  held.everyRight = settings.value(EveryRightKey(user), false).toBool();
  held.granted = settings.value(ListKey(user, kind, true)).toStringList();
  held.denied = settings.value(ListKey(user, kind, false)).toStringList();
  return held;
}

}  // namespace vyioRights
