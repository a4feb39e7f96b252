// Opens a pricing-view data source on a data folder without a view file, in
// a process of its own whose name file gives the view file the name it is
// asked to: the data source must make the file only inside the data folder.
//
//   alterstore_viewpeer <data folder> <view file name>
//
// Prints the HRESULT of the open in hexadecimal.  The registry and module
// paths come from the environment of the test that starts it.

#include "com/ptr.h"
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

HRESULT OpenViews(const QString& folder) {
  CComPtr<IDataConnection> connection;
  HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection);
  if (SUCCEEDED(hr)) hr = connection->Connect(CComBSTR(folder));
  CComPtr<IFactoryManager> factories;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &factories);
  CComPtr<vyMiddleLayerDataAccess::IDataSource> views;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(CLSID_CEPricingViewDataSource, nullptr, CLSCTX_ALL, &views);
  if (FAILED(hr)) return hr;
  CComQIPtr<vyDataConnection::IRequireDataConnection> needsConnection(views.p);
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needsFactories(views.p);
  if (FAILED(hr = needsConnection->put_DataConnection(connection))) return hr;
  if (FAILED(hr = needsFactories->SetFactoryManager(factories))) return hr;
  hr = views->Open();
  if (SUCCEEDED(hr)) views->Close();
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 3) return 1;
  // The name file's entry for the view file, before the library that
  // declares the module's files is loaded.
  vyioFileDecl views;
  views.code = QStringLiteral("QZV");
  views.baseName = arguments[2];
  if (!vyioFileKinds::Declare(views)) return 1;
  vyPath::SetDataFolder(arguments[1]);
  if (FAILED(CoInitialize(nullptr))) return 1;
  const HRESULT hr = OpenViews(arguments[1]);
  QTextStream(stdout) << QString::number(static_cast<quint32>(hr), 16) << Qt::endl;
  CoUninitialize();
  return 0;
}
