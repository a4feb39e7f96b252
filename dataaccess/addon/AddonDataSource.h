// The add-on data source: the add-on lines of change events (table 20 of the
// document file "QZD"), read and written by property, walked in one of three
// sorts, narrowed by change event or by job and change event, and locked.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/addon/AddonFilterTranslators.h"
#include "dataaccess/addon/AddonBookmark.h"
#include "dataaccess/addon/AddonPropertyHandler.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/LockingSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "dataaccess/framework/RowNavigation.h"
#include "dataaccess/framework/SortingSupport.h"
#include "dataaccess/framework/TableDataSource.h"
#include "vyComErrorImpl.h"

#include <memory>
#include <span>

// The class's own dual interface: no members of its own.
struct IAddonDataSource : IDispatch {};
// Gives template code the interface's id from its type alone. The specialization has to stand
// before the class below, whose bases and interface map name IAddonDataSource: one declared after
// a use that had already instantiated the general template would be an error. Being inline, it can
// be included by several source files and still be one object.
template <> inline constexpr IID IIDOf<IAddonDataSource> = MakeGuid("1A2979C0-1F72-4CA5-A499-5C9CEA04E2F1");
// The interface adds nothing to IDispatch, so there are no members to list after the macro. What a
// script can call on the object comes from the other interfaces, which VY_MULTI_DISPATCH in the
// class joins to this one. A member added to the interface would need its place in this table too.
VY_DISPATCH_TABLE(IAddonDataSource)

// The add-on filters, by filter id.
enum AddonFilters : long { AddonFilterNone = -1, AddonFilterChangeEvent = 0, AddonFilterJob = 1 };

// Almost all behaviour comes from the base templates, which take this class as a parameter and so
// can use its constants and static functions without virtual calls; their names and signatures
// must therefore stay as they are. An interface served here stands in three lists: the bases,
// VY_COM_INTERFACES for QueryInterface, and VY_MULTI_DISPATCH for calls by name. ISupportErrorInfo
// is absent from the last because it derives from IUnknown, not IDispatch. IDispatch itself is
// mapped through IAddonDataSource, since several bases derive from it and a direct conversion
// would be ambiguous. FilterTranslators follows the order of the AddonFilters ids.
class CAddonDataSource : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CAddonDataSource, &CLSID_AddonDataSource>,
                         public CDualInterface<IAddonDataSource>,
                         public ISupportErrorInfo,
                         public vyLogComErrorImpl<CAddonDataSource>,
                         public CTableDataSourceImpl<CAddonDataSource, CAddonAccessor, CAddonPropertyHandler, vyioCursor>,
                         public IDataSourceImpl<CAddonDataSource>,
                         public IConnectionEventsImpl<CAddonDataSource>,
                         public IRequireDataConnectionImpl<CAddonDataSource>,
                         public ISupportPropertyTypeInfoImpl<CAddonDataSource>,
                         public CDataSourceSupportPropertyTypeInfoImpl<CAddonDataSource>,
                         public IRowNavigationImpl<CAddonDataSource, CAddonBookmark>,
                         public IRelativeRowFindImpl<CAddonDataSource>,
                         public IRelativeRowPositionImpl<CAddonDataSource>,
                         public CDataSourceSupportSortingImpl<CAddonDataSource>,
                         public ISupportSortingImpl<CAddonDataSource>,
                         public CDataSourceSupportFilteringImpl<CAddonDataSource>,
                         public ISupportFilteringImpl<CAddonDataSource>,
                         public ISupportLockingImpl<CAddonDataSource>,
                         public IRequireTransactionGroupInitializationImpl<CAddonDataSource> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.AddonDataSource";

  VY_COM_INTERFACES(CAddonDataSource,
                    VY_COM_ENTRY(IAddonDataSource),
                    VY_COM_ENTRY2(IDispatch, IAddonDataSource),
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
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization))
  VY_MULTI_DISPATCH(CAddonDataSource, IAddonDataSource, vyMiddleLayerDataAccess::IDataSource,
                    vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                    vyMiddleLayer::ISupportPropertyTypeInfo, vyMiddleLayerDataAccess::IRowNavigation,
                    vyMiddleLayerDataAccess::IRelativeRowFind, vyMiddleLayerDataAccess::IRelativeRowPosition,
                    vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering,
                    vyMiddleLayerDataAccess::ISupportLocking,
                    vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization)

  static constexpr char kClassName[] = "CAddonDataSource";
  static constexpr short kTable = 20;
  static constexpr bool kOpensWholeFile = false;
  static constexpr long kMessageNotInitialized = 109;

  ~CAddonDataSource() override;

  static QString GetRegistryScript();
  static const SortMap& GetSortMap();
  static std::span<const CComBSTR> FilterTemplates();
  using FilterTranslators = FilterTranslatorList<CAddonChangeEventFilterTranslator, CAddonJobFilterTranslator>;
  std::unique_ptr<vyioCursor> MakeCursor(short index);
};
