// Programs built beside the test program (vyrc, the registry helper).
#pragma once

#include "win/module.h"

#include <QDir>
#include <QFileInfo>

inline QString BuiltProgram(const QString& name) {
  return QFileInfo(GetModuleFileName(nullptr)).dir().filePath(name);
}
