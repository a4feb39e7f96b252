// A second user of job costing, in a process of its own, for the tests of
// the commitment lock.  Its arguments: the data folder, a commitment and
// "ask" or "hold".  It locks the commitment through a job-cost transaction
// manager and prints "locked" or "in use".  With "hold" it keeps the lock
// until its standard input ends; with "ask" it lets it go at once.
//
// The registry and module paths come from the environment of the test that
// starts it, whose registrations it uses.

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/Costledge.h"
#include "suite/vyDataConnection.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Locks `commitment` with a manager of the folder; `answer` gets the lock's
// answer (0 locked, 1 in use).
HRESULT Lock(const QString& folder, const QString& commitment, Costledge::IJCTransactionManager** manager,
             long* answer) {
  vyPath::SetDataFolder(folder);
  CComPtr<IDataConnection> connection;
  HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection);
  if (SUCCEEDED(hr)) hr = connection->Connect(CComBSTR(folder));
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(Costledge::CLSID_JCTransactionManager, nullptr, CLSCTX_ALL, manager);
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(SUCCEEDED(hr) ? *manager : nullptr);
  if (SUCCEEDED(hr) && needs) hr = needs->put_DataConnection(connection);
  if (SUCCEEDED(hr)) hr = (*manager)->LockCommitment(CComBSTR(commitment), answer);
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4 || (args[3] != QStringLiteral("ask") && args[3] != QStringLiteral("hold"))) {
    std::fputs("usage: commitmentco_lockpeer <folder> <commitment> ask|hold\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  HRESULT hr = S_OK;
  {
    CComPtr<Costledge::IJCTransactionManager> manager;
    long answer = Costledge::CommitmentInUse;
    hr = Lock(args[1], args[2], &manager, &answer);
    if (FAILED(hr)) {
      std::printf("failed %08x\n", static_cast<unsigned>(hr));
    } else {
      std::printf(answer == Costledge::CommitmentLockedForCaller ? "locked\n" : "in use\n");
    }
    std::fflush(stdout);
    if (SUCCEEDED(hr) && args[3] == QStringLiteral("hold")) {
      char line[16];
      while (std::fgets(line, sizeof line, stdin)) {
      }
    }
  }
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}
