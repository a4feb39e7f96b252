/*
 * Fetches the values by which an object is sorted or identified into a vector of variants, and
 * compares two such vectors. The readers ask the object for the interface they need, empty the
 * output first and stop at the first failing call with its HRESULT. An object's id arrives as a
 * pair collection, so the id reader hands it on to the pair reader. The comparisons work on the
 * finished vectors and touch no object.
 */
#include "suite/dataaccess/ObjectValues.h"

#include "VariantOrder.h"
#include "com/ptr.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace objectvalues {
namespace {

// Nulls are settled before VarCmp, which answers VARCMP_NULL when either side is VT_NULL; without
// this line two null values would count as different.
bool SameValue(const VARIANT& left, const VARIANT& right) {
  if (left.vt == VT_NULL || right.vt == VT_NULL) return left.vt == right.vt;
  return VarCmp(&left, &right, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

}  // namespace

HRESULT ReadSortValues(IDispatch* object, const Names& names, Values* values) {
  values->clear();
  if (names.empty()) return S_OK;
  CComPtr<vyMiddleLayerBusiness::INamedProperty> properties;
  if (FAILED(object->QueryInterface(IIDOf<vyMiddleLayerBusiness::INamedProperty>,
                                    reinterpret_cast<void**>(&properties))) ||
      !properties) {
    return E_NOINTERFACE;
  }
  // Sized up front so that GetProperty can write straight into its slot; after a failure the
  // vector keeps its full length, with the slots not yet reached still VT_EMPTY.
  values->resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    const HRESULT hr = properties->GetProperty(names[i], &readOnly, &(*values)[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ReadPairValues(IUnknown* pairs, Values* values) {
  values->clear();
  CComPtr<vyComUtils::IPairCollection> collection;
  if (!pairs || FAILED(pairs->QueryInterface(IIDOf<vyComUtils::IPairCollection>,
                                             reinterpret_cast<void**>(&collection))) ||
      !collection) {
    return E_INVALIDARG;
  }
  long count = 0;
  HRESULT hr = collection->get_Count(&count);
  if (FAILED(hr)) return hr;
  values->resize(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    hr = collection->Item(CComVariant(i), &pair);
    // A call that succeeds but yields no pair counts as E_FAIL.
    if (SUCCEEDED(hr)) hr = pair ? pair->get_Value(&(*values)[i]) : E_FAIL;
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ReadObjectIdValues(IDispatch* object, Values* values) {
  values->clear();
  CComPtr<vyMiddleLayerBusiness::IObjectInfo> info;
  if (FAILED(object->QueryInterface(IIDOf<vyMiddleLayerBusiness::IObjectInfo>, reinterpret_cast<void**>(&info))) ||
      !info) {
    return E_NOINTERFACE;
  }
  CComPtr<vyComUtils::IPairCollection> id;
  const HRESULT hr = info->GetObjectID(&id);
  if (FAILED(hr)) return hr;
  return ReadPairValues(id, values);
}

int CompareSortValues(const Values& left, const Values& right) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const int order = CompareVariantOrder(left[i], right[i]); order != 0) return order;
  }
  // With the common part equal the shorter list goes first: sizes 2 and 3 give common 2 and 0 - 1
  // = -1.
  return int(left.size() > common) - int(right.size() > common);
}

bool SameIdValues(const Values& left, const Values& right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (!SameValue(left[i], right[i])) return false;
  }
  return true;
}

}  // namespace objectvalues
