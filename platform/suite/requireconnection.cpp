#include "suite/requireconnection.h"

#include "com/bstr.h"
#include "suite/datafolder.h"

namespace vysuite {

QString DataFolderOf(IDataConnection* connection) {
  VARIANT_BOOL connected = VARIANT_FALSE;
  CComBSTR folder;
  if (connection && SUCCEEDED(connection->get_IsConnected(&connected)) && connected == VARIANT_TRUE &&
      SUCCEEDED(connection->get_DataFolder(&folder)) && folder.Length() > 0)
    return folder.ToQString();
  return CurrentDataFolder();
}

QString ConnectionStringOf(IDataConnection* connection) {
  CComBSTR text;
  if (connection) connection->get_ConnectionString(&text);
  return text.ToQString();
}

HRESULT RequireDataConnectionImpl::get_DataConnection(IDataConnection** connection) {
  if (!connection) return E_POINTER;
  return connection_.CopyTo(connection);
}

HRESULT RequireDataConnectionImpl::put_DataConnection(IDataConnection* connection) {
  connection_ = connection;
  return S_OK;
}

}  // namespace vysuite
