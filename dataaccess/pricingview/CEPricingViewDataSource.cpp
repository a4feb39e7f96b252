#include "dataaccess/pricingview/CEPricingViewDataSource.h"

#include "dataaccess/framework/Registration.h"
#include "dataaccess/framework/TableSourceOperations.h"
#include "dataaccess/pricingview/CEPricingViewFilterTranslator.h"
#include "dataaccess/pricingview/ViewFilePath.h"
#include "suite/dataaccess/vyDataFileCreator.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/paths.h"
#include "vycommon/status.h"
#include "vycommon/xio.h"

#include <array>

namespace {

using vyMiddleLayerDataAccess::IDataSource;

const QString kViewFileCode = QStringLiteral("qzv");
// xa_get_vy_nam answers this for a code the name file knows.
constexpr short kNameFound = 1;

// Module messages of the pricing-view data source.
constexpr long kMessageCursorNotMade = 101;
constexpr long kMessageNoTranslator = 113;
constexpr long kMessageFilterNotApplied = 114;
constexpr long kMessageNoDataFolder = 115;
constexpr long kMessageNoFileName = 116;
constexpr long kMessageViewFileNotOpened = 122;
constexpr long kMessageNotInitialized = 123;
constexpr long kMessageHandlerNotMade = 124;
constexpr long kMessageViewFileOutsideDataFolder = 125;
// Middle-layer messages of the view file's creation.
constexpr long kMessageCreatorNotMade = 615;
constexpr long kMessageCreatorNotSet = 616;
constexpr long kMessageFileNotCreated = 614;

const std::array<CComBSTR, 1>& FilterTemplates() {
  static const std::array<CComBSTR, 1> templates{
      CComBSTR(QStringLiteral("<Root>") + MakeFilterItemXml(QStringLiteral("ViewMethod"), 0, 0) +
               QStringLiteral("</Root>")),
  };
  return templates;
}

std::unique_ptr<CFilterTranslator> MakeTranslator(long filterId) {
  switch (filterId) {
    case CEPricingViewFilterNone: return std::make_unique<CNoOpFilterTranslator>();
    case CEPricingViewFilterMethod: return std::make_unique<CCEPricingViewMethodFilterTranslator>();
    default: return nullptr;
  }
}

template <class Body>
HRESULT RunClassOperation(const char* method, Body&& body) {
  try {
    return body();
  } catch (const x_abort_exception& abort) {
    return CCEPricingViewDataSource::ReportError(VYIO_E_ABORT, abort.Text(), nullptr);
  } catch (...) {
    return CCEPricingViewDataSource::ReportMiddleLayerError<IDataSource>(E_ABORT, 151, method);
  }
}

}  // namespace

CCEPricingViewDataSource::CCEPricingViewDataSource() = default;

CCEPricingViewDataSource::~CCEPricingViewDataSource() {
  FreeCursor();
  cursorFilter_.reset();
  file_.Close();
}

QString CCEPricingViewDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CEPricingViewDataSource, "CEPricingViewDataSource",
                               "CEPricingViewDataSource Class");
}

QString CCEPricingViewBookmark::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CEPricingViewBookmark, "CEPricingViewBookmark", "CEPricingViewBookmark Class");
}

const SortMap& CCEPricingViewDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, CCEPricingViewMethodFilterTranslator::kMethodNameSort, {"ViewMethod", "Name"});
    return map;
  }();
  return sorts;
}

HRESULT CCEPricingViewDataSource::OnOpen() {
  static constexpr char kMethod[] = "CCEPricingViewDataSource::OnOpen";
  return RunClassOperation("CCEPricingViewDataSource::OnOpen()", [&] {
    if (FAILED(_OpenQZV())) return ReportModuleError<IDataSource>(E_FAIL, kMessageViewFileNotOpened, kMethod);
    HRESULT hr = _InitializeDataSource(static_cast<short>(kDefaultSort));
    // A filter held from before a close narrows the reopened rows again.
    if (SUCCEEDED(hr) && GetFilterID() != CEPricingViewFilterNone) {
      hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), kDefaultSort);
    }
    if (FAILED(hr)) {
      OnClose();
      return ReportModuleError<IDataSource>(E_FAIL, kMessageNotInitialized, kMethod);
    }
    return S_OK;
  });
}

HRESULT CCEPricingViewDataSource::_OpenQZV() {
  vyioStatus::Status status = file_.OpenPrenamed(kViewFileCode, 0, 0, 0, 0);
  if (status == vyioStatus::FileNotFound) {
    if (const HRESULT hr = CreateViewFile(); FAILED(hr)) return hr;
    status = file_.OpenPrenamed(kViewFileCode, 0, 0, 0, 0);
  }
  if (status == vyioStatus::Success) return S_OK;
  return ReportComUtilsError<IDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
}

// The data folder is the connection's folder (this suite's connection string
// names it with more around it).
HRESULT CCEPricingViewDataSource::CreateViewFile() {
  static constexpr char kMethod[] = "CCEPricingViewDataSource::_OpenQZV()";
  CComBSTR folder;
  if (IDataConnection* connection = DataConnection()) {
    if (const HRESULT hr = connection->get_DataFolder(&folder); FAILED(hr)) return hr;
  }
  if (folder.Length() == 0) {
    return ReportModuleError<IDataSource>(E_FAIL, kMessageNoDataFolder, "CCEPricingViewDataSource::_OpenQZV");
  }
  xa_vy_nam_info name;
  if (xa_get_vy_nam(1, name, kViewFileCode) != kNameFound) {
    return ReportModuleError<IDataSource>(E_FAIL, kMessageNoFileName, kMethod);
  }
  const std::optional<QString> path = MakeViewFilePath(folder.ToQString(), name.fileName, vyPath::DataFolder());
  if (!path) return ReportModuleError<IDataSource>(E_ACCESSDENIED, kMessageViewFileOutsideDataFolder, kMethod);
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<vyDataFileCreation::IDataFileCreator> creator;
  if (!factory || FAILED(factory->CreateObject(vyDataFileCreation::CLSID_DataFileCreator,
                                               IIDOf<vyDataFileCreation::IDataFileCreator>,
                                               reinterpret_cast<void**>(&creator))) ||
      !creator) {
    return ReportMiddleLayerError<IDataSource>(E_FAIL, kMessageCreatorNotMade, kMethod);
  }
  if (const HRESULT hr = creator->SetFile(CComBSTR(*path), CComBSTR(kViewFileCode)); FAILED(hr)) {
    return ReportMiddleLayerError<IDataSource>(hr, kMessageCreatorNotSet, kMethod);
  }
  if (const HRESULT hr = creator->Create(); FAILED(hr)) {
    return ReportMiddleLayerError<IDataSource>(hr, kMessageFileNotCreated, kMethod);
  }
  return S_OK;
}

HRESULT CCEPricingViewDataSource::_InitializeDataSource(short index) {
  static constexpr char kMethod[] = "CCEPricingViewDataSource::_InitializeDataSource()";
  return RunClassOperation(kMethod, [&] {
    cursor_ = std::make_unique<CCEPricingViewCursor>(file_, index);
    if (!cursor_) return ReportModuleError<IDataSource>(E_FAIL, kMessageCursorNotMade, kMethod);
    GetAccessor().SetCursor(cursor_.get());
    handler_ = std::make_unique<CCEPricingViewPropertyHandler>(&GetAccessor(), cursor_.get());
    if (!handler_) return ReportModuleError<IDataSource>(E_FAIL, kMessageHandlerNotMade, kMethod);
    SetHandler(handler_.get());
    if (!cursorFilter_) cursorFilter_ = std::make_unique<CCursorFilter>();
    return S_OK;
  });
}

void CCEPricingViewDataSource::FreeCursor() {
  SetHandler(nullptr);
  GetAccessor().SetCursor(nullptr);
  handler_.reset();
  if (cursorFilter_) cursorFilter_->Clear();
  cursor_.reset();
}

HRESULT CCEPricingViewDataSource::OnClose() {
  return RunClassOperation("CCEPricingViewDataSource::OnClose()", [&] {
    FreeCursor();
    cursorFilter_.reset();
    file_.Close();
    return S_OK;
  });
}

// The cursor is reopened on the sort's index and the held filter translated
// again for it: a key range made for index 1 would narrow another index
// wrongly.  When that fails the cursor goes back to the sort it had.
HRESULT CCEPricingViewDataSource::OnPutSort(long sort) {
  return RunClassOperation("CCEPricingViewDataSource::OnPutSort()", [&] {
    return ReopenForSort(sort, GetCurrentSort(), [this](long on) {
      FreeCursor();
      HRESULT hr = _InitializeDataSource(static_cast<short>(on));
      if (SUCCEEDED(hr)) hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), on);
      return hr;
    });
  });
}

HRESULT CCEPricingViewDataSource::OnPutFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId) {
  return _ApplyFilter(filter, filterId, GetCurrentSort());
}

bool CCEPricingViewDataSource::FindFilterId(vyMiddleLayer::IFilterItemCollection* filter, long* filterId) {
  return MatchFilterTemplate(filter, FilterTemplates(), filterId);
}

HRESULT CCEPricingViewDataSource::_ApplyFilter(vyMiddleLayer::IFilterItemCollection* filter, long filterId,
                                               long currentSort) {
  static constexpr char kMethod[] = "CCEPricingViewDataSource::OnPutFilter()";
  return RunClassOperation(kMethod, [&] {
    return ApplyTranslatedFilter<CCEPricingViewDataSource>(MakeTranslator(filterId), cursorFilter_.get(),
                                                           cursor_.get(), filter, currentSort, kMessageNoTranslator,
                                                           kMessageFilterNotApplied, kMethod);
  });
}

HRESULT CCEPricingViewDataSource::SetFindValuesFromObjectID(const VARIANT& objectId) {
  return RunClassOperation("CCEPricingViewDataSource::SetFindValuesFromObjectID()", [&] {
    const HRESULT hr = CDataSourceImpl::SetFindValuesFromObjectID(objectId);
    if (SUCCEEDED(hr) || GetCurrentSort() != 0 || objectId.vt != VT_I4) return hr;
    return SetFindValueFromNumber(GetHandler(), GetAccessor(), objectId);
  });
}
