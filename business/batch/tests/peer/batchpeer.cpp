// A caller of the batch numbers in a process of its own: it makes a new
// batch object by its ProgID for every number, as the suite's callers do,
// and prints each number it got, one a line.
//
//   alterwise_batchpeer <data folder> <count>
//
// Exit status 0 when every number was handed out.  The registry and module
// paths come from the environment of the test that starts it.

#include "business/batch/IBatch.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vycommon/paths.h"
#include "vyDataAccess.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// A factory manager whose objects reach the data folder.
HRESULT MakeFactoryManager(const QString& folder, CComPtr<IFactoryManager>& manager) {
  CComPtr<IDataConnection> connection;
  HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection);
  if (FAILED(hr) || FAILED(hr = connection->Connect(CComBSTR(folder)))) return hr;
  if (FAILED(hr = CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager))) return hr;
  CComPtr<IObjectInitializer> initializer;
  hr = CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer);
  if (FAILED(hr)) return hr;
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
  if (!needs || FAILED(hr = needs->put_DataConnection(connection))) return FAILED(hr) ? hr : E_NOINTERFACE;
  return manager->AddInitializer(CComBSTR(u"ObjInitializer"), initializer);
}

HRESULT NextBatch(IFactoryManager* manager, QString* number) {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(QStringLiteral("Brackwater.ChangeManagement.Batch"), &clsid);
  CComPtr<IBatch> batch;
  if (FAILED(hr) || FAILED(hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &batch))) return hr;
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(batch.p);
  if (FAILED(hr = needs->SetFactoryManager(manager))) return hr;
  CComBSTR taken;
  if (FAILED(hr = batch->get_Batch(&taken))) return hr;
  *number = taken.ToQString();
  return S_OK;
}

int Run(const QString& folder, long count) {
  vyPath::SetDataFolder(folder);
  CComPtr<IFactoryManager> manager;
  if (FAILED(MakeFactoryManager(folder, manager))) return 2;
  QTextStream out(stdout);
  for (long i = 0; i < count; ++i) {
    QString number;
    if (FAILED(NextBatch(manager, &number))) return 3;
    out << number << Qt::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 3 || FAILED(CoInitialize(nullptr))) return 1;
  const int result = Run(arguments[1], arguments[2].toLong());
  CoUninitialize();
  return result;
}
