// The security manager of the current user: rights read from the rights store
// of the data folder of its connection.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyAuthInterfaces.h"

// Needs its data connection before HasAccess is called, since the connection determines the data
// folder whose rights are read. The user name and the credential check do not use that folder.
// Callers must tell a failed HasAccess from a denied right, as both leave the flag at
// VARIANT_FALSE.
class CSecurity
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CSecurity, &vyAuthInterfaces::CLSID_Security>,
      public IDispatchImpl<ISecurity, &IIDOf<ISecurity>, &vyAuthInterfaces::LIBID_vyAuthInterfaces>,
      public vysuite::RequireDataConnectionImpl,
      public vyAuthInterfaces::ICredentialCheck {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAuthInterfaces::CLSID_Security, vyAuthInterfaces::kSecurityProgId,
                              "Suite Security Manager")
  VY_COM_INTERFACES(CSecurity,
                    VY_COM_ENTRY(ISecurity),
                    VY_COM_ENTRY2(IDispatch, ISecurity),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyAuthInterfaces::ICredentialCheck))

  HRESULT HasAccess(BSTR right, BSTR kind, VARIANT_BOOL* allowed) override;
  // Gives the same name that HasAccess looks up in the store; the caller frees the string.
  HRESULT get_UserName(BSTR* name) override;

  // ICredentialCheck
  HRESULT CheckCredentials(BSTR userName, BSTR password, long* answer) override;
};
