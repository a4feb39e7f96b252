// The suite manager and its object initializer: the root of the suite's
// objects in a process.
//
// The suite manager answers IObjectFactory itself (its factory is the one of
// its factory manager).  Its factory manager holds, from the start, the
// suite's own object initializer under the name "vyOrmoObjInitializer.
// Initializer": that initializer hands every new object the suite manager's
// data connection and security manager, and answers them when asked.
#pragma once

#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"

namespace vyOrmoSuiteManager {

struct ISuiteManager : IUnknown {
  // Makes the security manager of the current user; S_OK when it exists
  // already.
  virtual HRESULT InitializeSecurity() = 0;
  // The data connection that the suite's objects are given (null: none).
  virtual HRESULT put_DataConnection(IDataConnection* connection) = 0;
  virtual HRESULT get_DataConnection(IDataConnection** connection) = 0;
  virtual HRESULT GetFactoryManager(IFactoryManager** manager) = 0;
};

// Whether the suite asks users to sign in, and the security manager that
// checks them.
struct ISuiteSecurityState : IUnknown {
  virtual HRESULT get_SecurityOn(VARIANT_BOOL* on) = 0;
  // The security manager (made as InitializeSecurity makes it), with a
  // reference.
  virtual HRESULT GetSecurity(ISecurity** security) = 0;
};

}  // namespace vyOrmoSuiteManager

namespace vyOrmoObjInitializer {

// The object initializer as its creator sets it up.
struct IObjInitializer : IUnknown {
  // The id of the client component (a GUID in brace form) that the
  // initializer works for.
  virtual HRESULT put_ClientID(BSTR clientId) = 0;
  virtual HRESULT get_ClientID(BSTR* clientId) = 0;
};

// The services the initializer hands to new objects.
struct IObjInitializerServices : IUnknown {
  // S_OK with null when it has none.
  virtual HRESULT get_DataConnection(IDataConnection** connection) = 0;
  virtual HRESULT get_SecurityManager(ISecurity** security) = 0;
};

}  // namespace vyOrmoObjInitializer

template <> inline constexpr IID IIDOf<vyOrmoSuiteManager::ISuiteManager> = MakeGuid("298E2FF9-5968-4F21-A257-3601EA4993B5");
template <> inline constexpr IID IIDOf<vyOrmoSuiteManager::ISuiteSecurityState> = MakeGuid("5DAD54C8-886C-4819-98E7-98C633FAAD2E");
template <> inline constexpr IID IIDOf<vyOrmoObjInitializer::IObjInitializer> = MakeGuid("75CCEF6E-6E94-42C6-AF28-0D9ADB945CD7");
template <> inline constexpr IID IIDOf<vyOrmoObjInitializer::IObjInitializerServices> = MakeGuid("52CDA040-32F1-4C35-8B8F-0006B5EBA50C");

namespace vyOrmoSuiteManager {
inline constexpr CLSID CLSID_SuiteManager = MakeGuid("90E864FC-5875-44CD-83CD-295F8243A61D");
inline constexpr char kSuiteManagerProgId[] = "VYOrmoSuiteManager.SuiteManager";
}  // namespace vyOrmoSuiteManager

namespace vyOrmoObjInitializer {
inline constexpr CLSID CLSID_ObjInitializer = MakeGuid("77D095DD-F28A-4B90-85B8-10B1AAD475EA");
inline constexpr char kObjInitializerProgId[] = "vyOrmoObjInitializer.Initializer";
}  // namespace vyOrmoObjInitializer
