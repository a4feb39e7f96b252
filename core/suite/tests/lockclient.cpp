// A second session for the lock tests: takes a program lock (or a system
// file lock) in a data folder, prints the status, and holds the lock until
// its standard input ends.
//
//   fieldcore_lockclient program <data folder> <program number> <task>
//   fieldcore_lockclient file <data folder> <file name>

#include "core/suite/qzlocks.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

void holdUntilInputEnds() {
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < 4) return 2;
  vyPath::SetDataFolder(arguments[2]);
  QTextStream out(stdout);
  if (arguments[1] == QStringLiteral("file")) {
    qzSystemFileLock lock(arguments[3].toUtf8().constData());
    out << lock.Status() << Qt::endl;
    holdUntilInputEnds();
    return 0;
  }
  if (arguments.size() != 5) return 2;
  short file = 0;
  if (xio_open_prenamed_file(QStringLiteral("QZM"), 1, 1301, 0, 0, true, &file) != 0) return 3;
  out << qzUtilsLockProgram(file, static_cast<unsigned short>(arguments[3].toUInt()), arguments[4]) << Qt::endl;
  holdUntilInputEnds();
  xio_close_file(file);
  return 0;
}
