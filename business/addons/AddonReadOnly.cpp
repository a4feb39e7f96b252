// The add-on's read-only states: the shape of each line type, the category
// rule, the contract-item rule, whole-line and amount locks, and the bracket
// around the add-on's own recalculation.
#include "business/addons/Addon.h"

namespace {

// Never locked with the whole line, nor announced when the states come back:
// the contract comes from the change event, the rest is its status.
bool KeptOutOfLineLock(const QString& name) {
  return name == QLatin1String("Contract") || name == QLatin1String("HaveEstimatesBeenSent") ||
         name == QLatin1String("HasRevenueBeenSent") || name == QLatin1String("CEStatus");
}

}  // namespace

HRESULT CAddon::ShapeForType(EnumAddonType type) {
  switch (type) {
    case AT_PERCENTAGE:
      return _SetPercentageProperties();
    case AT_AMOUNT:
      return _SetAmountProperties();
    case AT_SUBTOTAL:
      return _SetSubtotalProperties();
    default:
      return E_FAIL;
  }
}

HRESULT CAddon::_SetPercentageProperties() {
  HRESULT hr = Unlock({"Percentage", "Cumulate", "ExcludeFromContract", "Labor", "Material", "Equipment", "Subcontract",
                       "Other", "Overhead", "CostCode", "CostPercentage"});
  if (FAILED(hr) || FAILED(hr = _InitializeCategory())) return hr;
  // Until the line belongs to a saved change event its amounts are computed only.
  if (StoredLong("ChangeEventID") == 0) {
    ClearAndLock("Price");
    ClearAndLock("CostAmount");
    return S_OK;
  }
  return Unlock({"CostAmount", "Price"});
}

HRESULT CAddon::_SetAmountProperties() {
  HRESULT hr = Unlock({"CostCode", "CostAmount", "Price", "ExcludeFromContract"});
  if (FAILED(hr) || FAILED(hr = _InitializeCategory())) return hr;
  for (const char* name : {"Base", "CostBase", "Percentage", "Cumulate", "Labor", "Material", "Equipment", "Subcontract",
                           "Other", "Overhead", "CostPercentage"}) {
    ClearAndLock(name);
  }
  return S_OK;
}

HRESULT CAddon::_SetSubtotalProperties() {
  if (StoredText("Description").isEmpty()) {
    const HRESULT hr = Announce("Description", CComVariant(CComBSTR(QStringLiteral("Subtotal"))));
    if (FAILED(hr)) return hr;
  }
  for (const char* name : {"Base", "CostBase", "Price", "Percentage", "Cumulate", "Labor", "Material", "Equipment",
                           "Subcontract", "Other", "Overhead", "CostPercentage", "CostCode", "Category", "CostAmount",
                           "ContractItem", "Extra", "ExcludeFromContract"}) {
    ClearAndLock(name);
  }
  return S_OK;
}

HRESULT CAddon::_InitializeBasedOnType() {
  static constexpr char kMethod[] = "CAddon::_InitializeBasedOnType()";
  const EnumAddonType type = StoredType();
  if (type != AT_PERCENTAGE && type != AT_AMOUNT && type != AT_SUBTOTAL) {
    return ReportError<IAddon>(E_FAIL, QStringLiteral("CAddon::_InitializeBasedOnType() - Unexpected add-on type."),
                               kMethod);
  }
  return ShapeForType(type);
}

// A category needs a cost code: without one it is cleared and locked.
HRESULT CAddon::_InitializeCategory() {
  VARIANT_BOOL persisted = VARIANT_FALSE;
  const HRESULT hr = IsPersisted(&persisted);
  if (FAILED(hr)) return hr;
  if (persisted != VARIANT_TRUE || StoredText("CostCode").isEmpty()) ClearAndLock("Category");
  return S_OK;
}

// Without a contract there is nothing to bill against; once the change event
// is approved and posted, a contract item that was sent stays as it is.
HRESULT CAddon::ResetContractItemReadOnlyStatus() {
  static constexpr char kMethod[] = "CAddon::ResetContractItemReadOnlyStatus()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    LONG status = 0;
    if (SUCCEEDED(BeforePropertyGet(CComBSTR(QStringLiteral("CEStatus"))))) status = StoredLong("CEStatus");
    CComBSTR item;
    CComBSTR contract;
    ThrowIfFailed(get_ContractItem(&item));
    ThrowIfFailed(get_Contract(&contract));
    const bool locked = contract.Length() == 0 || (status == CES_APPROVED_POSTED && item.Length() != 0);
    return AnnounceReadOnly("ContractItem", locked);
  });
}

HRESULT CAddon::SetAddOnReadOnly(VARIANT_BOOL readOnly) {
  static constexpr char kMethod[] = "CAddon::SetAddOnReadOnly()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    const bool locked = readOnly == VARIANT_TRUE;
    for (auto& [name, property] : DomainProperties()) {
      if (KeptOutOfLineLock(name.ToQString())) continue;
      property->SetReadOnly(locked);
      (void)UpdateReadOnlyStatus(name, locked);
    }
    return S_OK;
  });
}

HRESULT CAddon::SetAmountsReadonly(VARIANT_BOOL readOnly) {
  static constexpr char kMethod[] = "CAddon::SetAmountsReadonly()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    const bool locked = readOnly != 0;
    Property("CostAmount").SetReadOnly(locked);
    Property("Price").SetReadOnly(locked);
    const HRESULT hr = AnnounceReadOnly("CostAmount", locked);
    return FAILED(hr) ? hr : AnnounceReadOnly("Price", locked);
  });
}

// A subtotal line keeps its locks: only a request to lock reaches it.
HRESULT CAddon::SetPropertyReadOnlyStatus(BSTR name, VARIANT_BOOL readOnly) {
  static constexpr char kMethod[] = "CAddon::SetPropertyReadOnlyStatus()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    EnumAddonType type = AT_UNKNOWN;
    ThrowIfFailed(get_AddonType(&type));
    if (readOnly == 0 && type == AT_SUBTOTAL) return S_OK;
    return UpdateReadOnlyStatus(name, readOnly == VARIANT_TRUE);
  });
}

// Put back in the order of the properties; those kept out of a line lock
// are switched back silently.
void CAddon::SaveReadOnlyStateAndAllowWrite() {
  savedReadOnly_.SaveAndAllowWrite(DomainProperties(),
                                   [](QStringView name) { return !KeptOutOfLineLock(name.toString()); });
}

void CAddon::RestoreReadOnlyState() {
  savedReadOnly_.Restore([this](BSTR name, bool readOnly) { (void)UpdateReadOnlyStatus(name, readOnly); });
}
