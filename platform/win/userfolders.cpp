/*
 * Chooses a user's folder by building and testing paths alone. UserBaseFolder decides between the
 * environment and the home folder, UserFolder appends the suite's name, and OverridableUserFolder
 * puts a variable of its own first and falls back to an earlier place last.
 */
#include "win/userfolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct BaseFolderRule {
  const char* variable;
  const char* defaultBelowHome;
};

BaseFolderRule ruleOf(UserFolderKind kind) {
  switch (kind) {
    case UserFolderKind::Config: return {"XDG_CONFIG_HOME", ".config"};
    case UserFolderKind::Data: return {"XDG_DATA_HOME", ".local/share"};
    case UserFolderKind::State: return {"XDG_STATE_HOME", ".local/state"};
  }
  // Reached only by a value outside the three enumerators, which is treated as Config.
  return {"XDG_CONFIG_HOME", ".config"};
}

QString belowFolder(const QString& folder, const char* below) {
  return below ? QDir(folder).filePath(QString::fromLatin1(below)) : folder;
}

// Where an earlier version kept the folder of a kind.
QString earlierFolder(UserFolderKind kind) {
  if (kind == UserFolderKind::Data) return QDir(UserBaseFolder(kind)).filePath(QStringLiteral("qzhost"));
  return QDir(QDir::homePath()).filePath(QString::fromLatin1(ruleOf(kind).defaultBelowHome) + QLatin1Char('/') +
                                         QString::fromLatin1(kUserFolderName));
}

}  // namespace

QString UserBaseFolder(UserFolderKind kind) {
  const BaseFolderRule rule = ruleOf(kind);
  const QString fromEnvironment = qEnvironmentVariable(rule.variable);
  // An unset variable reads as an empty string, which is not absolute; cleanPath turns "/data/"
  // into "/data".
  if (QDir::isAbsolutePath(fromEnvironment)) return QDir::cleanPath(fromEnvironment);
  return QDir(QDir::homePath()).filePath(QString::fromLatin1(rule.defaultBelowHome));
}

QString UserFolder(UserFolderKind kind) {
  return QDir(UserBaseFolder(kind)).filePath(QString::fromLatin1(kUserFolderName));
}

QString OverridableUserFolder(const char* variable, UserFolderKind kind, const char* below) {
  const QString fromEnvironment = qEnvironmentVariable(variable);
  // The override is returned as it stands: it may be relative, and `below` is not appended.
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString folder = belowFolder(UserFolder(kind), below);
  if (QFileInfo::exists(folder)) return folder;
  const QString earlier = belowFolder(earlierFolder(kind), below);
  // With neither folder on disk the new place is returned.
  return QFileInfo(earlier).isDir() ? earlier : folder;
}
