// Which of a detail's properties may be edited: the whole detail locked or
// freed at once (the values it carries from its change event stay
// writable), and the contract item and the prices that follow the contract,
// the event's status and a unit-price contract item.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "core/suite/qztiming.h"

namespace {

using changeevents::StoredValue;
using namespace changeevents::policies;

constexpr char kChangeEventDetailLocksSource[] = "changeeventdetaillocks";

using changeevents::Name;

}  // namespace

// Only VARIANT_TRUE locks; any other value frees every property.  Each
// property is switched silently and then once more with its events, so
// that a grid shows the new state; a failed switch does not stop the rest.
HRESULT CChangeEventDetail::SetDetailReadOnly(VARIANT_BOOL readOnly) {
  const qzTiming timing("CChangeEventDetail::SetDetailReadOnly", kChangeEventDetailLocksSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::SetDetailReadOnly()", [&] {
    const bool locked = readOnly == VARIANT_TRUE;
    HRESULT last = S_OK;
    for (auto& [name, property] : DomainProperties()) {
      const CComBSTR key(name);
      if (IsCarriedProperty(key.ToQString())) continue;
      property->SetReadOnly(locked);
      last = UpdateReadOnlyStatus(key, locked);
    }
    return last;
  });
}

// The contract item needs a contract, and at approved-and-posted a set item
// stays as it is; a unit-price contract item sets the price, so the prices
// are the item's and the user's override is dropped.  A subtotal line
// keeps its own locks: its price is the lines' above it, never the user's.
HRESULT CChangeEventDetail::ResetContractItemReadOnlyStatus() {
  static constexpr char kMethod[] = "CChangeEventDetail::ResetContractItemReadOnlyStatus()";
  const qzTiming timing("CChangeEventDetail::ResetContractItemReadOnlyStatus", kChangeEventDetailLocksSource);
  return RunReportedAs<CChangeEventDetail, IChangeEventDetail>(E_FAIL, kMethod, [&] {
    EnumDetailType type = DT_UNKNOWN;
    if (SUCCEEDED(StoredValue<DetailKind>(*this, "DetailType", &type)) && type == DT_SUBTOTAL) return S_OK;
    EnumCEStatusType status = CES_UNKNOWN;
    if (SUCCEEDED(BeforePropertyGet(Name("CEStatus")))) ThrowIfFailed(StoredValue<Status>(*this, "CEStatus", &status));
    CComBSTR item, contract;
    ThrowIfFailed(get_ContractItem(&item));
    ThrowIfFailed(get_Contract(&contract));
    const bool itemLocked = contract.Length() == 0 || (status == CES_APPROVED_POSTED && item.Length() != 0);
    ThrowIfFailed(UpdateReadOnlyStatus(Name("ContractItem"), itemLocked));
    ThrowIfFailed(BeforePropertyGet(Name("UnitPriceContractItem")));
    VARIANT_BOOL unitPriceItem = VARIANT_FALSE;
    ThrowIfFailed(StoredValue<Flag>(*this, "UnitPriceContractItem", &unitPriceItem));
    const bool pricedByItem = unitPriceItem == VARIANT_TRUE;
    if (pricedByItem) ThrowIfFailed(put_UserPrice(VARIANT_FALSE));
    (void)UpdateReadOnlyStatus(Name("UnitPrice"), pricedByItem);
    (void)UpdateReadOnlyStatus(Name("Price"), pricedByItem);
    return S_OK;
  });
}
