/*
 * Turns a path on a mapped folder into the name on its share by walking the user's mappings in the
 * registry. GetUniversalName passes a mapping's local folder to Below, and the first that holds
 * the path wins: its remote path plus the rest that Below returns. IsUniversalPath looks only at
 * the first two characters.
 */
#include "office/universalname.h"

#include "win/registry.h"

#include <optional>

#include <QDir>

namespace office {
namespace {

constexpr char kNetworkKey[] = "Network";

// `path` below `folder`, as the part after it (starting with a separator), or
// nothing.  Compared without regard to case, as the file system there does.
std::optional<QString> Below(const QString& path, QString folder) {
  while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
  // An empty folder would be a prefix of every path.
  if (folder.isEmpty() || !path.startsWith(folder, Qt::CaseInsensitive)) return std::nullopt;
  const QString rest = path.mid(folder.size());
  // "/mnt/jobsold" starts with "/mnt/jobs" but leaves "old", so it is not below it.
  if (!rest.isEmpty() && rest.front() != u'/' && rest.front() != u'\\') return std::nullopt;
  return rest;
}

}  // namespace

bool IsUniversalPath(const QString& path) {
  const auto separator = [](QChar c) { return c == u'/' || c == u'\\'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

DWORD GetUniversalName(const QString& path, QString* universal) {
  if (!universal) return ERROR_INVALID_PARAMETER;
  HKEY network = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kNetworkKey), &network) != ERROR_SUCCESS)
    return kNotConnected;
  DWORD result = kNotConnected;
  QString name;
  for (DWORD index = 0; result == kNotConnected && RegEnumKey(network, index, &name) == ERROR_SUCCESS; ++index) {
    const QString subKey = QString::fromLatin1(kNetworkKey) + u'\\' + name;
    const auto local = RegGetString(HKEY_CURRENT_USER, subKey, QStringLiteral("LocalPath"));
    const auto remote = RegGetString(HKEY_CURRENT_USER, subKey, QStringLiteral("RemotePath"));
    // A mapping without both values is passed over, and the search goes on.
    if (!local || !remote || remote->isEmpty()) continue;
    if (const auto rest = Below(path, *local)) {
      *universal = *remote + *rest;
      result = ERROR_SUCCESS;
    }
  }
  RegCloseKey(network);
  return result;
}

}  // namespace office
