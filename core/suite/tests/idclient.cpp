// A second process for the record-id tests: takes ids of one table through
// the general library and prints them, one a line.
//
//   fieldcore_idclient <data folder> <table name> <count> [held | ended]
//
// "held" ends the process still holding the key factory, as a program that
// never lets it go; "ended" also ends COM first (its servers unload).

#include "com/runtime.h"
#include "core/suite/qzrecordids.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 4 && arguments.size() != 5) return 2;
  const QString ending = arguments.size() == 5 ? arguments[4] : QString();
  vyPath::SetDataFolder(arguments[1]);
  CoInitialize(nullptr);
  QTextStream out(stdout);
  int exitCode = 0;
  for (int i = 0, count = arguments[3].toInt(); i < count; ++i) {
    vyNum<long> id;
    if (FAILED(qzRecordIds::GenerateRecordIDWithoutUI(id, arguments[2], 0))) {
      exitCode = 4;
      break;
    }
    out << id.Value() << '\n';
  }
  out.flush();
  if (ending == QStringLiteral("held")) return exitCode;
  if (ending != QStringLiteral("ended")) qzRecordIds::DeleteKeyFactory();
  CoUninitialize();
  return exitCode;
}
