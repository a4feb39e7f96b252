// The bookmark of an add-on row.  Registered, but made only by the add-on
// data source (CreateBookmark) and by Clone: it has no class object.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/BookmarkImpl.h"
#include "vyComErrorImpl.h"

class CAddonBookmark : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CAddonBookmark, &CLSID_AddonBookmark>,
                       public ISupportErrorInfo,
                       public CBookmarkImpl<CAddonBookmark>,
                       public IDataSourceBookmarkImpl<CAddonBookmark>,
                       public vyLogComErrorImpl<CAddonBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.AddonBookmark";

  VY_COM_INTERFACES(CAddonBookmark,
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY_IID(CLSID_AddonBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark))
  VY_MULTI_DISPATCH(CAddonBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark)

  static QString GetRegistryScript();
  // No class object: creation by CLSID is refused.
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);
};
