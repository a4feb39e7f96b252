/*
 * Hands filters, sort orders and key/value pairs to the middle layer as the COM collections it
 * takes. Filters and sorts are first gathered in a new collection, which is put on the object set
 * in one call at the end; a pair is added straight to the caller's collection. The first failing
 * call ends the work and its result is returned.
 */
#include "core/utils/keyvalues.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "vyDataAccess.h"

namespace {

// A null name becomes an empty string.
CComBSTR Name(const wchar_t* name) { return CComBSTR(name ? QString::fromWCharArray(name) : QString()); }

HRESULT PutFilter(vyMiddleLayer::ISupportFiltering* filtering,
                  const std::list<std::pair<const wchar_t*, CComVariant>>& filters) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> collection;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &collection);
  if (FAILED(hr)) return hr;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  if (FAILED(hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item))) return hr;
  // A creation that reports success but gives no object is turned into a failure before the
  // pointers are used.
  if (!collection || !item) return E_FAIL;
  for (const auto& [property, value] : filters) {
    if (FAILED(hr = item->put_PropertyName(Name(property)))) return hr;
    if (FAILED(hr = item->put_Operation(0))) return hr;
    if (FAILED(hr = item->put_Value(value))) return hr;
    // Set to -1 before each Add, so an Add that reports success without giving an index is caught
    // below as E_FAIL.
    long index = -1;
    if (FAILED(hr = collection->Add(item, &index))) return hr;
    if (index == -1) return E_FAIL;
  }
  // Reached only when every filter was added, so a failure on the way leaves the set's present
  // filter as it was.
  return filtering->put_Filter(collection);
}

HRESULT PutSort(vyMiddleLayer::ISupportSorting* sorting, const std::list<const wchar_t*>& sorts) {
  CComPtr<vyComUtils::IStringCollection> collection;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection);
  if (FAILED(hr)) return hr;
  if (!collection) return E_FAIL;
  // The names are added in list order.
  for (const wchar_t* property : sorts) {
    long index = -1;
    if (FAILED(hr = collection->Add(Name(property), &index))) return hr;
    if (index == -1) return E_FAIL;
  }
  return sorting->put_Sort(collection);
}

}  // namespace

namespace Fieldcore {

// An empty list leaves that side of the set alone and does not clear it. A set without the
// filtering or sorting interface is passed over, and the result is still S_OK. The filter is put
// before the sort, so when the sort fails the new filter stays.
long FilterSortPOS(vyMiddleLayer::IPersistentObjectSet* set,
                   std::list<std::pair<const wchar_t*, CComVariant>>& filters, std::list<const wchar_t*>& sorts) {
  if (!set) return E_INVALIDARG;
  // Every interface of the middle layer begins with IUnknown.
  auto* object = reinterpret_cast<IUnknown*>(set);
  CComPtr<vyMiddleLayer::ISupportFiltering> filtering;
  if (!filters.empty() &&
      SUCCEEDED(object->QueryInterface(IIDOf<vyMiddleLayer::ISupportFiltering>, reinterpret_cast<void**>(&filtering))))
    if (const HRESULT hr = PutFilter(filtering, filters); FAILED(hr)) return hr;
  CComPtr<vyMiddleLayer::ISupportSorting> sorting;
  if (!sorts.empty() &&
      SUCCEEDED(object->QueryInterface(IIDOf<vyMiddleLayer::ISupportSorting>, reinterpret_cast<void**>(&sorting))))
    if (const HRESULT hr = PutSort(sorting, sorts); FAILED(hr)) return hr;
  return S_OK;
}

// Makes a new pair for each call and adds it only once both key and value are set, so a failure
// before that leaves the caller's collection unchanged.
long AddKeyValue(const wchar_t* key, VARIANT value, vyComUtils::IPairCollection* pairs) {
  if (!pairs) return E_INVALIDARG;
  CComPtr<vyComUtils::IPair> pair;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
  if (FAILED(hr)) return hr;
  if (!pair) return E_FAIL;
  if (FAILED(hr = pair->put_Key(Name(key)))) return hr;
  if (FAILED(hr = pair->put_Value(value))) return hr;
  long index = -1;
  if (FAILED(hr = pairs->Add(pair, &index))) return hr;
  return index == -1 ? E_FAIL : S_OK;
}

long FormatDecimalField(vyMiddleLayer::ISupportPropertyTypeInfo*, const wchar_t*, FormatMode, double*) { return S_OK; }

}  // namespace Fieldcore
