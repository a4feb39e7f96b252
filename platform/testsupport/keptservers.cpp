/*
 * Maps a component name to its .so path, which registering and unregistering share, so both act on
 * the same library.
 */
#include "testsupport/keptservers.h"

#include "com/runtime.h"
#include "testsupport/testenv.h"
#include "win/module.h"

#include <QDir>
#include <QHash>

namespace vytest {

namespace {
QString ServerPath(const char *name) {
  return QDir(ComponentFolder()).filePath(QString::fromUtf8(name) + QStringLiteral(".so"));
}
} // namespace

HRESULT RegisterKeptServer(const char *name) {
  const QString path = ServerPath(name);
  // Never released: the libraries stay loaded until the program exits.
  static QHash<QString, HMODULE> kept;
  if (!kept.contains(path)) {
    HMODULE library = LoadLibraryW(path);
    // Nothing is kept on failure, so a later call tries the load again.
    if (!library)
      return CO_E_DLLNOTFOUND;
    kept.insert(path, library);
  }
  // Repeated even for a kept library, as UnregisterKeptServer may have removed its registration.
  return RegisterServerLibrary(path);
}

HRESULT RegisterComponent(const char *name) {
  return RegisterServerLibrary(ServerPath(name));
}

HRESULT UnregisterKeptServer(const char *name) {
  return UnregisterServerLibrary(ServerPath(name));
}

} // namespace vytest
