// The universal name of a path on a mapped network folder.  A mapping is kept
// per user as HKCU "Network\<name>" with the string values "LocalPath" (the
// folder the share is mapped to) and "RemotePath" (the share's universal
// name, "//server/share" or "\\server\share").
#pragma once

#include "com/types.h"

#include <QString>

namespace office {

constexpr DWORD kNotConnected = 2250;  // no mapping holds the path

// Whether `path` is already universal: it begins with two slashes (either way).
bool IsUniversalPath(const QString& path);

// The universal name of `path`: the remote path of the mapping whose local
// folder holds it, followed by the rest of the path.  kNotConnected (and
// `universal` untouched) when no mapping holds it.
DWORD GetUniversalName(const QString& path, QString* universal);

}  // namespace office
