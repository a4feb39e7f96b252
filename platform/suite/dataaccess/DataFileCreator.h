// The data-file creator (vyDataFileCreator.h).
#pragma once

#include "com/atlbase.h"
#include "suite/dataaccess/vyDataFileCreator.h"
#include "suite/registration.h"

// Makes a data file in two steps. SetFile checks and keeps a path with a file kind, and Create
// then makes that kind's file in the path's folder. Create fails with E_INVALIDARG while no path
// is set, or when the path's file name is not the kind's own.
class CDataFileCreator
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDataFileCreator, &vyDataFileCreation::CLSID_DataFileCreator>,
      public IDispatchImpl<vyDataFileCreation::IDataFileCreator, &IIDOf<vyDataFileCreation::IDataFileCreator>> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFileCreation::CLSID_DataFileCreator, vyDataFileCreation::kDataFileCreatorProgId,
                              "Suite Data File Creator")
  VY_COM_INTERFACES(CDataFileCreator, VY_COM_ENTRY(vyDataFileCreation::IDataFileCreator),
                    VY_COM_ENTRY2(IDispatch, vyDataFileCreation::IDataFileCreator))

  HRESULT SetFile(BSTR path, BSTR code) override;
  HRESULT get_Path(BSTR* path) override;
  HRESULT Create() override;

 private:
  // Set together with code_ after both arguments pass, so a refused SetFile leaves the earlier
  // pair as it was.
  QString path_;
  QString code_;
};
