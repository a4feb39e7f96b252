// A scope of the data connection: entered when made, left when it ends (also
// when an exception passes), so that data-file work inside it happens in the
// connection's data folder.
#pragma once

#include "com/ptr.h"
#include "suite/vyDataConnection.h"

class CDataConnectionScope {
 public:
  // Enters the scope interface (nothing for null).
  explicit CDataConnectionScope(vyDataConnection::IDataConnectionScope* scope) : scope_(scope) {
    if (scope_) scope_->Enter();
  }
  // Enters the scope of a connection (nothing for null or a connection
  // without a scope interface).
  explicit CDataConnectionScope(IDataConnection* connection) {
    if (connection) connection->QueryInterface(IIDOf<vyDataConnection::IDataConnectionScope>,
                                               reinterpret_cast<void**>(&scope_));
    if (scope_) scope_->Enter();
  }
  ~CDataConnectionScope() {
    if (scope_) scope_->Leave();
  }
  CDataConnectionScope(const CDataConnectionScope&) = delete;
  CDataConnectionScope& operator=(const CDataConnectionScope&) = delete;

 private:
  CComPtr<vyDataConnection::IDataConnectionScope> scope_;
};
