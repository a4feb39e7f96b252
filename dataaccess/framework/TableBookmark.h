// The bookmark classes of the table data sources: each is this template
// over its own class B, which supplies
//   static constexpr char kEventLogSource[];   "Brackwater.ChangeManagement." + the coclass
//   static constexpr char kCoclass[];          the coclass name, as its ProgIDs end
//   static constexpr char kDescription[];      the registry description
//   static constexpr bool kHasClassObject;     whether it may be created by CLSID
// A bookmark without a class object is made only by its data source
// (CreateBookmark) and by Clone; one made by CLSID marks no row and answers
// E_FAIL until a data source fills it.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/framework/BookmarkImpl.h"
#include "dataaccess/framework/Registration.h"
#include "vyComErrorImpl.h"

template <class B, const CLSID* Clsid>
class CTableBookmark : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<B, Clsid>,
                       public ISupportErrorInfo,
                       public CBookmarkImpl<B>,
                       public IDataSourceBookmarkImpl<B>,
                       public vyLogComErrorImpl<B> {
 public:
  VY_COM_INTERFACES(CTableBookmark,
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY_IID(*Clsid, vyMiddleLayerDataAccess::IDataSourceBookmark))
  VY_MULTI_DISPATCH(CTableBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark)

  static QString GetRegistryScript() { return DataSourceClassScript(*Clsid, B::kCoclass, B::kDescription); }

  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if constexpr (B::kHasClassObject) {
      return CComCoClass<B, Clsid>::CreateInstance(outer, iid, out);
    } else {
      if (!out) return E_POINTER;
      *out = nullptr;
      return CLASS_E_CLASSNOTAVAILABLE;
    }
  }
};
