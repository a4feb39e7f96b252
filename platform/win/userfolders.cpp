#include "win/userfolders.h"

#include <QDir>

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
  return {"XDG_CONFIG_HOME", ".config"};
}

}  // namespace

QString UserBaseFolder(UserFolderKind kind) {
  const BaseFolderRule rule = ruleOf(kind);
  const QString fromEnvironment = qEnvironmentVariable(rule.variable);
  if (QDir::isAbsolutePath(fromEnvironment)) return QDir::cleanPath(fromEnvironment);
  return QDir(QDir::homePath()).filePath(QString::fromLatin1(rule.defaultBelowHome));
}

QString UserFolder(UserFolderKind kind) {
  return QDir(UserBaseFolder(kind)).filePath(QString::fromLatin1(kUserFolderName));
}

QString OverridableUserFolder(const char* variable, UserFolderKind kind, const char* below) {
  const QString fromEnvironment = qEnvironmentVariable(variable);
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString folder = UserFolder(kind);
  return below ? QDir(folder).filePath(QString::fromLatin1(below)) : folder;
}
