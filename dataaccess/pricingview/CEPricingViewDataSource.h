// The pricing-view data source: the saved layouts of the change-event
// pricing grid (table 1 of the view file "QZV") with their grid columns
// (table 2, the property "Columns"), read and written by property, walked by
// pricing method and name (the default) or by id, and narrowed by pricing
// method.  It makes the view file when the data folder has none.
#pragma once

#include "CMultiDispatch.h"
#include "com/connpt.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/CursorFilter.h"
#include "dataaccess/framework/TableDataSource.h"
#include "dataaccess/framework/FactoryManagerSupport.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "dataaccess/framework/RowNavigation.h"
#include "dataaccess/framework/SortingSupport.h"
#include "dataaccess/pricingview/CEPricingViewBookmark.h"
#include "dataaccess/pricingview/CEPricingViewFilterTranslator.h"
#include "dataaccess/pricingview/CEPricingViewPropertyHandler.h"
#include "vyComErrorImpl.h"
#include "vycommon/datafile.h"

#include <memory>
#include <span>

// The class's own dual interface: no members of its own.
struct ICEPricingViewDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<ICEPricingViewDataSource> = MakeGuid("FE1EEB8D-27B5-4596-9753-906F04BC710C");
VY_DISPATCH_TABLE(ICEPricingViewDataSource)

// The data source's event interface: a dispatch interface without members.
struct _ICEPricingViewDataSourceEvents : IDispatch {};
template <>
inline constexpr IID IIDOf<_ICEPricingViewDataSourceEvents> = MakeGuid("7E2BCA50-691C-4412-86ED-AD8E11E3DA9F");

// The pricing-view filters, by filter id.
enum CEPricingViewFilters : long { CEPricingViewFilterNone = -1, CEPricingViewFilterMethod = 0 };

class CCEPricingViewDataSource;
using CProxy_ICEPricingViewDataSourceEvents =
    IConnectionPointImpl<CCEPricingViewDataSource, &IIDOf<_ICEPricingViewDataSourceEvents>>;

class CCEPricingViewDataSource
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCEPricingViewDataSource, &CLSID_CEPricingViewDataSource>,
      public CDualInterface<ICEPricingViewDataSource>,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<CCEPricingViewDataSource>,
      public CTableDataSourceImpl<CCEPricingViewDataSource, CCEPricingViewAccessor, CCEPricingViewPropertyHandler,
                                  CCEPricingViewCursor>,
      public IDataSourceImpl<CCEPricingViewDataSource>,
      public IConnectionEventsImpl<CCEPricingViewDataSource>,
      public IRequireDataConnectionImpl<CCEPricingViewDataSource>,
      public IRequireFactoryManagerImpl<CCEPricingViewDataSource>,
      public ISupportPropertyTypeInfoImpl<CCEPricingViewDataSource>,
      public CDataSourceSupportPropertyTypeInfoImpl<CCEPricingViewDataSource>,
      public IRowNavigationImpl<CCEPricingViewDataSource, CCEPricingViewBookmark>,
      public IRelativeRowFindImpl<CCEPricingViewDataSource>,
      public IRelativeRowPositionImpl<CCEPricingViewDataSource>,
      public CDataSourceSupportSortingImpl<CCEPricingViewDataSource>,
      public ISupportSortingImpl<CCEPricingViewDataSource>,
      public CDataSourceSupportFilteringImpl<CCEPricingViewDataSource>,
      public ISupportFilteringImpl<CCEPricingViewDataSource>,
      public IConnectionPointContainerImpl<CCEPricingViewDataSource, CProxy_ICEPricingViewDataSourceEvents>,
      public CProxy_ICEPricingViewDataSourceEvents {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingViewDataSource";
  // The cursor first runs on index 1: by pricing method and view name.
  static constexpr long kDefaultSort = 1;

  VY_COM_INTERFACES(CCEPricingViewDataSource,
                    VY_COM_ENTRY(ICEPricingViewDataSource),
                    VY_COM_ENTRY2(IDispatch, ICEPricingViewDataSource),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSource),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRowNavigation),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRelativeRowFind),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRelativeRowPosition),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering),
                    VY_COM_ENTRY(IConnectionPointContainer))
  VY_MULTI_DISPATCH(CCEPricingViewDataSource, ICEPricingViewDataSource, vyMiddleLayerDataAccess::IDataSource,
                    vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                    vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportPropertyTypeInfo,
                    vyMiddleLayerDataAccess::IRowNavigation, vyMiddleLayerDataAccess::IRelativeRowFind,
                    vyMiddleLayerDataAccess::IRelativeRowPosition, vyMiddleLayer::ISupportSorting,
                    vyMiddleLayer::ISupportFiltering)

  static constexpr char kClassName[] = "CCEPricingViewDataSource";
  static constexpr long kMessageNotInitialized = 123;
  using FilterTranslators = FilterTranslatorList<CCEPricingViewMethodFilterTranslator>;

  CCEPricingViewDataSource();
  ~CCEPricingViewDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();

  // The hooks of the table data sources that differ here: the view file is
  // opened (and made when missing) in place of the document file, and the
  // cursor first runs on index 1.
  HRESULT OnOpen();
  std::unique_ptr<CCEPricingViewCursor> MakeCursor(short index);
  void OnTableClosing();

 private:
  HRESULT _OpenQZV();
  // Makes the missing view file through the factory manager's data-file creator.
  HRESULT CreateViewFile();

  vyioDataFilePoolReference viewFile_{0};
};
