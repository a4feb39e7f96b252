// What a data source takes from its creator: the data connection (whose open
// and closed state it follows), the transaction-group initializer and the
// data-file manager.
//
// Each template is a base of the data-source class T and reaches the rest of
// T through it.  T answers CanChangeDataConnection() (a data source: while
// it is closed) and reports through vyLogComErrorImpl.
#pragma once

#include "CMultiDispatch.h"

#include "com/atlbase.h"
#include "com/ptr.h"
#include "vyComErrorImpl.h"
#include "vyDataAccess.h"

// Follows the data connection's state: the connection counts as closed until
// it is found connected or says so.
template <class T>
class IConnectionEventsImpl : public CDualInterface<vyDataConnection::IConnectionEvents> {
 public:
  virtual ~IConnectionEventsImpl() = default;

  HRESULT OnConnected() override {
    connectionClosed_ = false;
    return S_OK;
  }
  HRESULT OnDisconnected() override {
    connectionClosed_ = true;
    return S_OK;
  }

  // Asks the connection whether it is connected.
  HRESULT InitializeConnectionEvents(IDataConnection* connection) {
    if (!connection) return E_POINTER;
    VARIANT_BOOL connected = VARIANT_FALSE;
    const HRESULT hr = connection->get_IsConnected(&connected);
    if (FAILED(hr)) return hr;
    connectionClosed_ = connected == VARIANT_FALSE;
    return S_OK;
  }
  bool IsConnectionClosed() const { return connectionClosed_; }

 private:
  bool connectionClosed_ = true;
};

namespace vyDataSourceSupport {

// The sink that a data source advises to its connection: it passes the
// connection's notifications on to the data source while the data source
// lives, so that the connection never holds the data source itself.
class CConnectionEventsForwarder
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<vyDataConnection::IConnectionEvents, &IIDOf<vyDataConnection::IConnectionEvents>> {
 public:
  VY_COM_INTERFACES(CConnectionEventsForwarder, VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY2(IDispatch, vyDataConnection::IConnectionEvents))

  void Attach(vyDataConnection::IConnectionEvents* target) { target_ = target; }
  void Detach() { target_ = nullptr; }

  HRESULT OnConnected() override { return target_ ? target_->OnConnected() : S_OK; }
  HRESULT OnDisconnected() override { return target_ ? target_->OnDisconnected() : S_OK; }

 private:
  vyDataConnection::IConnectionEvents* target_ = nullptr;
};

}  // namespace vyDataSourceSupport

// Row data sources advise their connection's events and follow them.
template <class T>
struct DataSource_DataConnectionPolicies {
  static constexpr bool kFollowsConnection = true;
};
// Data sources that only keep the connection (the batch data source).
template <class T>
struct NoOp_DataConnectionPolicies {
  static constexpr bool kFollowsConnection = false;
};

template <class T, class Policies = DataSource_DataConnectionPolicies<T>>
class IRequireDataConnectionImpl : public CDualInterface<vyDataConnection::IRequireDataConnection> {
 public:
  virtual ~IRequireDataConnectionImpl() {
    UnAdviseConnectionEvents();
    if (forwarder_) forwarder_->Detach();
  }

  HRESULT get_DataConnection(IDataConnection** connection) override {
    if (!connection) return E_POINTER;
    return connection_.CopyTo(connection);
  }
  // Refused with message 207, keeping the held connection, when a
  // connection is held and T does not allow the change now.
  HRESULT put_DataConnection(IDataConnection* connection) override {
    T& self = static_cast<T&>(*this);
    if (connection_ && !self.CanChangeDataConnection()) {
      return T::template ReportMiddleLayerError<vyDataConnection::IRequireDataConnection>(
          E_FAIL, 207, "IRequireDataConnectionImpl::put_DataConnection()");
    }
    scope_.Release();
    connection_ = connection;
    return S_OK;
  }

  IDataConnection* DataConnection() const { return connection_; }
  bool HasDataConnection() const { return connection_ != nullptr; }
  // The connection's scope interface, taken on first use and kept.
  vyDataConnection::IDataConnectionScope* GetDataConnectionScope() {
    if (!scope_ && connection_) connection_.QueryInterface(&scope_);
    return scope_;
  }

  HRESULT AdviseConnectionEvents() {
    T& self = static_cast<T&>(*this);
    if (!connection_) return E_FAIL;
    if constexpr (Policies::kFollowsConnection) {
      if (!forwarder_) {
        using Forwarder = CComObjectNoLock<vyDataSourceSupport::CConnectionEventsForwarder>;
        Forwarder* made = nullptr;
        const HRESULT hr = Forwarder::CreateInstance(&made);
        if (FAILED(hr)) return hr;
        forwarder_ = made;
        forwarder_->Attach(static_cast<vyDataConnection::IConnectionEvents*>(&self));
      }
      DWORD cookie = 0;
      const HRESULT hr = connection_->AdviseConnectionEvents(forwarder_, &cookie);
      if (FAILED(hr)) return hr;
      cookie_ = cookie;
    }
    return self.InitializeConnectionEvents(connection_);
  }
  HRESULT UnAdviseConnectionEvents() {
    if (cookie_ == 0 || !connection_) return S_OK;
    const HRESULT hr = connection_->UnadviseConnectionEvents(cookie_);
    if (SUCCEEDED(hr)) cookie_ = 0;
    return hr;
  }
  DWORD AdviseCookie() const { return cookie_; }

 private:
  CComPtr<IDataConnection> connection_;
  CComPtr<vyDataConnection::IDataConnectionScope> scope_;
  CComPtr<vyDataSourceSupport::CConnectionEventsForwarder> forwarder_;
  DWORD cookie_ = 0;
};

template <class T>
class IRequireTransactionGroupInitializationImpl
    : public CDualInterface<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> {
 public:
  virtual ~IRequireTransactionGroupInitializationImpl() = default;

  HRESULT get_TransactionGroupInitializer(IUnknown** initializer) override {
    if (!initializer) return E_POINTER;
    return initializer_.CopyTo(initializer);
  }
  HRESULT put_TransactionGroupInitializer(IUnknown* initializer) override {
    if (!initializer) return E_INVALIDARG;
    initializer_ = initializer;
    return S_OK;
  }

  bool HasTransactionGroupInitializer() const { return initializer_ != nullptr; }
  // The transaction group to open data files in: 0 without an initializer;
  // the initializer's failure when it cannot tell.
  HRESULT GetTransactionGroup(short* group) const {
    if (!group) return E_POINTER;
    *group = 0;
    if (!initializer_) return S_OK;
    CComQIPtr<vyTransactionGroup::ITransactionGroupInitializer> groups(initializer_.p);
    if (!groups) return E_NOINTERFACE;
    return groups->get_TransactionGroup(group);
  }
  void ReleaseTransactionGroupInitializer() { initializer_.Release(); }

 private:
  CComPtr<IUnknown> initializer_;
};

// The document data sources register their data file with the data-file
// manager when they get it, and take the file's number from it at open.
template <class T>
class IRequireDataFileManagerImpl : public CDualInterface<vyDataFileManager::IRequireDataFileManager> {
 public:
  virtual ~IRequireDataFileManagerImpl() = default;

  HRESULT SetDataFileManager(IUnknown* manager) override {
    try {
      if (!manager) {
        return T::template ReportMiddleLayerError<vyDataFileManager::IRequireDataFileManager>(
            E_INVALIDARG, 154, "IRequireDataFileManager::SetDataFileManager()");
      }
      manager_ = manager;
      return static_cast<T&>(*this).AddResourcesToDataFileManager();
    } catch (...) {
      return T::template ReportMiddleLayerError<vyDataFileManager::IRequireDataFileManager>(
          E_ABORT, 151, "IRequireDataFileManager::SetDataFileManager()");
    }
  }

  IUnknown* DataFileManager() const { return manager_; }

  // Registers (code, group, record length) unless it is there already.
  HRESULT AddDataFileResource(const QString& code, short group, short recordLength, const char* method) {
    if (!manager_) return T::ReportClasslessError(E_FAIL, QStringLiteral("Data File Manager not created."), method);
    CComQIPtr<vyDataFileManager::IDataFileManager> files(manager_.p);
    if (!files) return T::ReportClasslessError(E_FAIL, QStringLiteral("Data File Resources could not be added."), method);
    const CComBSTR fileCode(code);
    CComPtr<vyDataFileManager::IDataFileReference> reference;
    if (files->GetDataFileReference(fileCode, group, recordLength, &reference) == S_OK) return S_OK;
    return files->AddDataFileReference(fileCode, group, recordLength);
  }
  // The number of the registered file; S_OK with the number untouched when
  // there is no manager or it is not the suite's.
  HRESULT RetrieveFileNum(const QString& code, short group, short recordLength, short* fileNumber,
                          const char* method) {
    CComQIPtr<vyDataFileManager::IDataFileManager> files(manager_.p);
    if (!files) return S_OK;
    const CComBSTR fileCode(code);
    CComPtr<vyDataFileManager::IDataFileReference> reference;
    if (files->GetDataFileReference(fileCode, group, recordLength, &reference) == S_OK && reference &&
        reference->get_FileNumber(fileNumber) == S_OK) {
      return S_OK;
    }
    return T::ReportClasslessError(E_FAIL, code + QStringLiteral(" file is not open."), method);
  }

 private:
  CComPtr<IUnknown> manager_;
};
