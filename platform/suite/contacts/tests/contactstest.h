// What the tests of these servers share.
#pragma once

#include "com/runtime.h"
#include "testsupport/testenv.h"

#include <QDir>

namespace contactstest {

// Registers a built component of the module search path.
inline HRESULT RegisterComponent(const char* name) {
  return RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(name) + ".so"));
}

}  // namespace contactstest
