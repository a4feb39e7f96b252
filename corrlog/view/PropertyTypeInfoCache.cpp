/*
 * Maps property names to their places in a name list and fetches the matching type-information
 * collection from a log entry the first time it is asked for. Initialize sets the list and the
 * places together, GetTypeInfoCollection fills in the collection, and only after that can Find
 * turn a name into its type information. Release empties all three, so the next
 * GetTypeInfoCollection starts over from the names it is given.
 */
#include "corrlog/view/PropertyTypeInfoCache.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyObjectFactory.h"
#include "vyDataAccess.h"

PropertyTypeInfoCache& PropertyTypeInfoCache::EntryGrid() {
  static PropertyTypeInfoCache cache;
  return cache;
}

void PropertyTypeInfoCache::ReleaseEntryGrid() { EntryGrid().Release(); }

const QStringList& PropertyTypeInfoCache::EntryGridProperties() {
  static const QStringList names{"ID",          "JobID",      "Date",    "Time",          "FileName",
                                 "Subject",     "Status",     "DueBy",   "Urgency",       "CompletedOn",
                                 "Resolution",  "Type",       "SentVia", "Comments",      "SpecSection",
                                 "AttachmentsExist", "FileLinksExist", "ToXML", "CcXML", "FromXML"};
  return names;
}

void PropertyTypeInfoCache::Release() {
  positions_.clear();
  names_.Release();
  infos_.Release();
}

HRESULT PropertyTypeInfoCache::Initialize(const QStringList& names) {
  CComPtr<vyComUtils::IStringCollection> collection;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection);
  if (FAILED(hr)) return hr;
  if (!collection) return E_FAIL;
  for (const QString& name : names) {
    long index = 0;
    if (FAILED(hr = collection->Add(CComBSTR(name), &index))) return hr;
  }
  return Initialize(collection);
}

HRESULT PropertyTypeInfoCache::Initialize(vyComUtils::IStringCollection* names) {
  if (!names) return E_POINTER;
  long count = 0;
  HRESULT hr = names->get_Count(&count);
  if (FAILED(hr)) return hr;
  // Places are gathered in a local map, so a failing Item call leaves the earlier list, places and
  // collection untouched.
  std::map<QString, long> positions;
  for (long i = 0; i < count; ++i) {
    CComBSTR name;
    if (FAILED(hr = names->Item(i, &name))) return hr;
    // emplace keeps the first place of a repeated name; later duplicates still count in the index,
    // so places stay equal to positions in the collection.
    positions.emplace(name.ToQString(), i);
  }
  positions_ = std::move(positions);
  names_ = names;
  // The collection was fetched for the previous list and its indexes would no longer fit the new
  // places, so it is dropped and fetched again on demand.
  infos_.Release();
  return S_OK;
}

HRESULT CreateLogObject(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid, const IID& iid, void** made) {
  if (!made) return E_POINTER;
  *made = nullptr;
  if (!factory) return E_POINTER;
  HRESULT hr = factory->CreateObject(clsid, iid, made);
  if (FAILED(hr)) return hr;
  if (!*made) return E_FAIL;
  auto* object = static_cast<IUnknown*>(*made);
  // When the manager can't be handed over, the new object is released and the out pointer cleared,
  // so on failure the caller owns nothing.
  if (FAILED(hr = AdoptFactoryManager(factory, object))) {
    object->Release();
    *made = nullptr;
  }
  return hr;
}

HRESULT AdoptFactoryManager(vyObjectFactory::IObjectFactory* factory, IUnknown* object) {
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(object);
  CComQIPtr<IFactoryManager> manager(factory);
  // An object that doesn't ask for a manager, or a factory that offers none, counts as success.
  return needs && manager ? needs->SetFactoryManager(manager) : S_OK;
}

HRESULT PropertyTypeInfoCache::GetTypeInfoCollection(vyObjectFactory::IObjectFactory* factory, const QStringList& names,
                                                     vyMiddleLayer::IPropertyTypeInfoCollection** infos) {
  if (!infos) return E_POINTER;
  *infos = nullptr;
  HRESULT hr = S_OK;
  // `names` matters only while the cache holds no list; afterwards the stored list is used,
  // whatever is passed.
  if (!HasNames() && FAILED(hr = Initialize(names))) return hr;
  if (!infos_) {
    if (!factory) return E_POINTER;
    CComPtr<ICorrLogEntry> entry;
    // It reads its type information through a data source.
    if (FAILED(hr = CreateLogObject(factory, CLSID_CorrLogEntry, IIDOf<ICorrLogEntry>, reinterpret_cast<void**>(&entry))))
      return hr;
    CComQIPtr<vyMiddleLayer::ISupportPropertyTypeInfo> types(entry.p);
    if (!types) return E_NOINTERFACE;
    if (FAILED(hr = types->GetPropertyTypeInfoCollection(names_, &infos_))) return hr;
    if (!infos_) return E_FAIL;
  }
  *infos = infos_;
  (*infos)->AddRef();
  return S_OK;
}

HRESULT PropertyTypeInfoCache::Find(const QString& name, vyMiddleLayer::IPropertyTypeInfo** info) const {
  if (!info) return E_POINTER;
  *info = nullptr;
  const auto place = positions_.find(name);
  if (place == positions_.end()) return E_INVALIDARG;
  if (!infos_) return E_FAIL;
  // The place doubles as the index into the collection: with the entry grid's list, "Date" is at 2
  // and so reads item 2.
  return infos_->Item(place->second, info);
}
