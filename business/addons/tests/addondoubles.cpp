/*
 * Records what is asked of the two scripted doubles so that a test can read it back from their
 * public fields. The totaller's half logs recalculations, tracks how deeply it is suspended and
 * holds one number per total kind, which IncrementTotal and SetTotal change and GetTotal reads.
 * The handler's half keeps stored rows in one list and the switch and deletion calls as text in
 * another.
 */
#include "addondoubles.h"

namespace addontest {

HRESULT CScriptedTotaller::CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  calculations.emplace_back(originator, newRow);
  return S_OK;
}

HRESULT CScriptedTotaller::Suspend(VARIANT_BOOL suspend) {
  // VARIANT_TRUE is -1, so a plain 1 counts as a resume. An unmatched resume stays at zero.
  // Suspend, suspend, resume leaves suspendCount at 1 and mostSuspended at 2.
  if (suspend == VARIANT_TRUE) ++suspendCount;
  else if (suspendCount > 0) --suspendCount;
  mostSuspended = std::max(mostSuspended, suspendCount);
  return S_OK;
}

HRESULT CScriptedTotaller::IsSuspended(VARIANT_BOOL* suspended) {
  if (!suspended) return E_POINTER;
  *suspended = suspendCount > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CScriptedTotaller::GetTotal(EnumCETotalType kind, double* value) {
  if (!value) return E_POINTER;
  // Uses find, not operator[], so that reading an unset kind gives 0.0 without adding it to the
  // map.
  const auto found = totals.find(kind);
  *value = found == totals.end() ? 0.0 : found->second;
  return S_OK;
}

HRESULT CScriptedTotaller::IncrementTotal(EnumCETotalType kind, double value) {
  totals[kind] += value;
  return S_OK;
}

HRESULT CScriptedTotaller::SetTotal(EnumCETotalType kind, double value) {
  totals[kind] = value;
  return S_OK;
}

HRESULT CScriptedHandler::StoreTransactionData(LONG index, EnumTransactionItemType item,
                                               EnumTransactionPropertyType property, EnumTransactionGroupType group,
                                               VARIANT* oldValue, VARIANT* newValue) {
  // A scripted failure leaves before the item check and before the row is kept.
  if (FAILED(storeResult)) return storeResult;
  EXPECT_EQ(TRAN_ITEMTYPE_ADDON, item);
  // Both variants are dereferenced, so neither pointer may be null.
  rows.push_back({index, property, group, CComVariant(*oldValue), CComVariant(*newValue)});
  return S_OK;
}

HRESULT CScriptedHandler::SetIgnoreOldData(LONG value) {
  ignoreOld = value;
  calls.push_back(QStringLiteral("SetIgnoreOldData(%1)").arg(value));
  return S_OK;
}

HRESULT CScriptedHandler::SetIgnoreNewData(LONG value) {
  ignoreNew = value;
  calls.push_back(QStringLiteral("SetIgnoreNewData(%1)").arg(value));
  return S_OK;
}

HRESULT CScriptedHandler::DeleteEstimateTransactions(LONG item) {
  calls.push_back(QStringLiteral("DeleteEstimateTransactions(%1)").arg(item));
  return S_OK;
}

HRESULT CScriptedHandler::DeleteRevenueTransactions(LONG item) {
  calls.push_back(QStringLiteral("DeleteRevenueTransactions(%1)").arg(item));
  return S_OK;
}

}  // namespace addontest
