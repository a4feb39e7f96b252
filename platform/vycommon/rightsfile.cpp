#include "vycommon/rightsfile.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyioRights {

QString FileName() { return QStringLiteral("vyrights.ini"); }

namespace {

// The name of the account the process runs as; its number when the system
// knows no name for it.  The home folder's name is no user's name: a home
// folder may be named anything.
QString AccountName() { return vyioModes::RunningUserName(); }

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

QString Refusal(const QString& folder) {
  const QString path = QDir(folder).filePath(FileName());
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return {};
  if (S_ISLNK(info.st_mode))
    return QStringLiteral("The rights store \"%1\" is a link, which is never followed: it grants no right. Put the "
                          "store itself in its place.")
        .arg(path);
  if (const QString unusable = vyioSettingsFiles::Refusal(path); !unusable.isEmpty())
    return QStringLiteral("The rights store grants no right: ") + unusable;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
  const QString owner = vyioModes::UserName(info.st_uid);
  return QStringLiteral("The rights store \"%1\" can be written by users other than its owner, %2 (mode %3), so it "
                        "grants no right: whoever may write it could give themselves any. %2 makes it theirs alone "
                        "to write with: chmod go-w \"%1\"")
      .arg(path, owner, QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0'));
}

bool KeepToItsOwner(const QString& path) {
  const vyDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    return false;
  return ::fchmod(file.Get(), info.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) == 0;
}

std::optional<Held> Read(const QString& folder, const QString& user, const QString& kind) {
  const QString path = QDir(folder).filePath(FileName());
  const QFileInfo store(path);
  if (!store.exists() && !store.isSymLink()) return std::nullopt;
  if (!Refusal(folder).isEmpty()) return Held{};
  const auto settings = vyioSettingsFiles::Open(path);
  if (!settings) return Held{};
  Held held;
  held.everyRight = settings->value(EveryRightKey(user), false).toBool();
  held.granted = settings->value(ListKey(user, kind, true)).toStringList();
  held.denied = settings->value(ListKey(user, kind, false)).toStringList();
  return held;
}

}  // namespace vyioRights
