// The change-event data source: the change events (table 18 of the document
// file "QZD") with their document contacts, notes and file links, read and
// written by property, walked in one of five sorts, narrowed by change order,
// job, status and contract, and locked.  It registers "QZD" with the suite's
// data-file manager.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/change/ChangeEventBookmark.h"
#include "dataaccess/change/ChangeEventCursor.h"
#include "dataaccess/change/ChangeEventPropertyHandler.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/CursorFilter.h"
#include "dataaccess/framework/DataSourceImpl.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/LockingSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "dataaccess/framework/RowNavigation.h"
#include "dataaccess/framework/SortingSupport.h"
#include "vyComErrorImpl.h"
#include "vycommon/datafile.h"

#include <memory>

// The class's own dual interface: no members of its own.
struct IChangeEventDataSource : IDispatch {};
template <>
inline constexpr IID IIDOf<IChangeEventDataSource> = MakeGuid("C41DB2AF-8A07-49A0-9422-C09CD74F3ACB");
VY_DISPATCH_TABLE(IChangeEventDataSource)

// The change-event filters, by filter id.
enum ChangeEventFilters : long {
  ChangeEventFilterNone = -1,
  ChangeEventFilterChangeOrder = 0,
  ChangeEventFilterJobChangeOrderStatus = 1,
  ChangeEventFilterJobChangeOrderContractStatus = 2,
  ChangeEventFilterJob = 3,
};

class CChangeEventDataSource
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeEventDataSource, &CLSID_ChangeEventDataSource>,
      public IChangeEventDataSource,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<CChangeEventDataSource>,
      public CDataSourceImpl<CChangeEventDataSource, CChangeEventAccessor, CChangeEventPropertyHandler>,
      public IDataSourceImpl<CChangeEventDataSource>,
      public IConnectionEventsImpl<CChangeEventDataSource>,
      public IRequireDataConnectionImpl<CChangeEventDataSource>,
      public ISupportPropertyTypeInfoImpl<CChangeEventDataSource>,
      public CDataSourceSupportPropertyTypeInfoImpl<CChangeEventDataSource>,
      public IRowNavigationImpl<CChangeEventDataSource, CChangeEventBookmark>,
      public IRelativeRowFindImpl<CChangeEventDataSource>,
      public IRelativeRowPositionImpl<CChangeEventDataSource>,
      public CDataSourceSupportSortingImpl<CChangeEventDataSource>,
      public ISupportSortingImpl<CChangeEventDataSource>,
      public CDataSourceSupportFilteringImpl<CChangeEventDataSource>,
      public ISupportFilteringImpl<CChangeEventDataSource>,
      public ISupportLockingImpl<CChangeEventDataSource>,
      public IRequireTransactionGroupInitializationImpl<CChangeEventDataSource>,
      public IRequireDataFileManagerImpl<CChangeEventDataSource> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventDataSource";

  VY_COM_INTERFACES(CChangeEventDataSource,
                    VY_COM_ENTRY(IChangeEventDataSource),
                    VY_COM_ENTRY2(IDispatch, IChangeEventDataSource),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSource),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRowNavigation),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRelativeRowFind),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRelativeRowPosition),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::ISupportLocking),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization))
  VY_MULTI_DISPATCH(CChangeEventDataSource, IChangeEventDataSource, vyMiddleLayerDataAccess::IDataSource,
                    vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                    vyMiddleLayer::ISupportPropertyTypeInfo, vyMiddleLayerDataAccess::IRowNavigation,
                    vyMiddleLayerDataAccess::IRelativeRowFind, vyMiddleLayerDataAccess::IRelativeRowPosition,
                    vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering,
                    vyMiddleLayerDataAccess::ISupportLocking, vyDataFileManager::IRequireDataFileManager,
                    vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization)

  CChangeEventDataSource();
  ~CChangeEventDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();

  // The hooks of the framework.
  HRESULT OnOpen();
  HRESULT OnClose();
  HRESULT OnPutSort(long sort);
  HRESULT OnPutFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId);
  bool FindFilterId(vyMiddleLayer::IFilterItemCollection* filter, long* filterId);
  // With the current sort 0, a plain VT_I4 object id is taken as the "ID".
  HRESULT SetFindValuesFromObjectID(const VARIANT& objectId);
  // Registers "QZD" with the data-file manager unless it is there already.
  HRESULT AddResourcesToDataFileManager();

 private:
  HRESULT _OpenQZD();
  HRESULT _InitializeDataSource(short index);
  HRESULT _ApplyFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId, long currentSort);
  void FreeCursor();

  vyioDataFilePoolReference file_{0};
  std::unique_ptr<CChangeEventCursor> cursor_;
  std::unique_ptr<CChangeEventPropertyHandler> handler_;
  std::unique_ptr<CCursorFilter> cursorFilter_;
  std::unique_ptr<vyioDataFileReference> fileReference_;
};
