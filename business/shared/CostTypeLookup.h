// How the transaction handlers find the job-cost cost type of a transaction
// (through its standard category or its job's cost code, as the job-cost
// category usage says) and whether that cost type tracks units.
#pragma once

#include "com/runtime.h"
#include "com/variant.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <initializer_list>
#include <utility>

namespace costtypelookup {

// Category usage 1: cost types come from standard categories.
inline constexpr long kCategoryUsageStandard = 1;

enum CostType : long { kLabor = 1, kMaterial, kSubcontract, kEquipment, kOverhead, kOther };

// A pair collection of (name, text) criteria, as a load takes it.
inline HRESULT Criteria(std::initializer_list<std::pair<const char16_t*, BSTR>> pairs, CComVariant* key) {
  CComPtr<vyComUtils::IPairCollection> collection;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &collection);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::IPair> pair;
  if (FAILED(hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair))) return hr;
  for (const auto& [name, value] : pairs) {
    long index = -1;
    if (FAILED(hr = pair->Reset()) || FAILED(hr = pair->put_Key(CComBSTR(name))) ||
        FAILED(hr = pair->put_Value(CComVariant(value ? value : u""))) || FAILED(hr = collection->Add(pair, &index)))
      return hr;
  }
  CComQIPtr<IDispatch> dispatch(collection.p);
  *key = CComVariant(dispatch.p);
  return S_OK;
}

// Loads a look-up object by criteria and reads its cost type (0: not found).
template <class I>
long LoadedCostType(I* object, const CComVariant& key) {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> loader(object);
  long type = 0;
  if (!loader || FAILED(loader->Load(key))) return 0;
  if (FAILED(object->get_CostType(&type))) return 0;
  return type;
}

// Whether job costing tracks the units of a cost type (1 to 6).
inline bool TracksUnits(long type) {
  using Tracking = long (*)(bool*);
  static constexpr Tracking kTracking[] = {&qzJCControls::TrackingLaborUnits, &qzJCControls::TrackingMaterialUnits,
                                           &qzJCControls::TrackingSubcontractUnits,
                                           &qzJCControls::TrackingEquipmentUnits,
                                           &qzJCControls::TrackingOverheadUnits, &qzJCControls::TrackingOtherUnits};
  if (type < kLabor || type > kOther) return false;
  bool tracked = false;
  (void)kTracking[type - kLabor](&tracked);
  return tracked;
}

}  // namespace costtypelookup
