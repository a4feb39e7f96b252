#include "testenv.h"

#include <QDir>
#include <QTemporaryDir>

#include <ostream>

namespace vytest {
namespace {
QTemporaryDir& rootDir() {
  static QTemporaryDir dir(QDir::tempPath() + "/vytest-XXXXXX");
  return dir;
}
}  // namespace

QString TestRoot() { return rootDir().path(); }

QString MakeTestFolder(const QString& name) {
  QDir root(TestRoot());
  root.mkpath(name);
  return root.filePath(name);
}

QString ComponentFolder() { return qEnvironmentVariable("VY_MODULE_PATH").section(':', 0, 0); }

QString SourceFolder() { return qEnvironmentVariable("VY_SOURCE_DIR"); }

}  // namespace vytest

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
