// The hooks that every table data source of the document file "QZD" takes
// the same way: opening the file, making the cursor for the current sort with
// its property handler and the cursor filter that narrows it, reopening them
// for a new sort, recognising and translating a filter, and closing.
//
// A class T derives from CTableDataSourceImpl<T, Accessor, Handler, Cursor>
// in place of CDataSourceImpl (CDocumentDataSource does, for the classes
// whose cursor keeps document contacts), calls CloseTable() from its
// destructor, and supplies:
//   static constexpr char kClassName[];          the class in its reports' method texts
//   static constexpr short kTable;               its table of "QZD"
//   static constexpr bool kOpensWholeFile;       "QZD" opened by name alone, not by the table
//   static constexpr long kMessageNotInitialized;   module message of an open that cannot initialise
//   std::unique_ptr<Cursor> MakeCursor(short index);
//   using FilterTranslators = FilterTranslatorList<...>;   its filters' translators, in filter-id order
//   static std::span<const CComBSTR> FilterTemplates();   the filter texts in filter-id order
#pragma once

#include "dataaccess/framework/CursorFilter.h"
#include "dataaccess/framework/DataSourceImpl.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/TableSourceOperations.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/status.h"

#include <memory>
#include <string>

namespace vyTableDataSource {
inline constexpr char kDocumentFile[] = "QZD";
// Module messages shared by the table data sources.
inline constexpr long kMessageFileNotOpened = 103;
inline constexpr long kMessageNoTranslator = 113;
inline constexpr long kMessageFilterNotApplied = vyFiltering::kMessageSourceFilterNotApplied;
// Middle-layer messages: the transaction group cannot be read; an exception.
inline constexpr long kMessageNoTransactionGroup = 117;
inline constexpr long kMessageException = 151;
}  // namespace vyTableDataSource

template <class T, class Accessor, class Handler, class Cursor>
class CTableDataSourceImpl : public CDataSourceImpl<T, Accessor, Handler> {
  using IDataSource = vyMiddleLayerDataAccess::IDataSource;
  using Base = CDataSourceImpl<T, Accessor, Handler>;

 public:
  HRESULT OnOpen() {
    namespace ds = vyTableDataSource;
    return Run("OnOpen()", [&] {
      if (const HRESULT opened = Self()._OpenQZD(); FAILED(opened)) return ReportNotOpened(opened);
      HRESULT hr = _InitializeDataSource(0);
      // A filter held from before a close narrows the reopened rows again, so
      // that get_Filter keeps telling what the rows are.
      if (SUCCEEDED(hr) && Self().GetFilterID() != vyFiltering::kNoFilter) {
        hr = _ApplyFilter(Self().GetHeldFilter(), Self().GetFilterID(), 0);
      }
      if (FAILED(hr)) {
        (void)OnClose();
        return T::template ReportModuleError<IDataSource>(E_FAIL, T::kMessageNotInitialized, Method("OnOpen").c_str());
      }
      return S_OK;
    });
  }

  HRESULT OnClose() {
    return Run("OnClose()", [&] {
      CloseTable();
      return S_OK;
    });
  }

  // The cursor is reopened on the sort's index and the held filter translated
  // again for it.  When that fails the cursor goes back to the sort it had,
  // so that an open data source always has a cursor.
  HRESULT OnPutSort(long sort) {
    return Run("OnPutSort()", [&] {
      return ReopenForSort(sort, this->GetCurrentSort(), [this](long on) {
        FreeCursor();
        HRESULT hr = _InitializeDataSource(static_cast<short>(on));
        if (SUCCEEDED(hr)) hr = _ApplyFilter(Self().GetHeldFilter(), Self().GetFilterID(), on);
        return hr;
      });
    });
  }

  HRESULT OnPutFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId) {
    return _ApplyFilter(filter, filterId, this->GetCurrentSort());
  }

  bool FindFilterId(vyMiddleLayer::IFilterItemCollection* filter, long* filterId) {
    return MatchFilterTemplate(filter, T::FilterTemplates(), filterId);
  }

  // With the current sort 0, a plain VT_I4 object id is taken as the "ID".
  HRESULT SetFindValuesFromObjectID(const VARIANT& objectId) {
    return Run("SetFindValuesFromObjectID()", [&] {
      const HRESULT hr = Base::SetFindValuesFromObjectID(objectId);
      if (SUCCEEDED(hr) || this->GetCurrentSort() != 0 || objectId.vt != VT_I4) return hr;
      return SetFindValueFromNumber(this->GetHandler(), this->GetAccessor(), objectId);
    });
  }

  // Message 103, that the document file did not open; where another
  // program held it past the wait, the file named and said to be busy
  // after it.
  static HRESULT ReportNotOpened(HRESULT opened) {
    namespace ds = vyTableDataSource;
    const std::string method = Method("OnOpen");
    if (opened != vyioStatus::ConvertToHRESULT(vyioStatus::TransactionActive))
      return T::template ReportModuleError<IDataSource>(E_FAIL, ds::kMessageFileNotOpened, method.c_str());
    QString notOpened;
    (void)T::GetModuleErrorText(E_FAIL, ds::kMessageFileNotOpened, &notOpened);
    const QString file = vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QString::fromLatin1(ds::kDocumentFile)));
    return T::template ReportError<IDataSource>(E_FAIL, notOpened + QStringLiteral("  ") + vyioBusySentence(file),
                                                method.c_str());
  }

  // Opens "QZD" in the data source's transaction group; a document data
  // source then takes the file's number from the data-file manager.
  HRESULT _OpenQZD() {
    namespace ds = vyTableDataSource;
    return Run("_OpenQZD()", [&] {
      short group = 0;
      if (FAILED(Self().GetTransactionGroup(&group))) {
        return T::template ReportMiddleLayerError<IDataSource>(E_FAIL, ds::kMessageNoTransactionGroup,
                                                               Method("_OpenQZD()").c_str());
      }
      const QString code = QString::fromLatin1(ds::kDocumentFile);
      const vyioStatus::Status status = T::kOpensWholeFile
                                            ? file_.OpenPrenamed(code, 0, 0, 0, group)
                                            : file_.OpenPrenamedByTable(code, T::kTable, 0, 0, 0, group);
      if (status != vyioStatus::Success) {
        return T::template ReportComUtilsError<IDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
      }
      file_.rlsSetFilePolicy(RLS_AUTH_FILE);
      Self().OnFileOpened();
      return S_OK;
    });
  }

  HRESULT _InitializeDataSource(short index) {
    return Run("_InitializeDataSource()", [&] {
      cursor_ = Self().MakeCursor(index);
      this->GetAccessor().SetCursor(cursor_.get());
      handler_ = std::make_unique<Handler>(&this->GetAccessor(), cursor_.get());
      this->SetHandler(handler_.get());
      if (!cursorFilter_) cursorFilter_ = std::make_unique<CCursorFilter>();
      return S_OK;
    });
  }

  HRESULT _ApplyFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId, long sort) {
    namespace ds = vyTableDataSource;
    const std::string method = Method("_ApplyFilter()");
    return Run("_ApplyFilter()", [&] {
      return ApplyTranslatedFilter<T>(T::FilterTranslators::Make(filterId), cursorFilter_.get(), cursor_.get(), filter, sort,
                                      ds::kMessageNoTranslator, ds::kMessageFilterNotApplied, method.c_str());
    });
  }

  // What a plain table data source does once "QZD" is open, and before it
  // is closed: nothing more.
  void OnFileOpened() {}
  void OnTableClosing() {}

  // Frees the cursor, its handler and filter, and closes the file.
  void CloseTable() {
    FreeCursor();
    cursorFilter_.reset();
    Self().OnTableClosing();
    file_.Close();
  }

  const vyioDataFilePoolReference& File() const { return file_; }
  Cursor* GetCursor() const { return cursor_.get(); }

  // "<class>::<operation>", built in one buffer of the final size.
  static std::string Method(std::string_view operation) {
    constexpr std::string_view kSeparator = "::";
    const std::string_view className = T::kClassName;
    std::string method;
    method.reserve(className.size() + kSeparator.size() + operation.size());
    method.append(className).append(kSeparator).append(operation);
    return method;
  }

  // Runs a class operation: an abort of the data-file layer becomes
  // 0x80440200 with its text, any other exception E_ABORT with message 151.
  template <class Body>
  static HRESULT Run(const char* operation, Body&& body) {
    try {
      return body();
    } catch (const x_abort_exception& abort) {
      return T::template ReportError<IDataSource>(VYIO_E_ABORT, vyioDescribeAbort(abort), nullptr);
    } catch (...) {
      return T::template ReportMiddleLayerError<IDataSource>(E_ABORT, vyTableDataSource::kMessageException,
                                                             Method(operation).c_str());
    }
  }

 private:
  T& Self() { return static_cast<T&>(*this); }

  void FreeCursor() {
    this->SetHandler(nullptr);
    this->GetAccessor().SetCursor(nullptr);
    handler_.reset();
    if (cursorFilter_) cursorFilter_->Clear();
    cursor_.reset();
  }

  vyioDataFilePoolReference file_{0};
  std::unique_ptr<Cursor> cursor_;
  std::unique_ptr<Handler> handler_;
  std::unique_ptr<CCursorFilter> cursorFilter_;
};
