// A designer in a process of its own, for the kill test: it runs one round
// of design changes (designrounds.h) on a data folder, as the set-up window
// makes them, and prints "done" when the round ran to its end.  The test
// kills it at one of its disk syncs.
//
//   tallykit_killpeer <data folder> <round>
//
// Exit status: 0 the round ran, 1 a step of it failed, 2 bad arguments.

#include "designrounds.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  bool ok = false;
  const int round = arguments.size() == 3 ? arguments[2].toInt(&ok) : 0;
  if (!ok || round < 1 || round > designrounds::kRounds) return 2;
  vyPath::SetDataFolder(arguments[1]);
  if (!designrounds::RunRound(round)) return 1;
  QTextStream(stdout) << "done" << Qt::endl;
  return 0;
}
