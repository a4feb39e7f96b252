/*
 * Opens the pricing-view file, creating it when it is not there, and supplies the sorts, filter
 * templates and cursors for its rows. OnOpen leads: _OpenQZV opens the file, with CreateViewFile
 * as its fallback, then the data source is initialized and a held filter is applied again. The
 * cursors from MakeCursor are built on the shared viewFile_, which OnTableClosing closes. Most
 * failures are turned into numbered messages on the way out.
 */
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

// The interface the reports name (the base's own name for it is private).
using DataSourceInterface = vyMiddleLayerDataAccess::IDataSource;

const QString kViewFileCode = QStringLiteral("qzv");
// xa_get_vy_nam answers this for a code the name file knows.
constexpr short kNameFound = 1;

// Module messages of the pricing-view data source.
constexpr long kMessageNoDataFolder = 115;
constexpr long kMessageNoFileName = 116;
constexpr long kMessageViewFileNotOpened = 122;
constexpr long kMessageViewFileOutsideDataFolder = 124;
// Middle-layer messages of the view file's creation.
constexpr long kMessageCreatorNotMade = 615;
constexpr long kMessageCreatorNotSet = 616;
constexpr long kMessageFileNotCreated = 614;

}  // namespace

CCEPricingViewDataSource::CCEPricingViewDataSource() = default;

// Closes while this object is still whole: once the body ends, members are destroyed and virtual
// calls no longer reach this class.
CCEPricingViewDataSource::~CCEPricingViewDataSource() { CloseTable(); }

QString CCEPricingViewDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CEPricingViewDataSource, "CEPricingViewDataSource",
                               "CEPricingViewDataSource Class");
}

// The bookmark class is otherwise complete in its header, so its one separate definition is kept
// here.
QString CCEPricingViewBookmark::GetRegistryScript() {
  return DataSourceClassScript(CLSID_CEPricingViewBookmark, "CEPricingViewBookmark", "CEPricingViewBookmark Class");
}

const SortMap& CCEPricingViewDataSource::GetSortMap() {
  // Built on the first call and kept, so the returned reference stays valid. The second sort takes
  // its number from the filter translator's constant, which keeps the two from drifting apart.
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, CCEPricingViewMethodFilterTranslator::kMethodNameSort, {"ViewMethod", "Name"});
    return map;
  }();
  return sorts;
}

std::span<const CComBSTR> CCEPricingViewDataSource::FilterTemplates() {
  // MatchFilterTemplate answers a position in such a list as the filter id, so "ViewMethod" is
  // filter 0 and a new template belongs at the end, or the ids after it shift. The array is static
  // because the returned span does not own it.
  static const std::array<CComBSTR, 1> templates{MakeFilterTemplate({{"ViewMethod", 0}})};
  return templates;
}

HRESULT CCEPricingViewDataSource::OnOpen() {
  static constexpr char kMethod[] = "CCEPricingViewDataSource::OnOpen";
  return Run("OnOpen()", [&] {
    if (FAILED(_OpenQZV())) return ReportModuleError<DataSourceInterface>(E_FAIL, kMessageViewFileNotOpened, kMethod);
    HRESULT hr = _InitializeDataSource(static_cast<short>(kDefaultSort));
    // A filter held from before a close narrows the reopened rows again.
    if (SUCCEEDED(hr) && GetFilterID() != CEPricingViewFilterNone) {
      hr = _ApplyFilter(GetHeldFilter(), GetFilterID(), kDefaultSort);
    }
    // By now the file is open, so a failed initialization and a failed filter both go through
    // OnClose, and the caller sees the same message for either.
    if (FAILED(hr)) {
      (void)OnClose();
      return ReportModuleError<DataSourceInterface>(E_FAIL, kMessageNotInitialized, kMethod);
    }
    return S_OK;
  });
}

HRESULT CCEPricingViewDataSource::_OpenQZV() {
  vyioStatus::Status status = viewFile_.OpenPrenamed(kViewFileCode, 0, 0, 0, 0);
  // Only a missing file leads to creation, and the open is tried just once more; other statuses,
  // such as a failed second open, go straight to the error report.
  if (status == vyioStatus::FileNotFound) {
    if (const HRESULT hr = CreateViewFile(); FAILED(hr)) return hr;
    status = viewFile_.OpenPrenamed(kViewFileCode, 0, 0, 0, 0);
  }
  if (status == vyioStatus::Success) return S_OK;
  return ReportComUtilsError<DataSourceInterface>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
}

// The data folder is the connection's folder (this suite's connection string
// names it with more around it).
HRESULT CCEPricingViewDataSource::CreateViewFile() {
  static constexpr char kMethod[] = "CCEPricingViewDataSource::_OpenQZV()";
  CComBSTR folder;
  // Without a connection the folder stays empty and ends in the same message as a connection that
  // names no folder.
  if (IDataConnection* connection = DataConnection()) {
    if (const HRESULT hr = connection->get_DataFolder(&folder); FAILED(hr)) return hr;
  }
  if (folder.Length() == 0) {
    return ReportModuleError<DataSourceInterface>(E_FAIL, kMessageNoDataFolder, "CCEPricingViewDataSource::_OpenQZV");
  }
  xa_vy_nam_info name;
  if (xa_get_vy_nam(1, name, kViewFileCode) != kNameFound) {
    return ReportModuleError<DataSourceInterface>(E_FAIL, kMessageNoFileName, kMethod);
  }
  const std::optional<QString> path = MakeViewFilePath(folder.ToQString(), name.fileName, vyPath::DataFolder());
  // Refused before a creator is even made, so no file is created when MakeViewFilePath gives no
  // path.
  if (!path) return ReportModuleError<DataSourceInterface>(E_ACCESSDENIED, kMessageViewFileOutsideDataFolder, kMethod);
  CComQIPtr<IObjectFactory> factory(FactoryManager());
  CComPtr<vyDataFileCreation::IDataFileCreator> creator;
  // The order matters: the factory is tested before it is used, and a call that succeeds but
  // leaves no creator still counts as a failure.
  if (!factory || FAILED(factory->CreateObject(vyDataFileCreation::CLSID_DataFileCreator,
                                               IIDOf<vyDataFileCreation::IDataFileCreator>,
                                               reinterpret_cast<void**>(&creator))) ||
      !creator) {
    return ReportMiddleLayerError<DataSourceInterface>(E_FAIL, kMessageCreatorNotMade, kMethod);
  }
  // The creator has to know the path and file code before Create runs; each step has its own
  // message, so a report shows which one failed.
  if (const HRESULT hr = creator->SetFile(CComBSTR(*path), CComBSTR(kViewFileCode)); FAILED(hr)) {
    return ReportMiddleLayerError<DataSourceInterface>(hr, kMessageCreatorNotSet, kMethod);
  }
  if (const HRESULT hr = creator->Create(); FAILED(hr)) {
    return ReportMiddleLayerError<DataSourceInterface>(hr, kMessageFileNotCreated, kMethod);
  }
  return S_OK;
}

std::unique_ptr<CCEPricingViewCursor> CCEPricingViewDataSource::MakeCursor(short index) {
  // One call makes two cursors on the same file, since the view cursor builds its view-detail
  // cursor itself; `index` applies to the view rows only.
  return std::make_unique<CCEPricingViewCursor>(viewFile_, index);
}

void CCEPricingViewDataSource::OnTableClosing() { viewFile_.Close(); }

// The entries of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CCEPricingViewDataSource);
VY_OBJECT_ENTRY(CCEPricingViewBookmark);
