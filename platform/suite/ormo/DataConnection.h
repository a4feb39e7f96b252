// The data connection: one data folder, its scope over the process's data
// folder, and its event sinks.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/registration.h"
#include "suite/vyDataConnection.h"

#include <QString>
#include <map>
#include <vector>

// Combines the connection and its scope in one COM object, so both interfaces work on the same
// folder. The class uses the single-threaded model and its fields have no lock. An object can be
// entered several times, and its final release undoes a scope left open.
class CDataConnection
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDataConnection, &vyDataConnection::CLSID_DataConnection>,
      public IDispatchImpl<IDataConnection, &IIDOf<IDataConnection>, &vyDataConnection::LIBID_vyDataConnection>,
      public IDispatchImpl<vyDataConnection::IDataConnectionScope, &IIDOf<vyDataConnection::IDataConnectionScope>,
                           &vyDataConnection::LIBID_vyDataConnection> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataConnection::CLSID_DataConnection, vyDataConnection::kDataConnectionProgId,
                              "Suite Data Connection")
  VY_COM_INTERFACES(CDataConnection,
                    VY_COM_ENTRY(IDataConnection),
                    VY_COM_ENTRY2(IDispatch, IDataConnection),
                    VY_COM_ENTRY(vyDataConnection::IDataConnectionScope))

  void FinalRelease();

  // IDataConnection
  HRESULT Connect(BSTR folder) override;
  HRESULT get_DataFolder(BSTR* folder) override;
  HRESULT get_ConnectionString(BSTR* text) override;
  HRESULT AdviseConnectionEvents(vyDataConnection::IConnectionEvents* sink, DWORD* cookie) override;
  HRESULT UnadviseConnectionEvents(DWORD cookie) override;
  HRESULT get_IsConnected(VARIANT_BOOL* connected) override;

  // IDataConnectionScope
  HRESULT Enter() override;
  HRESULT Leave() override;

 private:
  enum class Event { Connected, Disconnected };
  void Notify(Event event);
  void RestoreProcessFolder();

  // Changed only by Connect, which stores an absolute, cleaned path.
  QString folder_;  // empty until connected
  // Holds a reference to each sink until its cookie is unadvised or this object is destroyed.
  std::map<DWORD, CComPtr<vyDataConnection::IConnectionEvents>> sinks_;
  DWORD nextCookie_ = 1;
  // Counts Enter calls not yet matched by Leave; Leave refuses to take it below 0.
  int scopeDepth_ = 0;
  // Meaningful only while scopeDepth_ is above 0: the outermost Enter fills it in and the matching
  // Leave puts it back.
  QString folderBeforeScope_;
};
