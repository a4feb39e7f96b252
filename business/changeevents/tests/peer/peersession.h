// What the peers of the change-event tests share: a connection to the data
// folder and a factory manager that opens every object's files in one
// transaction group and hands itself to what it makes, as a task of the
// suite sets them up; and the main
// program around a peer's work, which reports its outcome on stdout.
#pragma once

#include "com/ptr.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace peersession {

// Connects to `folder` (also the process's data folder) and makes the
// factory manager.
HRESULT Connect(const QString& folder, CComPtr<IDataConnection>& connection, CComPtr<IFactoryManager>& manager);

// Runs `work` with the program's arguments when there are `arguments` of
// them besides the program, inside COM; prints "ok" or "failed <hresult>"
// (with the error info's text on stderr) and answers the exit code.
int Main(int argc, char** argv, int arguments, const char* usage, const std::function<HRESULT(const QStringList&)>& work);

}  // namespace peersession
