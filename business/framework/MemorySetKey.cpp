/*
 * Builds keys out of COM objects and orders them. The two id makers both end in PairValues, so a
 * key taken from a stored object and one taken from a caller's id hold their values in collection
 * order and can be compared. FromSort reads named properties instead. Compare then drives the
 * header's operators, leaving each pair of values to CompareKeyValues.
 */
#include "business/framework/MemorySetKey.h"

#include "VariantOrder.h"

#include "business/framework/MethodGuard.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <algorithm>

namespace {

// The values of a pair collection, in its order.
std::vector<CComVariant> PairValues(vyComUtils::IPairCollection* pairs) {
  if (!pairs) throw vyMiddleLayerException(E_FAIL);
  long count = 0;
  ThrowIfFailed(pairs->get_Count(&count));
  // A negative count yields an empty vector, and the loop below does not run. Sizing the vector
  // first lets each value be written straight into its slot.
  std::vector<CComVariant> values(static_cast<size_t>(std::max(0L, count)));
  for (long index = 0; index < count; ++index) {
    CComPtr<vyComUtils::IPair> pair;
    ThrowIfFailed(pairs->Item(CComVariant(index), &pair));
    if (!pair) throw vyMiddleLayerException(E_FAIL);
    ThrowIfFailed(pair->get_Value(&values[static_cast<size_t>(index)]));
  }
  return values;
}

}  // namespace

CMemorySetKey CMemorySetKey::FromObjectId(IUnknown* pairCollection) {
  CComQIPtr<vyComUtils::IPairCollection> pairs(pairCollection);
  // The query also leaves null for a null argument, so that ends here too.
  if (!pairs) throw vyMiddleLayerException(E_FAIL);
  return CMemorySetKey(PairValues(pairs));
}

CMemorySetKey CMemorySetKey::FromObject(IUnknown* businessObject) {
  CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(businessObject);
  if (!info) throw vyMiddleLayerException(E_NOINTERFACE);
  CComPtr<vyComUtils::IPairCollection> id;
  ThrowIfFailed(info->GetObjectID(&id));
  // A call that succeeds but hands back no id still raises E_FAIL, inside PairValues.
  return CMemorySetKey(PairValues(id));
}

CMemorySetKey CMemorySetKey::FromSort(vyComUtils::IStringCollection* sort, IUnknown* businessObject) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(businessObject);
  if (!named) throw vyMiddleLayerException(E_NOINTERFACE);
  long count = 0;
  // Without a sort the count stays 0 and the key is empty, though the object must still support
  // INamedProperty.
  if (sort) ThrowIfFailed(sort->get_Count(&count));
  std::vector<CComVariant> values(static_cast<size_t>(std::max(0L, count)));
  for (long index = 0; index < count; ++index) {
    CComBSTR name;
    ThrowIfFailed(sort->Item(index, &name));
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    ThrowIfFailed(named->GetProperty(name, &readOnly, &values[static_cast<size_t>(index)]));
  }
  return CMemorySetKey(std::move(values));
}

int CMemorySetKey::Compare(const CMemorySetKey& other) const {
  const size_t common = std::min(values_.size(), other.values_.size());
  for (size_t index = 0; index < common; ++index) {
    if (const int order = CompareKeyValues(values_[index], other.values_[index])) return order;
  }
  // Reached when the shared positions are equal: {1, 2} against {1, 2, 3} gives -1, and two empty
  // keys are equal.
  if (values_.size() == other.values_.size()) return 0;
  return values_.size() < other.values_.size() ? -1 : 1;
}

int CompareKeyValues(const VARIANT& left, const VARIANT& right) { return CompareVariantOrder(left, right); }
