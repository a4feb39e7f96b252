// The keys by which a detail loads the job-cost and payables look-up
// objects: a pair collection of key names and text values, handed to the
// object's load as VT_DISPATCH.
#pragma once

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "core/utils/keyvalues.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <initializer_list>
#include <utility>

namespace changeevents {

// A key of one or more names and text values; a null value is an empty text.
[[nodiscard]] inline HRESULT MakeKey(std::initializer_list<std::pair<const wchar_t*, BSTR>> parts, CComVariant* key) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs);
  if (FAILED(hr)) return hr;
  const CComBSTR empty(QStringLiteral(""));
  for (const auto& [name, value] : parts) {
    hr = static_cast<HRESULT>(Fieldcore::AddKeyValue(name, CComVariant(value ? value : empty.m_str), pairs));
    if (FAILED(hr)) return hr;
  }
  CComQIPtr<IDispatch> dispatch(pairs.p);
  *key = CComVariant(dispatch.p);
  return S_OK;
}

// Loads a look-up object by a key; S_FALSE when no row has that key.
[[nodiscard]] inline HRESULT LoadByKey(IUnknown* object, const CComVariant& key) {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(object);
  if (!persistent) return E_NOINTERFACE;
  return SUCCEEDED(persistent->Load(key)) ? S_OK : S_FALSE;
}

}  // namespace changeevents
