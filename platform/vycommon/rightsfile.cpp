#include "vycommon/rightsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vyioRights {

QString FileName() { return QStringLiteral("vyrights.ini"); }

namespace {

constexpr size_t kPasswordBufferSize = 4096;  // room for one entry of the user database

// The name of the account the process runs as; its number when the system
// knows no name for it.  The home folder's name is no user's name: a home
// folder may be named anything.
QString AccountName() {
  const uid_t uid = ::geteuid();
  std::vector<char> buffer(kPasswordBufferSize);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(uid);
}

}  // namespace

QString ProcessUser() {
  static const QString name = [] {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
      const QString user = qEnvironmentVariable(variable);
      if (!user.isEmpty()) return user;
    }
    return AccountName();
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
