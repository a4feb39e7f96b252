// The object initializer: hands new objects the data connection and the
// security manager it was given (objects that already have a connection keep
// theirs), and answers them when asked.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyOrmoSuiteManager.h"

// Plays both sides of the exchange: it receives a connection and a security manager through the
// same two "require" interfaces that it looks for on the objects it initializes. Set both before
// objects are created, because InitObject passes on only what is held at that moment and does not
// revisit earlier objects.
class CObjInitializer : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CObjInitializer, &vyOrmoObjInitializer::CLSID_ObjInitializer>,
                        public vyOrmoObjInitializer::IObjInitializer,
                        public IObjectInitializer,
                        public vyOrmoObjInitializer::IObjInitializerServices,
                        public vysuite::RequireDataConnectionImpl,
                        public IDispatchImpl<vyAuthInterfaces::IRequireSecurity> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyOrmoObjInitializer::CLSID_ObjInitializer, vyOrmoObjInitializer::kObjInitializerProgId,
                              "Suite Object Initializer")
  VY_COM_INTERFACES(CObjInitializer,
                    VY_COM_ENTRY(vyOrmoObjInitializer::IObjInitializer),
                    VY_COM_ENTRY(IObjectInitializer),
                    VY_COM_ENTRY(vyOrmoObjInitializer::IObjInitializerServices),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity))

  // IObjInitializer
  HRESULT put_ClientID(BSTR clientId) override;
  HRESULT get_ClientID(BSTR* clientId) override;

  // IObjectInitializer
  HRESULT InitObject(IUnknown* object) override;

  // IObjInitializerServices
  HRESULT get_DataConnection(IDataConnection** connection) override {
    // The qualified name selects the base's getter; an unqualified call would come back to this
    // override and recurse without end.
    return RequireDataConnectionImpl::get_DataConnection(connection);
  }
  HRESULT get_SecurityManager(ISecurity** security) override;

  // IRequireSecurity
  HRESULT SetSecurityManager(ISecurity* security) override;

 private:
  // Answers S_OK without doing anything when no connection is held or the object does not take
  // one.
  HRESULT GiveConnection(IUnknown* object);
  // Unlike the connection, the security manager is set without asking whether the object already
  // has one.
  HRESULT GiveSecurity(IUnknown* object);

  QString clientId_;
  // Null until one is set; setting null again makes GiveSecurity skip every object.
  CComPtr<ISecurity> security_;
};
