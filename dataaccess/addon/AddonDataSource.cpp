#include "dataaccess/addon/AddonDataSource.h"

#include "dataaccess/addon/AddonFilterTranslators.h"
#include "dataaccess/framework/Registration.h"
#include "dataaccess/framework/TableSourceOperations.h"
#include "vycommon/status.h"

#include <array>

namespace {


using vyMiddleLayerDataAccess::IDataSource;

constexpr short kAddonTable = 20;
constexpr char kDocumentFile[] = "QZD";

// Module messages of the add-on data source.
constexpr long kMessageCursorNotMade = 101;
constexpr long kMessageFileNotOpened = 103;
constexpr long kMessageHandlerNotMade = 106;
constexpr long kMessageNotInitialized = 109;
constexpr long kMessageNoTranslator = 113;
constexpr long kMessageFilterNotApplied = 114;
// Middle-layer message: the transaction group cannot be read.
constexpr long kMessageNoTransactionGroup = 117;

// The recognised filter texts, in filter-id order.
const std::array<CComBSTR, 2>& FilterTemplates() {
  static const std::array<CComBSTR, 2> templates{
      CComBSTR(QStringLiteral("<Root>") + MakeFilterItemXml(QStringLiteral("ChangeEventID"), 0, 0) +
               QStringLiteral("</Root>")),
      CComBSTR(QStringLiteral("<Root>") + MakeFilterItemXml(QStringLiteral("QZJobID"), 0, 0) +
               MakeFilterItemXml(QStringLiteral("ChangeEventID"), 1, 0) + QStringLiteral("</Root>")),
  };
  return templates;
}

std::unique_ptr<CFilterTranslator> MakeTranslator(long filterId) {
  switch (filterId) {
    case AddonFilterNone: return std::make_unique<CNoOpFilterTranslator>();
    case AddonFilterChangeEvent: return std::make_unique<CAddonChangeEventFilterTranslator>();
    case AddonFilterJob: return std::make_unique<CAddonJobFilterTranslator>();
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
    return CAddonDataSource::ReportError<IDataSource>(VYIO_E_ABORT, abort.Text(), nullptr);
  } catch (...) {
    return CAddonDataSource::ReportMiddleLayerError<IDataSource>(E_ABORT, 151, method);
  }
}

}  // namespace

CAddonDataSource::CAddonDataSource() = default;

CAddonDataSource::~CAddonDataSource() {
  FreeCursor();
  cursorFilter_.reset();
  file_.Close();
}

QString CAddonDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_AddonDataSource, "AddonDataSource", "AddonDataSource Class");
}

const SortMap& CAddonDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 37, {"QZJobID", "ChangeEventID", "Sequence"});
    AddSort(map, 38, {"ChangeEventID", "Sequence"});
    return map;
  }();
  return sorts;
}

HRESULT CAddonDataSource::OnOpen() {
  return RunClassOperation("CAddonDataSource::OnOpen()", [&] {
    if (FAILED(_OpenQZD())) {
      return ReportModuleError<IDataSource>(E_FAIL, kMessageFileNotOpened, "CAddonDataSource::OnOpen");
    }
    HRESULT hr = _InitializeDataSource(0);
    // A filter held from before a close narrows the reopened rows again, so
    // that get_Filter keeps telling what the rows are.
    if (SUCCEEDED(hr) && GetFilterID() != AddonFilterNone) hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), 0);
    if (FAILED(hr)) {
      OnClose();
      return ReportModuleError<IDataSource>(E_FAIL, kMessageNotInitialized, "CAddonDataSource::OnOpen");
    }
    return S_OK;
  });
}

HRESULT CAddonDataSource::_OpenQZD() {
  return RunClassOperation("CAddonDataSource::_OpenQZD()", [&] {
    short group = 0;
    if (FAILED(GetTransactionGroup(&group))) {
      return ReportMiddleLayerError<IDataSource>(E_FAIL, kMessageNoTransactionGroup, "CAddonDataSource::_OpenQZD()");
    }
    const vyioStatus::Status status =
        file_.OpenPrenamedByTable(QString::fromLatin1(kDocumentFile), kAddonTable, 0, 0, 0, group);
    if (status != vyioStatus::Success) {
      return ReportComUtilsError<IDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
    }
    file_.rlsSetFilePolicy(RLS_AUTH_FILE);
    return S_OK;
  });
}

HRESULT CAddonDataSource::_InitializeDataSource(short index) {
  static constexpr char kMethod[] = "CAddonDataSource::_InitializeDataSource()";
  return RunClassOperation(kMethod, [&] {
    cursor_ = std::make_unique<vyioCursor>(file_, kAddonTable, index);
    if (!cursor_) return ReportModuleError<IDataSource>(E_FAIL, kMessageCursorNotMade, kMethod);
    GetAccessor().SetCursor(cursor_.get());
    handler_ = std::make_unique<CAddonPropertyHandler>(&GetAccessor(), cursor_.get());
    if (!handler_) return ReportModuleError<IDataSource>(E_FAIL, kMessageHandlerNotMade, kMethod);
    SetHandler(handler_.get());
    if (!cursorFilter_) cursorFilter_ = std::make_unique<CCursorFilter>();
    return S_OK;
  });
}

void CAddonDataSource::FreeCursor() {
  SetHandler(nullptr);
  GetAccessor().SetCursor(nullptr);
  handler_.reset();
  if (cursorFilter_) cursorFilter_->Clear();
  cursor_.reset();
}

HRESULT CAddonDataSource::OnClose() {
  return RunClassOperation("CAddonDataSource::OnClose()", [&] {
    FreeCursor();
    cursorFilter_.reset();
    file_.Close();
    return S_OK;
  });
}

// The cursor is reopened on the sort's index and the held filter translated
// again for it.  When that fails the cursor goes back to the sort it had, so
// that an open data source always has a cursor.
HRESULT CAddonDataSource::OnPutSort(long sort) {
  return RunClassOperation("CAddonDataSource::OnPutSort()", [&] {
    return ReopenForSort(sort, GetCurrentSort(), [this](long on) {
      FreeCursor();
      HRESULT hr = _InitializeDataSource(static_cast<short>(on));
      if (SUCCEEDED(hr)) hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), on);
      return hr;
    });
  });
}

HRESULT CAddonDataSource::OnPutFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId) {
  return _ApplyFilter(filter, filterId, GetCurrentSort());
}

bool CAddonDataSource::FindFilterId(vyMiddleLayer::IFilterItemCollection* filter, long* filterId) {
  return MatchFilterTemplate(filter, FilterTemplates(), filterId);
}

HRESULT CAddonDataSource::_ApplyFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId, long currentSort) {
  static constexpr char kMethod[] = "CAddonDataSource::_ApplyFilter()";
  return RunClassOperation(kMethod, [&] {
    return ApplyTranslatedFilter<CAddonDataSource>(MakeTranslator(filterId), cursorFilter_.get(), cursor_.get(), filter,
                                     currentSort, kMessageNoTranslator, kMessageFilterNotApplied, kMethod);
  });
}

HRESULT CAddonDataSource::SetFindValuesFromObjectID(const VARIANT& objectId) {
  return RunClassOperation("CAddonDataSource::SetFindValuesFromObjectID()", [&] {
    const HRESULT hr = CDataSourceImpl::SetFindValuesFromObjectID(objectId);
    if (SUCCEEDED(hr) || GetCurrentSort() != 0 || objectId.vt != VT_I4) return hr;
    return SetFindValueFromNumber(GetHandler(), GetAccessor(), objectId);
  });
}

QString CAddonBookmark::GetRegistryScript() {
  return DataSourceClassScript(CLSID_AddonBookmark, "AddonBookmark", "AddonBookmark Class");
}

HRESULT CAddonBookmark::CreateInstance(IUnknown*, REFIID, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
