// A user of the batch data source in a process of its own: it hands out
// batch numbers the way the business objects do (read the last batch, write
// the next one, each time through a new data source) and prints each number
// it got, one a line.
//
//   alterstore_batchpeer <data folder> <count>
//
// Exit status 0 when every number was handed out.  The registry and module
// paths come from the environment of the test that starts it.

#include "com/ptr.h"
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/batch/BatchDataSource.h"
#include "suite/vyDataConnection.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

HRESULT NextBatch(IDataConnection* connection, long* number) {
  CComPtr<IBatchDataSource> batches;
  HRESULT hr = CoCreateInstance(CLSID_BatchDataSource, nullptr, CLSCTX_ALL, &batches);
  if (FAILED(hr)) return hr;
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(batches.p);
  if (FAILED(hr = needs->put_DataConnection(connection))) return hr;
  CComBSTR last;
  if (FAILED(hr = batches->get_LastBatch(&last))) return hr;
  *number = last.ToQString().toLong() + 1;
  return batches->put_LastBatch(CComBSTR(QString::number(*number)));
}

int Run(const QString& folder, long count) {
  vyPath::SetDataFolder(folder);
  CComPtr<IDataConnection> connection;
  if (FAILED(CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection)) ||
      FAILED(connection->Connect(CComBSTR(folder)))) {
    return 2;
  }
  QTextStream out(stdout);
  for (long i = 0; i < count; ++i) {
    long number = 0;
    if (FAILED(NextBatch(connection, &number))) return 3;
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
