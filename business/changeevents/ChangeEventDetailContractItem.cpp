// The detail's contract item as it bears on the price: a time-and-material
// line billed through a unit-price contract item takes the item's unit
// price and keeps it fixed (read-only) for as long as the item stays; a
// lump-sum line may not be billed through such an item at all.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "com/bstr.h"
#include "core/suite/qztiming.h"

namespace {

using namespace changeevents::policies;
using changeevents::StoredValue;

// Decides whether a contract item fixes a detail's price and applies the answer.
// ValidateContractItemForPrefill combines the line's pricing method with the item's billing type
// through Classify. PrefillFromUnitPriceContractItem acts on that result: it opens the price
// fields, then either clears the unit-price flag or writes the item's price, sets the flag and
// locks the fields. The flag goes through put_UnitPriceContractItem, which records the transaction
// before it stores the new value.
constexpr char kChangeEventDetailContractItemSource[] = "changeeventdetailcontractitem";
// The contract item's billing type that bills it by unit price.
constexpr long kBilledByUnitPrice = 3;
constexpr const char* kFixedPriceFields[] = {"UnitPrice", "Price"};

using changeevents::Name;

// The contract item as text; empty for a value that is none.
CComBSTR ItemText(const VARIANT& item) {
  // The conversion goes into a local variant, so the caller's value keeps its type; a VT_I4 of 12,
  // for example, becomes the text "12".
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &item, 0, VT_BSTR)) || text.vt != VT_BSTR) return CComBSTR(QString());
  return CComBSTR(text.bstrVal);
}

// The lump-sum error arises only together with a unit-price item. An unknown pricing method falls
// to the default and gets no prefill.
EnumQZCIValidation Classify(EnumCEPricingMethodType pricing, bool unitPrice) {
  if (!unitPrice) return qzciVALID_NO_PREFILL;
  switch (pricing) {
    case CE_PRICINGMETHODTYPE_LUMPSUM: return qzciINVALID_UNITPRICE_LUMPSUM_ERROR;
    case CE_PRICINGMETHODTYPE_TIMEANDMATERIAL: return qzciVALID_FOR_PREFILL;
    default: return qzciVALID_NO_PREFILL;
  }
}

}  // namespace

// The verdict travels in *validation, not in the HRESULT: a lump-sum line with a unit-price item
// still returns S_OK, so a caller must look at both.
HRESULT CChangeEventDetail::ValidateContractItemForPrefill(VARIANT contractItem, EnumQZCIValidation* validation) {
  static constexpr char kMethod[] = "CChangeEventDetail::ValidateContractItemForPrefill()";
  const qzTiming timing("CChangeEventDetail::ValidateContractItemForPrefill", kChangeEventDetailContractItemSource);
  if (!validation) {
    return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  }
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    *validation = qzciVALID_NO_PREFILL;
    if (!IsContractsInstalled()) return S_OK;
    EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    (void)StoredValue<Pricing>(*this, "PricingMethod", &pricing);
    long billingType = 0;
    // A failed lookup becomes 0, which differs from kBilledByUnitPrice (3), so the item counts as
    // one that does not fix the price.
    if (FAILED(GetContractItemBillingType(ItemText(contractItem), &billingType))) billingType = 0;
    *validation = Classify(pricing, billingType == kBilledByUnitPrice);
    return S_OK;
  });
}

void CChangeEventDetail::SetPriceFieldsReadOnly(bool readOnly) {
  for (const char* name : kFixedPriceFields) (void)UpdateReadOnlyStatus(Name(name), readOnly);
}

// Any item that does not fix the price frees the price fields.
HRESULT CChangeEventDetail::PrefillFromUnitPriceContractItem(VARIANT contractItem) {
  const qzTiming timing("CChangeEventDetail::PrefillFromUnitPriceContractItem", kChangeEventDetailContractItemSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::PrefillFromUnitPriceContractItem()", [&] {
    EnumQZCIValidation validation = qzciINVALID;
    // Validated before anything is touched, so a failure here leaves the locks and the flag as
    // they were.
    ThrowIfFailed(ValidateContractItemForPrefill(contractItem, &validation));
    SetPriceFieldsReadOnly(false);
    // The lump-sum error ends here too: the flag is cleared and the setter's result returned,
    // without reporting the verdict to the caller.
    if (validation != qzciVALID_FOR_PREFILL) return put_UnitPriceContractItem(VARIANT_FALSE);
    double unitPrice = 0.0;
    if (FAILED(GetContractItemUnitPrice(ItemText(contractItem), &unitPrice))) unitPrice = 0.0;
    // With UserPrice set, the totals would keep the typed Price; once it is cleared they compute
    // it, so a unit price of 12.50 and a quantity of 4 give 50.00.
    ThrowIfFailed(put_UserPrice(VARIANT_FALSE));
    (void)UpdateValue(Name("UnitPrice"), CComVariant(unitPrice));
    ThrowIfFailed(put_UnitPriceContractItem(VARIANT_TRUE));
    // Locked last, because the unit price has to be written while the field is open.
    SetPriceFieldsReadOnly(true);
    return S_OK;
  });
}

HRESULT CChangeEventDetail::put_UnitPriceContractItem(VARIANT_BOOL flag) {
  const qzTiming timing("CChangeEventDetail::put_UnitPriceContractItem", kChangeEventDetailContractItemSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_UnitPriceContractItem()", [&] {
    const CComBSTR key = Name("UnitPriceContractItem");
    auto* typed = dynamic_cast<CDomainProperty<Flag>*>(GetDomainProperty(key));
    if (!typed) return E_UNEXPECTED;
    VARIANT_BOOL current = VARIANT_FALSE;
    (void)typed->GetTypedValue(&current);
    // Any nonzero flag is stored as VARIANT_TRUE, so 1 and -1 count as the same value in the
    // comparison below.
    const VARIANT_BOOL proposed = flag == VARIANT_FALSE ? VARIANT_FALSE : VARIANT_TRUE;
    const bool changed = (current != VARIANT_FALSE) != (proposed != VARIANT_FALSE);
    if (changed) {
      const HRESULT hr = BeforePropertyPut(key, changeevents::ProposedValue<Flag>(proposed));
      if (FAILED(hr)) return hr;
    }
    // Recorded even when the flag does not change, and before the store, so a failed record leaves
    // the old flag in place.
    const HRESULT recorded = RecordTransaction(TRAN_PROPTYPE_UNIT_PRICE_CONTRACTITEM, TRAN_GROUPTYPE_ALL,
                                               CComVariant(static_cast<short>(current)), CComVariant(static_cast<short>(proposed)));
    if (FAILED(recorded)) return recorded;
    return changed ? typed->PutTypedValue(proposed, true) : S_OK;
  });
}
