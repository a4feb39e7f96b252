// The data-file resolver (paths of data files by code, in the folder of its
// connection) and its initializer (hands the resolver to new objects that
// take one).
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyDataFileResolver.h"

class CDataFileResolver
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDataFileResolver, &vyDataFileResolver::CLSID_DataFileResolver>,
      public IDispatchImpl<IDataFileResolver>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFileResolver::CLSID_DataFileResolver, vyDataFileResolver::kResolverProgId,
                              "Suite Data File Resolver")
  VY_COM_INTERFACES(CDataFileResolver,
                    VY_COM_ENTRY(IDataFileResolver),
                    VY_COM_ENTRY2(IDispatch, IDataFileResolver),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT ResolvePath(BSTR code, BSTR* path) override;
  HRESULT FileExists(BSTR code, VARIANT_BOOL* exists) override;

 private:
  // The path of the file of `code`; empty for an unknown code.
  QString PathOf(BSTR code) const;
};

class CDataFileResolverInitializer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDataFileResolverInitializer, &vyDataFileResolver::CLSID_DataFileResolverInitializer>,
      public vyDataFileResolver::IDataFileResolverInitializer,
      public IObjectInitializer {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFileResolver::CLSID_DataFileResolverInitializer,
                              vyDataFileResolver::kResolverInitializerProgId, "Suite Data File Resolver Initializer")
  VY_COM_INTERFACES(CDataFileResolverInitializer,
                    VY_COM_ENTRY(vyDataFileResolver::IDataFileResolverInitializer),
                    VY_COM_ENTRY(IObjectInitializer))

  HRESULT put_Resolver(IDataFileResolver* resolver) override;
  HRESULT InitObject(IUnknown* object) override;

 private:
  CComPtr<IDataFileResolver> resolver_;
};
