// The host's listing of the custom-log tasks in a process of its own, for
// the tests that need it to run as another user would (its writes refused
// where that user's are): it lists the tasks of a data folder, the default
// logs first installed when the folder has no custom-log data, and prints
// the name of each log listed, one a line.
//
//   tallykit_listpeer <data folder> <default data folder>
//
// Exit status: 0 listed, 1 the dictionary cannot be opened, 2 bad arguments.

#include "customlogs/customlogtasklist.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 3) return 2;
  vyPath::SetDataFolder(arguments[1]);
  vyPath::SetDefaultDataFolder(arguments[2]);
  qzCustomLogTaskList list;
  if (!list.LoadTasks(qzCustomLogTaskList::CheckDefault)) return 1;
  QTextStream out(stdout);
  for (unsigned short index = 0; index < list.NumTasks(); ++index) out << list.GetTaskInfo(index).TaskName() << '\n';
  return 0;
}
