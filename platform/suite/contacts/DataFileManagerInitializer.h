// The data-file manager's initializer (see vyDataFileManagerInitializer.h).
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/contacts/vyDataFileManagerInitializer.h"
#include "suite/registration.h"
#include "suite/vyFactoryManager.h"

class CDataFileManagerInitializer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDataFileManagerInitializer, &vyDataFileManager::CLSID_DataFileManagerInitializer>,
      public IObjectInitializer,
      public IDispatchImpl<vyDataFileManager::IDataFileManagerInitializer,
                           &IIDOf<vyDataFileManager::IDataFileManagerInitializer>,
                           &vyDataFileManager::LIBID_vyDataFileManagerInitializer> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFileManager::CLSID_DataFileManagerInitializer,
                              vyDataFileManager::kDataFileManagerInitializerProgId, "Data File Manager Initializer")
  VY_COM_INTERFACES(CDataFileManagerInitializer,
                    VY_COM_ENTRY(IObjectInitializer),
                    VY_COM_ENTRY(vyDataFileManager::IDataFileManagerInitializer),
                    VY_COM_ENTRY2(IDispatch, vyDataFileManager::IDataFileManagerInitializer))

  // Gives the held manager to an object that takes one; S_OK for an object
  // that takes none, and while no manager is held.
  HRESULT InitObject(IUnknown* object) override;
  HRESULT putref_DataFileManager(IUnknown* manager) override;
  HRESULT get_DataFileManager(IUnknown** manager) override;

 private:
  CComPtr<IUnknown> manager_;
};
