/*
 * Sets up the session a peer process works in and runs the peer's work inside COM. Main starts
 * COM, calls the work and reports its result; the work calls Connect, which needs COM running.
 * Interface pointers the work obtained must be released before it returns, since Main then ends
 * COM.
 */
#include "peersession.h"

#include "business/shared/tests/factorymanagerlender.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vyDataAccess.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <cstdio>

// The peer's own COM objects (the factory manager's lender) count here.
CComModule theModule;

namespace peersession {

// The first failure skips every later step and is returned, so the caller may be left with a
// connection but no manager.
HRESULT Connect(const QString& folder, CComPtr<IDataConnection>& connection, CComPtr<IFactoryManager>& manager) {
  vyPath::SetDataFolder(folder);
  HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection);
  if (SUCCEEDED(hr)) hr = connection->Connect(CComBSTR(folder));
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager);
  CComPtr<IObjectInitializer> initializer;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer);
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
  if (SUCCEEDED(hr)) hr = needs ? needs->put_DataConnection(connection) : E_NOINTERFACE;
  if (SUCCEEDED(hr)) hr = manager->AddInitializer(CComBSTR(QStringLiteral("ObjInitializer")), initializer);
  CComPtr<IObjectInitializer> group;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL, &group);
  if (SUCCEEDED(hr)) hr = manager->AddInitializer(CComBSTR(QStringLiteral("TransactionGroupInitializer")), group);
  // The members the sets make take the manager as the suite's task code
  // hands it to what it makes: without it they cannot look up job costing.
  if (SUCCEEDED(hr)) hr = sharedtest::LendFactoryManager(manager);
  return hr;
}

int Main(int argc, char** argv, int arguments, const char* usage, const std::function<HRESULT(const QStringList&)>& work) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The list includes the program's name: for 4 arguments it holds 5 entries, and the work reads
  // args[1] to args[4].
  if (args.size() != arguments + 1) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  const HRESULT hr = work(args);
  if (FAILED(hr)) {
    // The block releases the error object before COM ends; without one, the text stays empty and a
    // blank line is printed.
    CComPtr<IErrorInfo> info;
    CComBSTR text;
    if (GetErrorInfo(0, &info) == S_OK && info) (void)info->GetDescription(&text);
    std::fprintf(stderr, "%s\n", text.ToQString().toUtf8().constData());
  }
  // E_FAIL gives "failed 80004005"; the "ok" format ignores the extra argument.
  std::printf(SUCCEEDED(hr) ? "ok\n" : "failed %08x\n", static_cast<unsigned>(hr));
  std::fflush(stdout);
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace peersession
