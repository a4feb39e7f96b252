#include "suite/dataaccess/TypeInfo.h"

#include "com/runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

HRESULT CPropertyTypeInfoCollection::Item(long index, vyMiddleLayer::IPropertyTypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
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
  infos_.emplace_back(info);
  *index = static_cast<long>(infos_.size() - 1);
  return S_OK;
}

HRESULT CPropertyTypeInfoCollection::Find(BSTR propertyName, vyMiddleLayer::IPropertyTypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  const CComBSTR wanted(propertyName);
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
  CComPtr<vyComUtils::IStringCollection> texts;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &texts);
  if (FAILED(hr)) return hr;
  const QString file = QDir(DataFolder()).filePath(QString::fromLatin1(vyMiddleLayer::kLookupListFile));
  if (QFileInfo::exists(file)) {
    QSettings lists(file, QSettings::IniFormat);
    lists.beginGroup(QString::number(lookupId));
    for (int item = 1; lists.contains(QString::number(item)); ++item) {
      long index = -1;
      const CComBSTR text(lists.value(QString::number(item)).toString());
      hr = texts->Add(text, &index);
      if (FAILED(hr)) return hr;
    }
  }
  *list = texts.Detach();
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
