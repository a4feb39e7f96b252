// Programs and server processes that tests start: running a program built
// beside the test program, and waiting for (or ending) a local server.
#pragma once

#include "com/types.h"

#include <QString>
#include <QStringList>

namespace vytest {

// Runs the program `name` from the test program's folder and waits for it;
// its exit code (-1 when it did not end within 30 s), and its standard
// output, trimmed, in `output`.
int RunBuiltProgram(const QString& name, const QStringList& arguments, QString* output = nullptr);

// Whether the process has ended (gone, or ended and not reaped yet).
bool ProcessGone(qint64 pid);
// Waits up to `ms` for the process to end.
bool WaitUntilGone(qint64 pid, int ms);
// The process serving `clsid` on the user's local-server socket; 0 when none.
qint64 LocalServerProcessId(REFCLSID clsid);

}  // namespace vytest
