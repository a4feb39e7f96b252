// The part of a suite object that takes a data connection, and the data folder
// it then works in.
#pragma once

#include "com/ptr.h"
#include "suite/vyDataConnection.h"

#include <QString>

namespace vysuite {

// The connection's folder; the process's data folder for a null or
// unconnected connection.
QString DataFolderOf(IDataConnection* connection);
// The connection's connection string; empty for null.
QString ConnectionStringOf(IDataConnection* connection);

class RequireDataConnectionImpl : public IDispatchImpl<vyDataConnection::IRequireDataConnection> {
 public:
  HRESULT get_DataConnection(IDataConnection** connection) override;
  HRESULT put_DataConnection(IDataConnection* connection) override;

  // The folder this object's data is in.
  QString DataFolder() const { return DataFolderOf(connection_); }
  IDataConnection* Connection() const { return connection_; }

 private:
  CComPtr<IDataConnection> connection_;
};

}  // namespace vysuite
