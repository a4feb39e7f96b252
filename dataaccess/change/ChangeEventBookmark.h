// The bookmark of a change-event row.  Registered, but made only by the
// change-event data source (CreateBookmark) and by Clone: it has no class
// object.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/BookmarkImpl.h"
#include "vyComErrorImpl.h"

class CChangeEventBookmark : public CComObjectRootEx<CComSingleThreadModel>,
                             public CComCoClass<CChangeEventBookmark, &CLSID_ChangeEventBookmark>,
                             public ISupportErrorInfo,
                             public CBookmarkImpl<CChangeEventBookmark>,
                             public IDataSourceBookmarkImpl<CChangeEventBookmark>,
                             public vyLogComErrorImpl<CChangeEventBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventBookmark";

  VY_COM_INTERFACES(CChangeEventBookmark,
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY_IID(CLSID_ChangeEventBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark))
  VY_MULTI_DISPATCH(CChangeEventBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark)

  static QString GetRegistryScript();
  // No class object: creation by CLSID is refused.
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);
};
