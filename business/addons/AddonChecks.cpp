// The questions the add-on's rules ask of it: whether its cost code and
// category exist (on the job, or on the standard lists while the line has no
// change event yet), and whether the line's status, amounts and job still
// let a reference be left empty.
#include "business/addons/Addon.h"

#include "business/AlterwiseConstants.h"
#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/CostrailLookups.h"

#include <cmath>

namespace {

// A null BSTR has length 0, so it counts as no text just as an empty string does. A number is not
// "no text", even when it is 0.
bool IsNoText(const VARIANT& value) {
  return value.vt == VT_EMPTY || value.vt == VT_NULL || (value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0);
}

// Runs a check with the add-on's error conventions: a null answer gives
// E_POINTER (153), an exception E_ABORT (151), both under `method`.
template <class Body>
HRESULT RunCheck(const char* method, VARIANT_BOOL* answer, Body&& body) {
  // The answer is set to VARIANT_TRUE before the body runs, so a body that returns S_OK early
  // means "the rule is satisfied". Bodies therefore write only the negative case, or hand the
  // pointer to a look-up.
  if (!answer) return CAddon::ReportMiddleLayerError<IAddon>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, method);
  *answer = VARIANT_TRUE;
  return RunReported<CAddon, IAddon>(method, std::forward<Body>(body));
}

}  // namespace

// The sign does not matter: -50.00 is as present as 50.00, while a rounding remainder below
// kZeroTolerance counts as nothing.
bool CAddon::AmountPresent(const char* name) { return std::fabs(StoredDouble(name)) >= kZeroTolerance; }

// A transient flag of the line; a refused read leaves it false.
bool CAddon::TransientFlag(const char* name) {
  // The read check has to come first, since the stored flag is consulted only if that check
  // succeeds.
  return SUCCEEDED(BeforePropertyGet(CComBSTR(QString::fromLatin1(name)))) && StoredFlag(name);
}

// The job's billing method and level; with no job the caller's condition holds.
HRESULT CAddon::JobBilling(bool* known, long* method, long* level) {
  *known = false;
  // Without a job, or with an object that is not an IJCJob, known stays false and the result is
  // still S_OK. The method and level are then untouched, so callers start them at 0 and test known
  // first.
  if (StoredLong("QZJobID") <= 0) return S_OK;
  CComPtr<IUnknown> job;
  const HRESULT hr = GetJobObject(&job);
  if (FAILED(hr)) return hr;
  CComQIPtr<Costrail::IJCJob> typed(job.p);
  if (!typed) return S_OK;
  *known = true;
  (void)typed->get_BillingMethod(method);
  (void)typed->get_BillingLevel(level);
  return S_OK;
}

HRESULT CAddon::DoesAddonCategoryExist(VARIANT category, VARIANT_BOOL* exists) {
  return RunCheck("Addon::DoesAddonCategoryExist()", exists, [&] {
    // An empty category is not a missing one: the answer stays VARIANT_TRUE. Whether a category
    // may be left empty is decided by the IsCategoryValid check further down.
    if (IsNoText(category)) return S_OK;
    return StoredLong("ChangeEventID") != 0 ? DoesCategoryExist(category, exists) : DoesSTDCategoryExist(category, exists);
  });
}

HRESULT CAddon::DoesAddonCostCodeExist(VARIANT costCode, VARIANT_BOOL* exists) {
  return RunCheck("Addon::DoesAddonCostCodeExist()", exists, [&] {
    if (IsNoText(costCode)) return S_OK;
    return StoredLong("ChangeEventID") != 0 ? DoesCostCodeExist(costCode, exists) : DoesSTDCostCodeExist(costCode, exists);
  });
}

HRESULT CAddon::ContractItemExists(VARIANT item, VARIANT_BOOL* exists) {
  // An empty or non-string item returns S_OK without writing the answer, so the caller must give
  // *exists a value beforehand.
  if (IsNoText(item) || item.vt != VT_BSTR) return S_OK;
  return DoesContractItemExist(exists, item.bstrVal);
}

HRESULT CAddon::JobValidOnContractItem(VARIANT item, VARIANT_BOOL* valid) {
  if (IsNoText(item) || item.vt != VT_BSTR) return S_OK;
  return IsJobValidOnContractItem(valid, item.bstrVal);
}

HRESULT CAddon::IsCategoryValidForEstimatesSent(VARIANT category, VARIANT_BOOL* valid) {
  return RunCheck("CAddon::IsCategoryValidForEstimatesSent()", valid, [&] {
    // An empty category matters only on a transaction row whose estimates were sent and whose cost
    // is not zero. If one of these fails, the preset VARIANT_TRUE stands.
    if (!_IsTransactionRow() || !TransientFlag("HaveEstimatesBeenSent") || !AmountPresent("CostAmount")) return S_OK;
    Costrail::CategoryUsage usage = static_cast<Costrail::CategoryUsage>(2);
    (void)qzJCControls::GetCategoryUsage(&usage);
    if (usage != Costrail::CategoriesUsed) return S_OK;
    if (IsNoText(category)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CAddon::IsCostCodeValidForEstimatesSent(VARIANT costCode, VARIANT_BOOL* valid) {
  return RunCheck("CAddon::IsCostCodeValidForEstimatesSent()", valid, [&] {
    // The same three gates as for the category, but without the usage test: a cost code is needed
    // whether or not categories are in use.
    if (!_IsTransactionRow() || !TransientFlag("HaveEstimatesBeenSent") || !AmountPresent("CostAmount")) return S_OK;
    if (IsNoText(costCode)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CAddon::IsContractItemValidForApprovedStatus(VARIANT contractItem, VARIANT_BOOL* valid) {
  return RunCheck("Addon::IsContractItemValidForApprovedStatus()", valid, [&] {
    ThrowIfFailed(BeforePropertyGet(CComBSTR(QStringLiteral("CEStatus"))));
    if (StoredLong("CEStatus") != CES_APPROVED_POSTED || !_IsTransactionRow() || !AmountPresent("Price")) return S_OK;
    bool known = false;
    long method = 0;
    long level = 0;
    ThrowIfFailed(JobBilling(&known, &method, &level));
    // Only a known job with another billing method lifts the rule. For example, an approved row
    // with Price 500, no job and no contract item runs through to VARIANT_FALSE.
    if (known && method != kContractsBillingMethod) return S_OK;
    if (StoredFlag("ExcludeFromContract")) return S_OK;
    if (IsNoText(contractItem)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CAddon::IsCostCodeValidForApprovedStatus(VARIANT costCode, VARIANT_BOOL* valid) {
  return RunCheck("CAddon::IsCostCodeValidForApprovedStatus()", valid, [&] {
    if (!_IsTransactionRow()) return S_OK;
    ThrowIfFailed(BeforePropertyGet(CComBSTR(QStringLiteral("CEStatus"))));
    // Either sent revenue or the approved status is enough to go on to the price and billing
    // tests.
    if (!TransientFlag("HasRevenueBeenSent") && StoredLong("CEStatus") != CES_APPROVED_POSTED) return S_OK;
    if (!AmountPresent("Price")) return S_OK;
    bool known = false;
    long method = 0;
    long level = 0;
    ThrowIfFailed(JobBilling(&known, &method, &level));
    // A known job needs the cost code only under quick billing at a level that has cost codes.
    // With no known job the code is required, as method and level say nothing then.
    if (known && (method != kQuickBillMethod || level == kBillingLevelWithoutCostCodes)) return S_OK;
    if (StoredFlag("ExcludeFromContract")) return S_OK;
    if (IsNoText(costCode)) *valid = VARIANT_FALSE;
    return S_OK;
  });
}
