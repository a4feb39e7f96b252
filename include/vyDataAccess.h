// The suite's data-access interfaces: what a data source offers the business
// objects (rows, properties, navigation, bookmarks, sorting, filtering,
// locking, property type information) and what it takes from them (data
// connection, transaction group, data-file manager, factory manager).  The
// transaction group's interface (IRequireTransactionGroupInitialization) is
// declared with the transaction-group initializer.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"

namespace vyMiddleLayerDataAccess {

// What a data source tells the objects that advise it; results are ignored.
struct IDataSourceEvents : IDispatch {
  virtual HRESULT OnSortChanged() = 0;
  virtual HRESULT OnFilterChanged() = 0;
  virtual HRESULT OnClosing() = 0;
};

struct IDataSourceBookmark : IDispatch {
  virtual HRESULT IsEqualTo(IDataSourceBookmark* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsLessThan(IDataSourceBookmark* other, VARIANT_BOOL* less) = 0;
  virtual HRESULT Clone(BSTR caller, IDataSourceBookmark** copy) = 0;
  virtual HRESULT get_PrimaryKey(BSTR* key) = 0;
};

// Rows of a data source and the named properties of its current row.
struct IDataSource : IDispatch {
  virtual HRESULT Open() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT AddNewRow() = 0;
  virtual HRESULT SaveRow() = 0;
  virtual HRESULT DeleteRow() = 0;
  virtual HRESULT SetColumnValue(BSTR name, VARIANT value) = 0;
  virtual HRESULT GetColumnValue(BSTR name, VARIANT* value) = 0;
  // The object id is a pair collection (VT_DISPATCH) of key property names
  // and values.
  virtual HRESULT FindRowEQ(VARIANT objectId, VARIANT_BOOL* found) = 0;
  virtual HRESULT Contains(VARIANT objectId, VARIANT_BOOL* contained) = 0;
  // A two-dimensional array (rows x 3) of the date stamp, time stamp and
  // operator of the current row.
  virtual HRESULT GetTimestamps(VARIANT* stamps) = 0;
  virtual HRESULT Advise(IDataSourceEvents* sink, long* cookie) = 0;
  virtual HRESULT UnAdvise(long cookie) = 0;
  virtual HRESULT IsOpened(VARIANT_BOOL* opened) = 0;
  // Every data source of this class rebuilds its property routing before
  // its next property access.
  virtual HRESULT RefreshCustomFields() = 0;
};

struct IRowNavigation : IDispatch {
  virtual HRESULT MoveToFirstRow(VARIANT_BOOL* found) = 0;
  virtual HRESULT MoveToPreviousRow(VARIANT_BOOL* found) = 0;
  virtual HRESULT MoveToNextRow(VARIANT_BOOL* found) = 0;
  virtual HRESULT MoveToLastRow(VARIANT_BOOL* found) = 0;
  virtual HRESULT CreateBookmark(BSTR caller, IDataSourceBookmark** bookmark) = 0;
  // result: 0 on the bookmarked row, 1 on another row, 2 the row is gone.
  virtual HRESULT GoToBookmark(IDataSourceBookmark* bookmark, BSTR caller, long* result) = 0;
};

struct IRelativeRowFind : IDispatch {
  virtual HRESULT FindRowGT(VARIANT objectId, VARIANT_BOOL* found) = 0;
  virtual HRESULT FindRowGE(VARIANT objectId, VARIANT_BOOL* found) = 0;
};

// Positions as fractions from 0 (first row) to 1 (last row).
struct IRelativeRowPosition : IDispatch {
  virtual HRESULT GetRelativeRowPosition(double* position) = 0;
  virtual HRESULT SetRelativeRowPosition(double position, double* newPosition) = 0;
};

struct ISupportLocking : IDispatch {
  virtual HRESULT LockRow() = 0;
  virtual HRESULT UnlockRow() = 0;
  virtual HRESULT IsLocked(VARIANT_BOOL* locked) = 0;
  // 0: rows are locked only while they are written; 1: the caller holds
  // the row locks.
  virtual HRESULT get_LockingMode(long* mode) = 0;
  virtual HRESULT put_LockingMode(long mode) = 0;
};

// What a data source tells of one of its custom fields.
struct ICustomFieldDefinition : IUnknown {
  // The kind of value the field holds, by the codes of the business objects'
  // custom-field properties: 1 to 3 text; 4, 13, 14, 15 and 19 a long; 5 and
  // 16 to 18 a short; 7 a float; 8 a double; 9 a currency amount; 10 a flag;
  // 11 and 12 a date; 6 a value no property holds.
  virtual HRESULT get_FieldType(long* type) = 0;
};

// The custom fields of a data source's rows, by index from 0: the fields its
// records have beyond those of the data source's own properties.
struct ICustomFields : IUnknown {
  virtual HRESULT get_Count(long* count) = 0;
  // S_OK with no definition (null) for a field that has none.
  virtual HRESULT GetDefinition(long index, ICustomFieldDefinition** definition) = 0;
  // The value of the field on the current row; PutValue writes it there.
  virtual HRESULT GetValue(long index, VARIANT* value) = 0;
  virtual HRESULT PutValue(long index, VARIANT value) = 0;
};

}  // namespace vyMiddleLayerDataAccess

namespace vyMiddleLayer {

// The sinks of sort and filter changes get the new sort collection or filter.
struct ISortingEvents : IDispatch {
  virtual HRESULT OnSortChanged(vyComUtils::IStringCollection* sort) = 0;
};
struct IFilteringEvents : IDispatch {
  virtual HRESULT OnFilterChanged(IFilterItemCollection* filter) = 0;
};

// A sort is a string collection of property names in key order.
struct ISupportSorting : IDispatch {
  virtual HRESULT get_Sort(vyComUtils::IStringCollection** sort) = 0;
  virtual HRESULT put_Sort(vyComUtils::IStringCollection* sort) = 0;
  virtual HRESULT AdviseSortingEvents(ISortingEvents* sink, long* cookie) = 0;
  virtual HRESULT UnAdviseSortingEvents(long cookie) = 0;
};

struct ISupportFiltering : IDispatch {
  virtual HRESULT get_Filter(IFilterItemCollection** filter) = 0;
  virtual HRESULT put_Filter(IFilterItemCollection* filter) = 0;
  virtual HRESULT AdviseFilteringEvents(IFilteringEvents* sink, long* cookie) = 0;
  virtual HRESULT UnAdviseFilteringEvents(long cookie) = 0;
};

struct ISupportPropertyTypeInfo : IDispatch {
  virtual HRESULT GetPropertyTypeInfo(BSTR name, IPropertyTypeInfo** info) = 0;
  virtual HRESULT GetPropertyTypeInfoCollection(vyComUtils::IStringCollection* names,
                                                IPropertyTypeInfoCollection** infos) = 0;
};

}  // namespace vyMiddleLayer

namespace vyDataFileManager {
struct IRequireDataFileManager : IDispatch {
  virtual HRESULT SetDataFileManager(IUnknown* manager) = 0;
};
}  // namespace vyDataFileManager

namespace vyFactoryManager {
struct IRequireFactoryManager : IDispatch {
  virtual HRESULT SetFactoryManager(IFactoryManager* manager) = 0;
};
}  // namespace vyFactoryManager

template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IDataSourceEvents> = MakeGuid("CDDB40D8-7FB0-46F0-B41F-E01A6CD12237");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IDataSourceBookmark> = MakeGuid("1E5D4447-DC5B-46DE-BBFA-CA2AD5654175");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IDataSource> = MakeGuid("7D0CDAD9-31BA-4CED-A0BA-B591A8D8851E");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IRowNavigation> = MakeGuid("961A8137-A144-47E6-A7C5-F96BE096D155");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IRelativeRowFind> = MakeGuid("D55D0A2C-E82A-4A0B-8D27-CDD0D5B22C51");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IRelativeRowPosition> = MakeGuid("CC64AA2B-4D3B-4AAE-958E-AD922A687BC4");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::ISupportLocking> = MakeGuid("36914E02-F9E8-4052-930E-0033EC4795AF");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::ICustomFieldDefinition> = MakeGuid("6A1D3E58-2B7C-4F90-8E43-C5D7A1B92F06");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::ICustomFields> = MakeGuid("0496C9F6-0C07-4435-A115-48FE47C4BDD3");
template <> inline constexpr IID IIDOf<vyMiddleLayer::ISortingEvents> = MakeGuid("3E0C8A52-91D4-4B6F-A7E2-5C18D9F0B463");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IFilteringEvents> = MakeGuid("8B7F2D61-04A9-4C3E-9D58-E6A1C2B7F094");
template <> inline constexpr IID IIDOf<vyMiddleLayer::ISupportSorting> = MakeGuid("D5257069-BE5D-4046-8E0C-5FC27757BB1F");
template <> inline constexpr IID IIDOf<vyMiddleLayer::ISupportFiltering> = MakeGuid("93643243-A5CB-4D42-9516-FA098CF060FA");
template <> inline constexpr IID IIDOf<vyMiddleLayer::ISupportPropertyTypeInfo> = MakeGuid("B2DCC1A2-4503-4F8B-8CB6-2B22A774F370");
template <> inline constexpr IID IIDOf<vyDataFileManager::IRequireDataFileManager> = MakeGuid("FCD12750-528C-4E9A-B800-B1DB7203AE1D");
template <> inline constexpr IID IIDOf<vyFactoryManager::IRequireFactoryManager> = MakeGuid("DAE835D1-26F6-4213-B126-E7B3B36E949A");

namespace vyMiddleLayerDataAccess {
inline constexpr GUID LIBID_vyMiddleLayerDataAccess = MakeGuid("F3B8C1A7-5D2E-4096-B4C8-1E7A9D3F6C20");
}  // namespace vyMiddleLayerDataAccess

// Dispatch tables: members by name, DISPIDs in slot order from 1.
VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IDataSourceEvents,
                  DispMethod<&vyMiddleLayerDataAccess::IDataSourceEvents::OnSortChanged>("OnSortChanged", 1),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSourceEvents::OnFilterChanged>("OnFilterChanged", 2),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSourceEvents::OnClosing>("OnClosing", 3))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IDataSourceBookmark,
                  DispGet<&vyMiddleLayerDataAccess::IDataSourceBookmark::get_PrimaryKey>("PrimaryKey", 4))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IDataSource,
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::Open>("Open", 1),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::Close>("Close", 2),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::AddNewRow>("AddNewRow", 3),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::SaveRow>("SaveRow", 4),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::DeleteRow>("DeleteRow", 5),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::SetColumnValue>("SetColumnValue", 6),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::GetColumnValue>("GetColumnValue", 7),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::FindRowEQ>("FindRowEQ", 8).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::Contains>("Contains", 9).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::GetTimestamps>("GetTimestamps", 10),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::UnAdvise>("UnAdvise", 12),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::IsOpened>("IsOpened", 13).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IDataSource::RefreshCustomFields>("RefreshCustomFields", 14))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IRowNavigation,
                  DispMethod<&vyMiddleLayerDataAccess::IRowNavigation::MoveToFirstRow>("MoveToFirstRow", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IRowNavigation::MoveToPreviousRow>("MoveToPreviousRow", 2).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IRowNavigation::MoveToNextRow>("MoveToNextRow", 3).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IRowNavigation::MoveToLastRow>("MoveToLastRow", 4).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IRelativeRowFind,
                  DispMethod<&vyMiddleLayerDataAccess::IRelativeRowFind::FindRowGT>("FindRowGT", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerDataAccess::IRelativeRowFind::FindRowGE>("FindRowGE", 2).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IRelativeRowPosition,
                  DispMethod<&vyMiddleLayerDataAccess::IRelativeRowPosition::GetRelativeRowPosition>("GetRelativeRowPosition", 1),
                  DispMethod<&vyMiddleLayerDataAccess::IRelativeRowPosition::SetRelativeRowPosition>("SetRelativeRowPosition", 2))

VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::ISupportLocking,
                  DispMethod<&vyMiddleLayerDataAccess::ISupportLocking::LockRow>("LockRow", 1),
                  DispMethod<&vyMiddleLayerDataAccess::ISupportLocking::UnlockRow>("UnlockRow", 2),
                  DispMethod<&vyMiddleLayerDataAccess::ISupportLocking::IsLocked>("IsLocked", 3).ResultAs(VT_BOOL),
                  DispGet<&vyMiddleLayerDataAccess::ISupportLocking::get_LockingMode>("LockingMode", 4),
                  DispPut<&vyMiddleLayerDataAccess::ISupportLocking::put_LockingMode>("LockingMode", 4))

// The sinks' members take objects, which late binding does not pass here.
VY_DISPATCH_TABLE(vyMiddleLayer::ISortingEvents)
VY_DISPATCH_TABLE(vyMiddleLayer::IFilteringEvents)

VY_DISPATCH_TABLE(vyMiddleLayer::ISupportSorting,
                  DispMethod<&vyMiddleLayer::ISupportSorting::UnAdviseSortingEvents>("UnAdviseSortingEvents", 4))

VY_DISPATCH_TABLE(vyMiddleLayer::ISupportFiltering,
                  DispMethod<&vyMiddleLayer::ISupportFiltering::UnAdviseFilteringEvents>("UnAdviseFilteringEvents", 4))

VY_DISPATCH_TABLE(vyMiddleLayer::ISupportPropertyTypeInfo)

VY_DISPATCH_TABLE(vyDataFileManager::IRequireDataFileManager,
                  DispMethod<&vyDataFileManager::IRequireDataFileManager::SetDataFileManager>("SetDataFileManager", 1))

VY_DISPATCH_TABLE(vyFactoryManager::IRequireFactoryManager)
