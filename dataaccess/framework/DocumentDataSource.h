// The document data sources (change events, their details, change orders,
// commitment change orders and their details): each is a data source over
// one table of "QZD" through a document cursor, which keeps the record's
// document contacts.  "QZD" is registered with the data-file manager that the
// data source is given, and the file the manager holds is the one the
// contacts are kept through.
//
// A class T derives from CDocumentDataSource<T, I, &CLSID_T, Handler,
// Bookmark, Cursor>, where I is its own (empty) dual interface, calls
// CloseTable() from its destructor, and supplies what CTableDataSourceImpl
// asks (TableDataSource.h) but MakeCursor, and:
//   static constexpr char kEventLogSource[];
//   static constexpr long kDocumentKind;                 of the cursor's document contacts
//   static constexpr char kIdColumn[], kJobColumn[], kParentColumn[];   the cursor's columns
//   static QString GetRegistryScript();
//   static const SortMap& GetSortMap();
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/LockingSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "dataaccess/framework/RowNavigation.h"
#include "dataaccess/framework/SortingSupport.h"
#include "dataaccess/framework/TableDataSource.h"
#include "suite/vyObjectRowReader.h"
#include "vyComErrorImpl.h"

#include <algorithm>
#include <memory>
#include <vector>

template <class T, class I, const CLSID* Clsid, class Handler, class Bookmark, class Cursor = CDocumentCursor>
class CDocumentDataSource
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<T, Clsid>,
      public CDualInterface<I>,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<T>,
      public CTableDataSourceImpl<T, CDocumentAccessor<Bookmark>, Handler, Cursor>,
      public IDataSourceImpl<T>,
      public IConnectionEventsImpl<T>,
      public IRequireDataConnectionImpl<T>,
      public ISupportPropertyTypeInfoImpl<T>,
      public CDataSourceSupportPropertyTypeInfoImpl<T>,
      public IRowNavigationImpl<T, Bookmark>,
      public IRelativeRowFindImpl<T>,
      public IRelativeRowPositionImpl<T>,
      public CDataSourceSupportSortingImpl<T>,
      public ISupportSortingImpl<T>,
      public CDataSourceSupportFilteringImpl<T>,
      public ISupportFilteringImpl<T>,
      public ISupportLockingImpl<T>,
      public IRequireTransactionGroupInitializationImpl<T>,
      public IRequireDataFileManagerImpl<T>,
      public CDualInterface<vyMiddleLayerDataAccess::IRowReadAhead>,
      public CDualInterface<vyMiddleLayerDataAccess::IRowColumnReader> {
 public:
  VY_COM_INTERFACES(CDocumentDataSource,
                    VY_COM_ENTRY(I),
                    VY_COM_ENTRY2(IDispatch, I),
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
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRowReadAhead),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRowColumnReader))
  VY_MULTI_DISPATCH(CDocumentDataSource, I, vyMiddleLayerDataAccess::IDataSource,
                    vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                    vyMiddleLayer::ISupportPropertyTypeInfo, vyMiddleLayerDataAccess::IRowNavigation,
                    vyMiddleLayerDataAccess::IRelativeRowFind, vyMiddleLayerDataAccess::IRelativeRowPosition,
                    vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering,
                    vyMiddleLayerDataAccess::ISupportLocking, vyDataFileManager::IRequireDataFileManager,
                    vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization,
                    vyMiddleLayerDataAccess::IRowReadAhead, vyMiddleLayerDataAccess::IRowColumnReader)

  // The key "QZD" is registered under with the data-file manager.
  static constexpr short kFileGroup = 0;
  static constexpr short kFileRecordLength = 1301;

  // Registers "QZD" with the data-file manager unless it is there already.
  HRESULT AddResourcesToDataFileManager() {
    return this->AddDataFileResource(QString::fromLatin1(vyTableDataSource::kDocumentFile), kFileGroup,
                                     kFileRecordLength, this->Method("AddResourcesToDataFileManager()").c_str());
  }

  std::unique_ptr<Cursor> MakeCursor(short index) {
    vyMiddleLayer::ISupportFiltering* filtering = this;
    auto cursor = std::make_unique<Cursor>(this->File(), fileReference_.get(), T::kTable, index, T::kDocumentKind,
                                           QString::fromLatin1(T::kIdColumn), QString::fromLatin1(T::kJobColumn),
                                           QString::fromLatin1(T::kParentColumn), filtering);
    cursor->SetReadAhead(readAhead_);
    return cursor;
  }

  // The rows a walk reads, handed to the open cursor and to those made for
  // later sorts.
  HRESULT SetReadAhead(long rows) override {
    readAhead_ = static_cast<int>(std::clamp(rows, 0L, 1024L));
    if (Cursor* cursor = this->GetCursor()) cursor->SetReadAhead(readAhead_);
    return S_OK;
  }

  // The names are resolved against the handler of the current sort, and
  // again when a new sort has made another.
  HRESULT SelectColumns(long count, BSTR* names) override {
    if (count < 0 || (count > 0 && !names)) return E_POINTER;
    selected_.assign(names, names + count);
    resolvedFor_ = nullptr;
    resolved_.clear();
    return S_OK;
  }

  HRESULT ReadColumns(long count, VARIANT* values) override {
    using vyMiddleLayerDataAccess::IRowColumnReader;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    static constexpr char kMethod[] = "CDocumentDataSource::ReadColumns()";
    return this->Run(kMethod, [&] {
      if (const HRESULT hr = this->IDataSourceImpl<T>::Preamble("ReadColumns")) return hr;
      if (!values) return E_POINTER;
      if (count != static_cast<long>(selected_.size())) return E_INVALIDARG;
      std::for_each(values, values + count, [](VARIANT& value) { VariantInit(&value); });
      Handler* handler = this->GetHandler();
      if (!handler) return E_FAIL;
      if (handler != resolvedFor_) {
        resolved_ = handler->ResolveColumns(selected_);
        resolvedFor_ = handler;
      }
      return handler->ReadResolved(resolved_, values);
    });
  }

  // A file the manager does not know has been reported; the open goes on and
  // the contacts are kept through the data source's own file.
  void OnFileOpened() {
    short fileNumber = 0;
    (void)this->RetrieveFileNum(QString::fromLatin1(vyTableDataSource::kDocumentFile), kFileGroup, kFileRecordLength,
                                &fileNumber, this->Method("_RetrieveFileNum()").c_str());
    if (fileNumber > 0 && !fileReference_) fileReference_ = std::make_unique<vyioDataFileReference>(fileNumber);
  }

  void OnTableClosing() { fileReference_.reset(); }

 private:
  std::unique_ptr<vyioDataFileReference> fileReference_;
  int readAhead_ = 0;
  std::vector<CComBSTR> selected_;
  CResolvedColumns resolved_;
  const Handler* resolvedFor_ = nullptr;
};
