// The bookmark of a pricing-view row.  Unlike most bookmarks it has a class
// object of its own, and it offers a connection point through which nothing
// is ever fired.
#pragma once

#include "CMultiDispatch.h"
#include "com/connpt.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/BookmarkImpl.h"
#include "vyComErrorImpl.h"

// The bookmark's event interface: a dispatch interface without members.
struct _ICEPricingViewBookmarkEvents : IDispatch {};
template <>
inline constexpr IID IIDOf<_ICEPricingViewBookmarkEvents> = MakeGuid("8148E756-6248-4D95-904A-93AB76E8E161");

class CCEPricingViewBookmark;
using CProxy_ICEPricingViewBookmarkEvents =
    IConnectionPointImpl<CCEPricingViewBookmark, &IIDOf<_ICEPricingViewBookmarkEvents>>;

class CCEPricingViewBookmark
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCEPricingViewBookmark, &CLSID_CEPricingViewBookmark>,
      public ISupportErrorInfo,
      public IConnectionPointContainerImpl<CCEPricingViewBookmark, CProxy_ICEPricingViewBookmarkEvents>,
      public CProxy_ICEPricingViewBookmarkEvents,
      public CBookmarkImpl<CCEPricingViewBookmark>,
      public IDataSourceBookmarkImpl<CCEPricingViewBookmark>,
      public vyLogComErrorImpl<CCEPricingViewBookmark> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingViewBookmark";

  VY_COM_INTERFACES(CCEPricingViewBookmark,
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerDataAccess::IDataSourceBookmark),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(IConnectionPointContainer),
                    VY_COM_ENTRY_IID(CLSID_CEPricingViewBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark))
  VY_MULTI_DISPATCH(CCEPricingViewBookmark, vyMiddleLayerDataAccess::IDataSourceBookmark)

  static QString GetRegistryScript();
};
