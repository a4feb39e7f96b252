// The detail's amounts: units times unit cost give the governing amount
// (the pre-tax amount while payables track taxes, else the amount); the
// pre-tax amount and the tax group's rate give the tax and the amount; each
// new amount is reported to the order's total.  Also the tax-group
// questions.
#include "business/commitments/CommitmentCODetail.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/commitments/CommitmentCOParent.h"
#include "business/commitments/ObjectKeys.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qztiming.h"
#include "core/utils/qzutils.h"
#include "suite/CostrailLookups.h"


namespace {

using changeevents::IsZeroAmount;
using changeevents::PlainPut;
using namespace changeevents::policies;
using CustomText = QZCustomBstr_DomainPropertyPolicies;

constexpr char kCommitmentCODetailAmountsSource[] = "commitmentcodetailamounts";
// The tax-group list's answer when there are no tax groups.
constexpr HRESULT kTaxGroupsNotFound = static_cast<HRESULT>(0x8044033Au);
// Alterwise's own message for a null out-pointer.

using changeevents::Name;

}  // namespace

bool CCommitmentCODetail::TaxesTracked() {
  // Starts false because the call's result is dropped: a call that fails without writing an answer
  // counts as taxes not tracked.
  bool tracking = false;
  (void)qzAPControls::APTrackingTaxes(&tracking);
  return tracking;
}

// With taxes tracked the product has to enter before tax, so that tax can be added on top;
// otherwise it is the amount itself.
const char* CCommitmentCODetail::GoverningAmount() { return TaxesTracked() ? "PreTaxAmount" : "Amount"; }
// Must make the same choice as GoverningAmount, since _UpdateAmountsUserFlag tests the one
// property and clears the other.
const char* CCommitmentCODetail::GoverningUserFlag() { return TaxesTracked() ? "UserPreTaxAmount" : "UserAmount"; }

// Recalculates the governing amount unless its user flag is set, in which case the stored amount
// stands whatever the new units are.
HRESULT CCommitmentCODetail::put_Units(double units) {
  const qzTiming timing("CCommitmentCODetail::put_Units", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_Units()", [&] {
    ThrowIfFailed(PlainPut<Amount>(*this, "Units", units));
    bool userFlag = false;
    {
      // The default matters: if the flag cannot be read it stays false and the amount is
      // recalculated.
      VARIANT_BOOL flag = VARIANT_FALSE;
      (void)changeevents::StoredValue<Flag>(*this, GoverningUserFlag(), &flag);
      userFlag = flag == VARIANT_TRUE;
    }
    if (!userFlag) ThrowIfFailed(_UpdateTotal());
    // Comes after the flag was read, so a flag cleared here frees the amount from the next put on,
    // not in this one.
    ThrowIfFailed(_UpdateAmountsUserFlag());
    (void)_PrefillUnitDescription();
    // The unit-description prefill before this is a convenience: its result is dropped and the
    // units put still succeeds.
    return S_OK;
  });
}

// Follows the same path as put_Units, but does not prefill the unit description.
HRESULT CCommitmentCODetail::put_UnitCost(double unitCost) {
  const qzTiming timing("CCommitmentCODetail::put_UnitCost", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_UnitCost()", [&] {
    ThrowIfFailed(PlainPut<Amount>(*this, "UnitCost", unitCost));
    VARIANT_BOOL flag = VARIANT_FALSE;
    (void)changeevents::StoredValue<Flag>(*this, GoverningUserFlag(), &flag);
    if (flag != VARIANT_TRUE) ThrowIfFailed(_UpdateTotal());
    return _UpdateAmountsUserFlag();
  });
}

// The product is money computed here, so it is rounded to the cent like
// every other computed amount (the transactions send it rounded too).
HRESULT CCommitmentCODetail::_UpdateTotal() {
  const double units = AmountValue("Units");
  const double unitCost = AmountValue("UnitCost");
  // A zero factor means no product to offer, not an amount of zero: taking units from 10 to 0 on a
  // line of 500.00 leaves 500.00.
  if (IsZeroAmount(units) || IsZeroAmount(unitCost)) return S_OK;
  // For example, 12.5 units at 3.333 give 41.6625, stored as 41.66.
  return UpdateValue(Name(GoverningAmount()), CComVariant(Round(unitCost * units, 2)));
}

HRESULT CCommitmentCODetail::_UpdateAmountsUserFlag() {
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::UpdateAmountsUserFlag()", [&] {
    // Any non-zero value among units, unit cost and governing amount keeps the flag; a line where
    // all three are zero goes back to being calculated.
    if (!IsZeroAmount(AmountValue("Units")) || !IsZeroAmount(AmountValue("UnitCost"))) return S_OK;
    if (!IsZeroAmount(AmountValue(GoverningAmount()))) return S_OK;
    return UpdateValue(Name(GoverningUserFlag()), CComVariant(static_cast<short>(0)));
  });
}

HRESULT CCommitmentCODetail::put_PreTaxAmount(double amount) {
  const qzTiming timing("CCommitmentCODetail::put_PreTaxAmount", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_PreTaxAmount()", [&] {
    ThrowIfFailed(PlainPut<Amount>(*this, "PreTaxAmount", amount));
    ThrowIfFailed(_UpdateAmountsUserFlag());
    // Runs whether or not the amount was entered by hand, so tax and amount follow each pre-tax
    // put.
    return _UpdateTaxAndAmount(amount);
  });
}

HRESULT CCommitmentCODetail::_UpdateTaxAndAmount(double preTaxAmount) {
  double tax = 0.0;
  // A zero amount has zero tax at whatever rate, so the tax-group list is not loaded for it.
  if (!IsZeroAmount(preTaxAmount)) {
    double rate = 0.0;
    const HRESULT hr = _GetTaxRate(&rate);
    if (FAILED(hr)) return hr;
    // The rate is a fraction: 199.99 at 0.0825 gives 16.499175, so a tax of 16.50 and an amount of
    // 216.49.
    tax = Round(preTaxAmount * rate, 2);
  }
  // Both targets may be read-only to the user, hence the helper. If the tax write fails, the
  // amount is not touched.
  HRESULT hr = _PutValueOnReadOnlyProperty("Tax", CComVariant(tax));
  if (SUCCEEDED(hr)) hr = _PutValueOnReadOnlyProperty("Amount", CComVariant(preTaxAmount + tax));
  return hr;
}

HRESULT CCommitmentCODetail::_GetTaxRate(double* rate) {
  *rate = 0.0;
  const CComBSTR group = TextValue("TaxGroup");
  // No group means no tax: the rate stays at the zero set above and the list is not loaded.
  if (group.Length() == 0) return S_OK;
  bool found = false;
  return _FindTaxGroup(group, &found, rate);
}

HRESULT CCommitmentCODetail::_FindTaxGroup(BSTR name, bool* found, double* rate) {
  *found = false;
  CComPtr<Costrail::IJCTaxGroupList> list;
  HRESULT hr = commitments::CreateByClsid(GetFactoryManager(), Costrail::CLSID_JCTaxGroupList, list);
  if (FAILED(hr)) return hr;
  hr = list->Load();
  // An empty list is an answer, not a failure: found stays false and the caller gets success.
  if (hr == kTaxGroupsNotFound) return S_OK;
  if (FAILED(hr)) return hr;
  long count = 0;
  hr = list->get_Count(&count);
  if (FAILED(hr)) return hr;
  const CComBSTR wanted(name ? name : CComBSTR(QString()).m_str);
  for (long index = 0; index < count; ++index) {
    CComBSTR itemName;
    double itemRate = 0.0;
    hr = list->Item(index, &itemName, &itemRate);
    if (FAILED(hr)) return hr;
    if (itemName == wanted) {
      *found = true;
      // Callers that ask just about existence pass null here. The first entry with the name wins.
      if (rate) *rate = itemRate;
      return S_OK;
    }
  }
  // A name that was not found is success too, with the rate left unwritten; that is why
  // _GetTaxRate zeroes it before the call.
  return S_OK;
}

// Stores the amount without working back to pre-tax or tax; SetAfterTaxAmount does that.
HRESULT CCommitmentCODetail::put_Amount(double amount) {
  const qzTiming timing("CCommitmentCODetail::put_Amount", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_Amount()", [&] {
    ThrowIfFailed(PlainPut<Amount>(*this, "Amount", amount));
    ThrowIfFailed(_UpdateAmountsUserFlag());
    if (!parent_) return S_OK;
    // Before addedToSet_ is set the order is told the whole new amount; afterwards the call is
    // still made but carries 0.0.
    return commitments::CommitmentCOParent(parent_).UpdateTotal(addedToSet_ ? 0.0 : amount);
  });
}

HRESULT CCommitmentCODetail::put_TaxGroup(BSTR name) {
  const qzTiming timing("CCommitmentCODetail::put_TaxGroup", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_TaxGroup()", [&] {
    // While taxes are not tracked a group name is ignored and reported as success; an empty name
    // goes on, so a stored group can still be cleared.
    if (!TaxesTracked() && SysStringLen(name) > 0) return S_OK;
    ThrowIfFailed(PlainPut<CustomText>(*this, "TaxGroup", name ? name : CComBSTR(QString()).m_str));
    // The pre-tax amount is the fixed point when the rate changes; tax and amount are worked out
    // from it again.
    return _UpdateTaxAndAmount(AmountValue("PreTaxAmount"));
  });
}

HRESULT CCommitmentCODetail::SetAfterTaxAmount(double amount) {
  const qzTiming timing("CCommitmentCODetail::SetAfterTaxAmount", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::SetAfterTaxAmount()", [&] {
    if (!TaxesTracked()) return put_Amount(amount);
    ThrowIfFailed(_PutValueOnReadOnlyProperty("Amount", CComVariant(amount)));
    double rate = 0.0;
    ThrowIfFailed(_GetTaxRate(&rate));
    double tax = 0.0;
    double preTax = amount;
    // At a zero rate the defaults stand: no tax, and the whole amount is pre-tax.
    if (!IsZeroAmount(rate)) {
      // Take 10.00 at 0.0825: dividing by 1.0825 gives 9.24, the tax on that is 0.76, and what is
      // left, 9.24, is the pre-tax amount. Taking the remainder makes the two computed parts add
      // up to the amount given.
      const double first = Round(amount / (rate + 1.0), 2);
      tax = Round(first * rate, 2);
      preTax = Round(amount - tax, 2);
    }
    ThrowIfFailed(_PutValueOnReadOnlyProperty("Tax", CComVariant(tax)));
    return UpdateValue(Name("PreTaxAmount"), CComVariant(preTax));
  });
}

HRESULT CCommitmentCODetail::DoesTaxGroupExist(VARIANT taxGroup, VARIANT_BOOL* exists) {
  const qzTiming timing("CCommitmentCODetail::DoesTaxGroupExist", kCommitmentCODetailAmountsSource);
  static constexpr char kMethod[] = "CCommitmentCODetail::DoesTaxGroupExist()";
  if (!exists) return ReportModuleError<ICommitmentCODetail>(E_POINTER, kNullOutPointer, kMethod);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>(kMethod, [&] {
    *exists = VARIANT_TRUE;
    // A variant that holds no string is treated as an empty name, which counts as existing.
    const BSTR name = taxGroup.vt == VT_BSTR ? taxGroup.bstrVal : nullptr;
    if (!TaxesTracked() || SysStringLen(name) == 0) return S_OK;
    bool found = false;
    ThrowIfFailed(_FindTaxGroup(name, &found, nullptr));
    *exists = found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CCommitmentCODetail::DoesTaxGroupExistIfChanged(VARIANT taxGroup, VARIANT_BOOL* exists) {
  const qzTiming timing("CCommitmentCODetail::DoesTaxGroupExistIfChanged", kCommitmentCODetailAmountsSource);
  static constexpr char kMethod[] = "CCommitmentCODetail::DoesTaxGroupExistIfChanged()";
  if (!exists) return ReportModuleError<ICommitmentCODetail>(E_POINTER, kNullOutPointer, kMethod);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>(kMethod, [&] {
    *exists = VARIANT_FALSE;
    if (!TaxesTracked()) return S_OK;
    const BSTR name = taxGroup.vt == VT_BSTR ? taxGroup.bstrVal : nullptr;
    if (SysStringLen(name) == 0) {
      *exists = VARIANT_TRUE;
      return S_OK;
    }
    auto* typed = dynamic_cast<QZDomainProperty<CustomText>*>(GetDomainProperty(Name("TaxGroup")));
    CComBSTR saved;
    // If the property is not of the expected type, saved stays empty and the name, which is not
    // empty here, is looked up in the list.
    if (typed) (void)typed->GetBaselineValue(&saved);
    if (saved == CComBSTR(name)) return S_OK;
    bool found = false;
    ThrowIfFailed(_FindTaxGroup(name, &found, nullptr));
    *exists = found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CCommitmentCODetail::ContainsValidTaxGroup(VARIANT_BOOL* valid) {
  const qzTiming timing("CCommitmentCODetail::ContainsValidTaxGroup", kCommitmentCODetailAmountsSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::DoesTaxGroupExist()", [&] {
    // The out-pointer is not checked here; DoesTaxGroupExist reports a null one.
    return DoesTaxGroupExist(CComVariant(TextValue("TaxGroup")), valid);
  });
}

