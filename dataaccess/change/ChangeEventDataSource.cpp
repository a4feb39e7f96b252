#include "dataaccess/change/ChangeEventDataSource.h"

#include "dataaccess/change/ChangeEventFilterTranslators.h"
#include "dataaccess/framework/Registration.h"
#include "dataaccess/framework/TableSourceOperations.h"
#include "vycommon/status.h"

#include <array>

namespace {

using vyMiddleLayerDataAccess::IDataSource;

constexpr char kDocumentFile[] = "QZD";
// The key "QZD" is registered under with the data-file manager.
constexpr short kFileGroup = 0;
constexpr short kFileRecordLength = 1301;

// Module messages of the change-event data source.
constexpr long kMessageCursorNotMade = 101;
constexpr long kMessageNotInitialized = 102;
constexpr long kMessageFileNotOpened = 103;
constexpr long kMessageHandlerNotMade = 104;
constexpr long kMessageNoTranslator = 113;
constexpr long kMessageFilterNotApplied = 114;
// Middle-layer message: the transaction group cannot be read.
constexpr long kMessageNoTransactionGroup = 117;

QString FilterTemplate(std::initializer_list<std::pair<const char*, long>> items) {
  QString text = QStringLiteral("<Root>");
  for (const auto& [property, type] : items) text += MakeFilterItemXml(QString::fromLatin1(property), type, 0);
  return text + QStringLiteral("</Root>");
}

// The recognised filter texts, in filter-id order.
const std::array<CComBSTR, 4>& FilterTemplates() {
  static const std::array<CComBSTR, 4> templates{
      CComBSTR(FilterTemplate({{"ChangeOrderID", 0}})),
      CComBSTR(FilterTemplate({{"Status", 0}, {"Status", 2}, {"Status", 2}, {"Status", 2}, {"QZJobID", 1},
                               {"ChangeOrderID", 1}})),
      CComBSTR(FilterTemplate({{"Status", 0}, {"Status", 2}, {"Status", 2}, {"Status", 2}, {"QZJobID", 1},
                               {"ChangeOrderID", 1}, {"Contract", 1}})),
      CComBSTR(FilterTemplate({{"QZJobID", 0}})),
  };
  return templates;
}

std::unique_ptr<CFilterTranslator> MakeTranslator(long filterId) {
  switch (filterId) {
    case ChangeEventFilterNone: return std::make_unique<CNoOpFilterTranslator>();
    case ChangeEventFilterChangeOrder: return std::make_unique<CCEChangeOrderFilterTranslator>();
    case ChangeEventFilterJobChangeOrderStatus: return std::make_unique<CCEJobChangeOrderStatusFilterTranslator>();
    case ChangeEventFilterJobChangeOrderContractStatus:
      return std::make_unique<CCEJobChangeOrderContractStatusFilterTranslator>();
    case ChangeEventFilterJob: return std::make_unique<CCEJobIDFilterTranslator>();
    default: return nullptr;
  }
}

// Runs a class operation: an abort of the data-file layer becomes 0x80440200
// with its text, any other exception E_ABORT with message 151.
template <class Body>
HRESULT RunClassOperation(const char* method, Body&& body) {
  try {
    return body();
  } catch (const x_abort_exception& abort) {
    return CChangeEventDataSource::ReportError<IDataSource>(VYIO_E_ABORT, abort.Text(), nullptr);
  } catch (...) {
    return CChangeEventDataSource::ReportMiddleLayerError<IDataSource>(E_ABORT, 151, method);
  }
}

}  // namespace

CChangeEventDataSource::CChangeEventDataSource() = default;

CChangeEventDataSource::~CChangeEventDataSource() {
  FreeCursor();
  cursorFilter_.reset();
  fileReference_.reset();
  file_.Close();
}

QString CChangeEventDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_ChangeEventDataSource, "ChangeEventDataSource", "ChangeEventDataSource Class");
}

const SortMap& CChangeEventDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 46, {"ChangeOrderID", "ID"});
    AddSort(map, 53, {"QZJobID", "Number", "ID"});
    AddSort(map, 56, {"QZJobID", "NumberSortAs", "ID"});
    AddSort(map, 54, {"QZJobID", "Sequence"});
    return map;
  }();
  return sorts;
}

HRESULT CChangeEventDataSource::OnOpen() {
  return RunClassOperation("CChangeEventDataSource::OnOpen()", [&] {
    if (FAILED(_OpenQZD())) {
      return ReportModuleError<IDataSource>(E_FAIL, kMessageFileNotOpened, "CChangeEventDataSource::OnOpen");
    }
    HRESULT hr = _InitializeDataSource(0);
    // A filter held from before a close narrows the reopened rows again, so
    // that get_Filter keeps telling what the rows are.
    if (SUCCEEDED(hr) && GetFilterID() != ChangeEventFilterNone) {
      hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), 0);
    }
    if (FAILED(hr)) {
      OnClose();
      return ReportModuleError<IDataSource>(E_FAIL, kMessageNotInitialized, "CChangeEventDataSource::OnOpen");
    }
    return S_OK;
  });
}

HRESULT CChangeEventDataSource::_OpenQZD() {
  static constexpr char kMethod[] = "CChangeEventDataSource::_OpenQZD()";
  return RunClassOperation(kMethod, [&] {
    short group = 0;
    if (FAILED(GetTransactionGroup(&group))) {
      return ReportMiddleLayerError<IDataSource>(E_FAIL, kMessageNoTransactionGroup, kMethod);
    }
    const vyioStatus::Status status = file_.OpenPrenamedByTable(QString::fromLatin1(kDocumentFile),
                                                                CChangeEventCursor::kTable, 0, 0, 0, group);
    if (status != vyioStatus::Success) {
      return ReportComUtilsError<IDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
    }
    file_.rlsSetFilePolicy(RLS_AUTH_FILE);
    short fileNumber = 0;
    // A file the manager does not know has been reported; the open goes on
    // and the contacts are kept through the data source's own file.
    (void)RetrieveFileNum(QString::fromLatin1(kDocumentFile), kFileGroup, kFileRecordLength, &fileNumber,
                          "CChangeEventDataSource::_RetrieveFileNum()");
    if (fileNumber > 0 && !fileReference_) fileReference_ = std::make_unique<vyioDataFileReference>(fileNumber);
    return S_OK;
  });
}

HRESULT CChangeEventDataSource::AddResourcesToDataFileManager() {
  return AddDataFileResource(QString::fromLatin1(kDocumentFile), kFileGroup, kFileRecordLength,
                             "CChangeEventDataSource::AddResourcesToDataFileManager()");
}

HRESULT CChangeEventDataSource::_InitializeDataSource(short index) {
  static constexpr char kMethod[] = "CChangeEventDataSource::_InitializeDataSource()";
  return RunClassOperation(kMethod, [&] {
    vyMiddleLayer::ISupportFiltering* filtering = this;
    cursor_ = std::make_unique<CChangeEventCursor>(
        file_, fileReference_.get(), CChangeEventCursor::kTable, index, CChangeEventCursor::kDocumentKind,
        QStringLiteral("CEID"), QStringLiteral("CEJOBID"), QString(), filtering);
    if (!cursor_) return ReportModuleError<IDataSource>(E_FAIL, kMessageCursorNotMade, kMethod);
    GetAccessor().SetCursor(cursor_.get());
    handler_ = std::make_unique<CChangeEventPropertyHandler>(&GetAccessor(), cursor_.get());
    if (!handler_) return ReportModuleError<IDataSource>(E_FAIL, kMessageHandlerNotMade, kMethod);
    SetHandler(handler_.get());
    if (!cursorFilter_) cursorFilter_ = std::make_unique<CCursorFilter>();
    return S_OK;
  });
}

void CChangeEventDataSource::FreeCursor() {
  SetHandler(nullptr);
  GetAccessor().SetCursor(nullptr);
  handler_.reset();
  if (cursorFilter_) cursorFilter_->Clear();
  cursor_.reset();
}

HRESULT CChangeEventDataSource::OnClose() {
  return RunClassOperation("CChangeEventDataSource::OnClose()", [&] {
    FreeCursor();
    cursorFilter_.reset();
    fileReference_.reset();
    file_.Close();
    return S_OK;
  });
}

// The cursor is reopened on the sort's index and the held filter translated
// again for it.  When that fails the cursor goes back to the sort it had, so
// that an open data source always has a cursor.
HRESULT CChangeEventDataSource::OnPutSort(long sort) {
  return RunClassOperation("CChangeEventDataSource::OnPutSort()", [&] {
    return ReopenForSort(sort, GetCurrentSort(), [this](long on) {
      FreeCursor();
      HRESULT hr = _InitializeDataSource(static_cast<short>(on));
      if (SUCCEEDED(hr)) hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), on);
      return hr;
    });
  });
}

HRESULT CChangeEventDataSource::OnPutFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId) {
  return _ApplyFilter(filter, filterId, GetCurrentSort());
}

bool CChangeEventDataSource::FindFilterId(vyMiddleLayer::IFilterItemCollection* filter, long* filterId) {
  return MatchFilterTemplate(filter, FilterTemplates(), filterId);
}

HRESULT CChangeEventDataSource::_ApplyFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId,
                                             long currentSort) {
  static constexpr char kMethod[] = "CChangeEventDataSource::_ApplyFilter()";
  return RunClassOperation(kMethod, [&] {
    return ApplyTranslatedFilter<CChangeEventDataSource>(MakeTranslator(filterId), cursorFilter_.get(), cursor_.get(), filter,
                                     currentSort, kMessageNoTranslator, kMessageFilterNotApplied, kMethod);
  });
}

HRESULT CChangeEventDataSource::SetFindValuesFromObjectID(const VARIANT& objectId) {
  return RunClassOperation("CChangeEventDataSource::SetFindValuesFromObjectID()", [&] {
    const HRESULT hr = CDataSourceImpl::SetFindValuesFromObjectID(objectId);
    if (SUCCEEDED(hr) || GetCurrentSort() != 0 || objectId.vt != VT_I4) return hr;
    return SetFindValueFromNumber(GetHandler(), GetAccessor(), objectId);
  });
}

QString CChangeEventBookmark::GetRegistryScript() {
  return DataSourceClassScript(CLSID_ChangeEventBookmark, "ChangeEventBookmark", "ChangeEventBookmark Class");
}

HRESULT CChangeEventBookmark::CreateInstance(IUnknown*, REFIID, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
