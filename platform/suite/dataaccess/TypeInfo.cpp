/*
 * Implements a collection of property type records, a service that reads custom lists from a data
 * folder, and an initializer that passes itself to objects wanting a transaction group. The list
 * service has two paths: GetList needs a live connection at the time of the call, while
 * GetDefaultText needs a successful Open, which remembers the folder until Close. Output pointers
 * are checked first and, where a call can still fail, set to a neutral value before further work.
 */
#include "suite/dataaccess/TypeInfo.h"

#include "com/runtime.h"
#include "suite/comerror.h"
#include "vycommon/customlists.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace {

constexpr short kControlFileReadMode = 0;

HRESULT ReportControlFileError(HRESULT hr, const QString& description) {
  return vysuite::ReportError(hr, QString::fromLatin1(vyMiddleLayer::kControlFileProgId), description);
}

}  // namespace

HRESULT CPropertyTypeInfoCollection::Item(long index, vyMiddleLayer::IPropertyTypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // Indexes start at 0: with 3 entries, 0 to 2 are accepted, while 3 and -1 give E_INVALIDARG.
  if (index < 0 || static_cast<size_t>(index) >= infos_.size()) return E_INVALIDARG;
  return infos_[static_cast<size_t>(index)].CopyTo(info);
}

HRESULT CPropertyTypeInfoCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(infos_.size());
  return S_OK;
}

HRESULT CPropertyTypeInfoCollection::Add(vyMiddleLayer::IPropertyTypeInfo* info, long* index) {
  if (!index) return E_POINTER;
  *index = -1;
  if (!info) return E_INVALIDARG;
  // Keeps a reference to the caller's object and not a copy, so a later change of its name changes
  // what Find sees. Duplicate names are not checked.
  infos_.emplace_back(info);
  *index = static_cast<long>(infos_.size() - 1);
  return S_OK;
}

HRESULT CPropertyTypeInfoCollection::Find(BSTR propertyName, vyMiddleLayer::IPropertyTypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  const CComBSTR wanted(propertyName);
  // Entries are tried in the order they were added, so the first of two with the same name wins;
  // one whose name cannot be read is passed over.
  for (const auto& candidate : infos_) {
    CComBSTR name;
    if (SUCCEEDED(candidate->get_PropertyName(&name)) && name == wanted) return candidate.CopyTo(info);
  }
  return S_FALSE;
}

bool CLookupListService::IsReady() const {
  if (!Connection()) return false;
  VARIANT_BOOL connected = VARIANT_FALSE;
  return SUCCEEDED(Connection()->get_IsConnected(&connected)) && connected == VARIANT_TRUE;
}

HRESULT CLookupListService::get_IsReady(VARIANT_BOOL* ready) {
  if (!ready) return E_POINTER;
  *ready = IsReady() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CLookupListService::GetList(long lookupId, vyComUtils::IStringCollection** list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  if (!IsReady()) return E_FAIL;
  // Filled locally and detached at the end, so a failure halfway releases the partial list and
  // leaves the caller with null.
  CComPtr<vyComUtils::IStringCollection> texts;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &texts);
  if (FAILED(hr)) return hr;
  for (const QString& text : CustomListChoices(DataFolder(), lookupId)) {
    long index = -1;
    hr = texts->Add(CComBSTR(text), &index);
    if (FAILED(hr)) return hr;
  }
  *list = texts.Detach();
  return S_OK;
}

HRESULT CLookupListService::GetDefaultText(long listNumber, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (openFolder_.isEmpty()) return ReportControlFileError(E_FAIL, QStringLiteral("The control file is not open."));
  if (listNumber <= 0) {
    return ReportControlFileError(E_INVALIDARG, QStringLiteral("There is no custom list %1.").arg(listNumber));
  }
  // A list the company never filled (every list of a new company) is an
  // empty list: its default text is empty.
  const std::optional<QStringList> texts = xk_read_custom_list(openFolder_, listNumber);
  // value(0) gives an empty string when the list exists but has no entries, where at(0) would be
  // out of range.
  return CComBSTR(texts ? texts->value(0) : QString()).CopyTo(text);
}

HRESULT CLookupListService::Open(short mode, VARIANT_BOOL* opened) {
  if (!opened) return E_POINTER;
  *opened = VARIANT_FALSE;
  if (mode != kControlFileReadMode) {
    return ReportControlFileError(E_INVALIDARG, QStringLiteral("The control file opens only for reading (mode 0)."));
  }
  const QString folder = DataFolder();
  // No usable folder is not an error here: the call returns S_OK with opened false, and a folder
  // remembered from an earlier Open stays.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return S_OK;
  openFolder_ = folder;
  *opened = VARIANT_TRUE;
  return S_OK;
}

HRESULT CLookupListService::Close() {
  if (openFolder_.isEmpty()) return S_FALSE;
  openFolder_.clear();
  return S_OK;
}

HRESULT CTransactionGroupInitializer::get_TransactionGroup(short* group) {
  if (!group) return E_POINTER;
  *group = group_;
  return S_OK;
}

HRESULT CTransactionGroupInitializer::put_TransactionGroup(short group) {
  if (group < 0) return E_INVALIDARG;
  group_ = group;
  return S_OK;
}

HRESULT CTransactionGroupInitializer::InitObject(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  CComPtr<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> taker;
  if (FAILED(object->QueryInterface(IIDOf<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization>,
                                    reinterpret_cast<void**>(&taker))) ||
      !taker) {
    return S_OK;
  }
  return taker->put_TransactionGroupInitializer(static_cast<vyTransactionGroup::ITransactionGroupInitializer*>(this));
}
