#include "testsupport/keptservers.h"

#include "com/runtime.h"
#include "testsupport/testenv.h"
#include "win/module.h"

#include <QDir>
#include <QHash>

namespace vytest {

HRESULT RegisterKeptServer(const char *name) {
  const QString path =
      QDir(ComponentFolder())
          .filePath(QString::fromUtf8(name) + QStringLiteral(".so"));
  // Never released: the libraries stay loaded until the program exits.
  static QHash<QString, HMODULE> kept;
  if (!kept.contains(path)) {
    HMODULE library = LoadLibraryW(path);
    if (!library)
      return CO_E_DLLNOTFOUND;
    kept.insert(path, library);
  }
  return RegisterServerLibrary(path);
}

} // namespace vytest
