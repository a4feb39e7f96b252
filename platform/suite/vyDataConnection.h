// The data connection: which data folder the suite's objects work in.
//
// A connection is connected to one folder at a time.  Its scope interface
// makes the connection's folder the process's data folder between Enter and
// Leave (nested scopes count), so that data-file work opened by code inside
// the scope lands in the connection's folder.  Sinks registered for
// connection events hear when the connection is made and when it ends.
#pragma once

#include "com/dispatch.h"

namespace vyDataConnection {

struct IConnectionEvents : IDispatch {
  virtual HRESULT OnConnected() = 0;
  virtual HRESULT OnDisconnected() = 0;
};

struct IDataConnection : IDispatch {
  // Connects to an existing folder (a relative path is taken from the
  // current folder).  E_INVALIDARG for an empty name; the HRESULT of "path
  // not found" for a folder that does not exist; the connection is then
  // unchanged.  Connecting to another folder ends the old connection first.
  virtual HRESULT Connect(BSTR folder) = 0;
  // The folder's full path; an empty text before Connect.
  virtual HRESULT get_DataFolder(BSTR* folder) = 0;
  // A text that names the connection ("Data Folder=<full path>"); equal
  // texts mean the same data.  Empty before Connect.
  virtual HRESULT get_ConnectionString(BSTR* text) = 0;
  virtual HRESULT AdviseConnectionEvents(IConnectionEvents* sink, DWORD* cookie) = 0;
  // E_INVALIDARG for an unknown cookie.
  virtual HRESULT UnadviseConnectionEvents(DWORD cookie) = 0;
  virtual HRESULT get_IsConnected(VARIANT_BOOL* connected) = 0;
};

// Enter and Leave pair up; Leave without Enter answers E_UNEXPECTED.
struct IDataConnectionScope : IDispatch {
  virtual HRESULT Enter() = 0;
  virtual HRESULT Leave() = 0;
};

// Objects that work on the data of a connection take it through this.
struct IRequireDataConnection : IDispatch {
  virtual HRESULT get_DataConnection(IDataConnection** connection) = 0;
  virtual HRESULT put_DataConnection(IDataConnection* connection) = 0;
};

}  // namespace vyDataConnection

template <> inline constexpr IID IIDOf<vyDataConnection::IConnectionEvents> = MakeGuid("33752411-24A6-48D1-B3A2-C92B5CFED427");
template <> inline constexpr IID IIDOf<vyDataConnection::IDataConnection> = MakeGuid("6AD7CA27-5555-4902-B530-E9C920AE6EF8");
template <> inline constexpr IID IIDOf<vyDataConnection::IDataConnectionScope> = MakeGuid("2BCA919F-236B-45A6-A9D4-152A28ACD6F2");
template <> inline constexpr IID IIDOf<vyDataConnection::IRequireDataConnection> = MakeGuid("8099508D-AAA3-4590-90A5-E0E231CA79F9");

namespace vyDataConnection {
inline constexpr GUID LIBID_vyDataConnection = MakeGuid("0331182C-14F8-4EA0-940E-464C49EF43D9");
inline constexpr CLSID CLSID_DataConnection = MakeGuid("39B3CF17-78A1-4A2A-A693-CCAEA35CB769");
inline constexpr char kDataConnectionProgId[] = "vyDataConnection.DataConnection";
}  // namespace vyDataConnection

using vyDataConnection::IDataConnection;

VY_DISPATCH_TABLE(vyDataConnection::IConnectionEvents,
                  DispMethod<&vyDataConnection::IConnectionEvents::OnConnected>("OnConnected", 1),
                  DispMethod<&vyDataConnection::IConnectionEvents::OnDisconnected>("OnDisconnected", 2))

VY_DISPATCH_TABLE(vyDataConnection::IDataConnection,
                  DispMethod<&vyDataConnection::IDataConnection::Connect>("Connect", 1),
                  DispGet<&vyDataConnection::IDataConnection::get_DataFolder>("DataFolder", 2),
                  DispGet<&vyDataConnection::IDataConnection::get_ConnectionString>("ConnectionString", 3),
                  DispGet<&vyDataConnection::IDataConnection::get_IsConnected>("IsConnected", 6).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyDataConnection::IDataConnectionScope,
                  DispMethod<&vyDataConnection::IDataConnectionScope::Enter>("Enter", 1),
                  DispMethod<&vyDataConnection::IDataConnectionScope::Leave>("Leave", 2))

VY_DISPATCH_TABLE(vyDataConnection::IRequireDataConnection)
