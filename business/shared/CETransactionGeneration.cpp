// The generation of one key's transactions: passes over its rows by cost
// group, the values each row puts on the reversal and new transaction
// objects, the transaction types, the no-op tests and the hand-over to the
// transaction managers.
#include "business/shared/CETransactionHandler.h"

#include "core/suite/qzjcapcontrols.h"
#include "core/utils/qzutils.h"
#include "business/shared/TransactionValues.h"

using namespace transactionvalues;

namespace {

// Job-cost transaction types by status.
constexpr long kEstimatePending = 2, kEstimateApproved = 3;
constexpr long kProductionPending = 5, kProductionApproved = 6;
// Only kRevenuePosted leads to a contract transaction: _ProcessCNTransactionData sends nothing for
// any other type, and _SetJCTransactionType puts a contract only for this one.
constexpr long kRevenuePending1 = 25, kRevenuePending2 = 33, kRevenuePending3 = 34, kRevenuePosted = 26;

// A status outside these four, 0 included, gives type 0. That isn't an error:
// _ProcessJCTransactionData sends nothing for a side of type 0, so a key with no earlier revenue
// status gets no reversal.
long RevenueType(long status) {
  switch (status) {
    case CES_PENDING_1: return kRevenuePending1;
    case CES_PENDING_2: return kRevenuePending2;
    case CES_PENDING_3: return kRevenuePending3;
    case CES_APPROVED_POSTED: return kRevenuePosted;
    default: return 0;
  }
}

// The row group matters as well as the status, so one approved key can yield both types: its
// production pass gives 6, and its passes for other groups give 3. As with revenue, 0 means
// nothing is sent for that side.
long EstimateType(long status, long group) {
  const bool production = group == TRAN_GROUPTYPE_PRODUCTION;
  if (status == CEES_PENDING) return production ? kProductionPending : kEstimatePending;
  if (status == CEES_APPROVED) return production ? kProductionApproved : kEstimateApproved;
  return 0;
}

}  // namespace

// What has to outlive a single pass. One KeyState serves all passes of a key, so a flag, cost code
// or quantity read in the TRAN_GROUPTYPE_ALL pass still counts when a later group's pass applies
// or sends its values.
struct CCETransactionHandler::KeyState {
  VARIANT_BOOL oldExclude = 0, newExclude = 0;
  VARIANT_BOOL oldUnitPrice = 0, newUnitPrice = 0;
  double oldSavedUnits = 0, newSavedUnits = 0;
  // Kept here because a revenue cost code doesn't always go on the JC object; EndPass hands these
  // to _ApplyCNBusinessRules.
  CComBSTR oldCostCode{u""}, newCostCode{u""};
};

// Returns a borrowed pointer, which the member keeps owning. Any mode but TRANS_NEW_DATA gives the
// reversal side. Callers use the result unchecked, relying on the null test in
// _GenerateTransactionData.
Costledge::IJCTransactionData* CCETransactionHandler::JC(EnumTransactionMode side) const {
  return side == TRANS_NEW_DATA ? jcNew_.p : jcOld_.p;
}

// Unlike JC(), this may return null, since the CN objects are required only when contracts are
// installed. Test the result before use.
Costledge::ICNTransactionData* CCETransactionHandler::CN(EnumTransactionMode side) const {
  return side == TRANS_NEW_DATA ? cnNew_.p : cnOld_.p;
}

// Works through a key's rows in passes. The first pass takes the TRAN_GROUPTYPE_ALL rows and only
// stores their values; each later pass takes the group of the first row left and ends by sending.
// Rows of groups ALL, A, B, A give three passes: ALL, A with both its rows, then B. If a key has
// only ALL rows, or none, the call succeeds and sends nothing.
HRESULT CCETransactionHandler::_GenerateTransactionData(long key, const Statuses& statuses,
                                                        const TransactionItemList& rows, BSTR* warnings) {
  static constexpr char kMethod[] = "CCETransactionHandler::_GenerateTransactionData";
  try {
    if (const HRESULT hr = _Init(); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_GenerateTransactionData() - Cannot initailze interfaces.", kMethod);
    if (key == 0)
      return Report(E_INVALIDARG, "CCETransactionHandler::_GenerateTransactionData() - Key ID Required.", kMethod);
    // Together with the next test this demands exactly one new status, revenue or estimate. The
    // reversal statuses aren't checked here.
    if (statuses.newRevenue != 0 && statuses.newEstimate != 0)
      return Report(E_INVALIDARG, "CCETransactionHandler::_GenerateTransactionData() - Invalid Estimate Status.",
                    kMethod);
    if (statuses.newRevenue == 0 && statuses.newEstimate == 0)
      return Report(E_INVALIDARG, "CCETransactionHandler::_GenerateTransactionData() - Unknown Estimate Status.",
                    kMethod);
    // The later steps call through the JC objects without testing them, so they must exist before
    // the first pass. The CN objects are needed only with contracts installed.
    if (!jcNew_ || !jcOld_ || (contractsInstalled_ && (!cnNew_ || !cnOld_)))
      return Report(E_INVALIDARG, "CCETransactionHandler::_GenerateTransactionData() - No Transaction Objects.",
                    kMethod);
    _InitializeTransactionObjects();
    // The passes erase the rows they have applied, so they work on a copy and the caller's list
    // stays whole.
    TransactionItemList working = rows;
    KeyState state;
    // The loop ends because the first pass removes all the ALL rows and each later pass removes at
    // least the front row, whose group it takes. The first pass may remove nothing when there are
    // no ALL rows.
    for (bool first = true; !working.empty(); first = false)
      if (const HRESULT hr = RunPass(key, statuses, working, first, state, warnings); FAILED(hr)) return hr;
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_GenerateTransactionData() - Caught Exception.", kMethod);
  }
}

// Applies the rows of one group in list order, erases them and, except for the ALL group, finishes
// with EndPass. The caller must pass a non-empty list, as front() is read at once.
HRESULT CCETransactionHandler::RunPass(long key, const Statuses& statuses, TransactionItemList& working,
                                       bool firstPass, KeyState& state, BSTR* warnings) {
  static constexpr char kMethod[] = "CCETransactionHandler::_GenerateTransactionData";
  _InitializeCostTypeBuckets();
  const long group = firstPass ? TRAN_GROUPTYPE_ALL : working.front().group;
  // The item type of the first row left decides for the whole pass whether the key is an add-on or
  // a detail; the other rows' item types aren't compared with it.
  switch (working.front().itemType) {
    case TRAN_ITEMTYPE_ADDON:
      (void)jcNew_->put_AddonID(key);
      (void)jcOld_->put_AddonID(key);
      break;
    case TRAN_ITEMTYPE_DETAIL:
      (void)jcNew_->put_DetailID(key);
      (void)jcOld_->put_DetailID(key);
      break;
    default:
      return Report(E_INVALIDARG, "CCETransactionHandler::_GenerateTransactionData() - Invalid Item Type.", kMethod);
  }
  // The types are set anew in each pass because an estimate's type depends on the group. The kind
  // must be known before any row is applied, as ApplyRow reads many properties differently for
  // revenue and estimates.
  Kind kind = Kind::Estimate;
  if (const HRESULT hr = _SetJCTransactionType(statuses, group, &kind); FAILED(hr))
    return Report(hr, "CCETransactionHandler::_GenerateTransactionData() - Invalid trantype.", kMethod);
  for (auto row = working.begin(); row != working.end();) {
    if (row->group != group) {
      ++row;
      continue;
    }
    ApplyRow(kind, *row, state);
    if (kind == Kind::Estimate && row->propertyType == TRAN_PROPTYPE_UNIT_COST)
      if (const HRESULT hr = FixUnitCost(state); FAILED(hr)) return hr;
    // erase returns the row after the removed one, so the iterator isn't advanced here as well.
    row = working.erase(row);
  }
  // The ALL pass only prepares values that the group passes share, so nothing is checked for
  // changes or sent after it.
  return group == TRAN_GROUPTYPE_ALL ? S_OK : EndPass(kind, state, warnings);
}

// Puts the type on both sides and reports the kind. Revenue takes precedence: one nonzero revenue
// status, new or reversal, makes the pass a revenue pass, and the estimate statuses are then not
// read.
HRESULT CCETransactionHandler::_SetJCTransactionType(const Statuses& statuses, long group, Kind* kind) {
  try {
    if (statuses.newRevenue != 0 || statuses.reversalRevenue != 0) {
      *kind = Kind::Revenue;
      const long newType = RevenueType(statuses.newRevenue);
      const long oldType = RevenueType(statuses.reversalRevenue);
      (void)jcNew_->put_TransactionType(newType);
      (void)jcOld_->put_TransactionType(oldType);
      // A side gets its contract only if its own type is posted and the variant holds a non-empty
      // string. A move from pending to posted therefore sets the contract on the new side alone.
      const auto contractFor = [this](long type, const CComVariant& contract, Costledge::ICNTransactionData* cn) {
        if (type == kRevenuePosted && contractsInstalled_ && cn && contract.vt == VT_BSTR &&
            SysStringLen(contract.bstrVal) != 0)
          (void)cn->put_Contract(contract.bstrVal);
      };
      contractFor(newType, newContract_, cnNew_);
      contractFor(oldType, oldContract_, cnOld_);
      return S_OK;
    }
    if (statuses.newEstimate == 0 && statuses.reversalEstimate == 0)
      return Report(E_INVALIDARG, "CCETransactionHandler::_SetJCTransactionType() - Cannot identify transaction type.",
                    "CCETransactionHandler::_SetJCTransactionType");
    *kind = Kind::Estimate;
    (void)jcNew_->put_TransactionType(EstimateType(statuses.newEstimate, group));
    (void)jcOld_->put_TransactionType(EstimateType(statuses.reversalEstimate, group));
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_SetJCTransactionType() - Exception",
                  "CCETransactionHandler::_SetJCTransactionType");
  }
}

// Puts one row on the transaction objects. Amounts, unit costs, units and quantities go on the
// reversal side negated, so that adding both sides gives the net change: an old 100 and a new 150
// become -100 and 150, which is 50. The no-op tests and _VerifyUnits depend on this sign rule.
void CCETransactionHandler::ApplyRow(Kind kind, const TransactionItem& row, KeyState& state) {
  const bool revenue = kind == Kind::Revenue;
  const bool hasOld = Present(row.oldValue), hasNew = Present(row.newValue);
  // Puts the old value (through `toOld`) on the reversal side and the new
  // value on the new side, each only when it was reported.
  const auto both = [&](auto put) {
    if (hasOld) put(TRANS_REVERSAL_DATA, row.oldValue);
    if (hasNew) put(TRANS_NEW_DATA, row.newValue);
  };
  const auto negatedOnReversal = [](EnumTransactionMode side, double value) {
    return side == TRANS_REVERSAL_DATA ? -value : value;
  };
  switch (row.propertyType) {
    case TRAN_PROPTYPE_COST_CODE:
      both([&](EnumTransactionMode side, const VARIANT& value) {
        const CComBSTR code = AsText(value);
        // Revenue remembers the code in every case, but puts it on the JC object only under the
        // billing method and level tested next.
        if (revenue) (side == TRANS_NEW_DATA ? state.newCostCode : state.oldCostCode) = code;
        if (!revenue || (billingMethod_ == 1 && billingLevel_ != 1)) (void)JC(side)->put_CostCode(code);
      });
      break;
    case TRAN_PROPTYPE_CATEGORY:
      both([&](EnumTransactionMode side, const VARIANT& value) { (void)JC(side)->put_Category(AsText(value)); });
      break;
    case TRAN_PROPTYPE_PRICE_AMOUNT:
    case TRAN_PROPTYPE_COST_AMOUNT:
      // Price amounts count for revenue and cost amounts for estimates. The other one is ignored,
      // as both would write the same Amount.
      if (revenue != (row.propertyType == TRAN_PROPTYPE_PRICE_AMOUNT)) break;
      both([&](EnumTransactionMode side, const VARIANT& value) {
        // Rounding comes before the sign change, so equal old and new values still cancel to zero.
        const double amount = negatedOnReversal(side, Round(AsDouble(value), 2));
        (void)JC(side)->put_Amount(amount);
        if (revenue && contractsInstalled_ && CN(side)) (void)CN(side)->put_Amount(amount);
      });
      break;
    case TRAN_PROPTYPE_DESCRIPTION:
      both([&](EnumTransactionMode side, const VARIANT& value) {
        QString text = AsText(value).ToQString();
        if (side == TRANS_REVERSAL_DATA) text.prepend(QString::fromUtf16(kReversalMark));
        (void)JC(side)->put_Description(CComBSTR(text));
      });
      break;
    case TRAN_PROPTYPE_EXTRA:
      both([&](EnumTransactionMode side, const VARIANT& value) { (void)JC(side)->put_Extra(AsText(value)); });
      break;
    case TRAN_PROPTYPE_UNIT_COST:
      if (revenue) break;
      both([&](EnumTransactionMode side, const VARIANT& value) {
        (void)JC(side)->put_UnitCost(negatedOnReversal(side, AsDouble(value)));
      });
      break;
    case TRAN_PROPTYPE_UNITS:
    case TRAN_PROPTYPE_PRODUCTION_UNITS:
      if (revenue) break;
      both([&](EnumTransactionMode side, const VARIANT& value) {
        (void)JC(side)->put_Units(negatedOnReversal(side, AsDouble(value)));
      });
      break;
    case TRAN_PROPTYPE_QUANTITY:
      both([&](EnumTransactionMode side, const VARIANT& value) {
        const double quantity = negatedOnReversal(side, AsDouble(value));
        if (!revenue) {
          (void)JC(side)->put_Units(quantity);
        } else if (contractsInstalled_ && CN(side)) {
          const VARIANT_BOOL unitPrice = side == TRANS_NEW_DATA ? state.newUnitPrice : state.oldUnitPrice;
          // The flag is read at this moment, so a unit-price row takes effect only if it was
          // applied before the quantity row, in this pass or an earlier one.
          if (unitPrice == VARIANT_TRUE) (void)CN(side)->put_Quantity(quantity);
        }
        // Saves the units as read back from the object, so the reversal value already has its
        // minus sign. FixUnitCost uses it in later passes.
        if (row.group == TRAN_GROUPTYPE_ALL) {
          double units = 0;
          (void)JC(side)->get_Units(&units);
          (side == TRANS_NEW_DATA ? state.newSavedUnits : state.oldSavedUnits) = units;
        }
      });
      break;
    case TRAN_PROPTYPE_CONTRACT_ITEM:
      if (!revenue || !contractsInstalled_) break;
      both([&](EnumTransactionMode side, const VARIANT& value) {
        if (CN(side)) (void)CN(side)->put_ContractItem(AsText(value));
      });
      break;
    case TRAN_PROPTYPE_EXCLUDE:
      if (!revenue) break;
      both([&](EnumTransactionMode side, const VARIANT& value) {
        (side == TRANS_NEW_DATA ? state.newExclude : state.oldExclude) = AsFlag(value);
      });
      break;
    case TRAN_PROPTYPE_UNIT_PRICE_CONTRACTITEM:
      both([&](EnumTransactionMode side, const VARIANT& value) {
        (side == TRANS_NEW_DATA ? state.newUnitPrice : state.oldUnitPrice) = AsFlag(value);
      });
      break;
    default:
      break;  // no effect on a transaction
  }
}

// Gives a side the units saved in the ALL pass when it has a unit cost but no units. With an old
// quantity of 10, -10 was saved; a later pass with unit cost -5 and units 0 gets units -10. A
// units row further down the same pass still overwrites this.
HRESULT CCETransactionHandler::FixUnitCost(KeyState& state) {
  for (const EnumTransactionMode side : {TRANS_REVERSAL_DATA, TRANS_NEW_DATA}) {
    double unitCost = 0, units = 0;
    (void)JC(side)->get_UnitCost(&unitCost);
    if (const HRESULT hr = JC(side)->get_Units(&units); FAILED(hr)) return hr;
    const double saved = side == TRANS_NEW_DATA ? state.newSavedUnits : state.oldSavedUnits;
    if (!IsZero(saved) && IsZero(units) && !IsZero(unitCost)) (void)JC(side)->put_Units(saved);
  }
  return S_OK;
}

// Adjusts the finished values, tests whether the two sides cancel out, and sends what remains. The
// adjustments must come first, because the no-op tests and the hand-over read the same objects.
HRESULT CCETransactionHandler::EndPass(Kind kind, KeyState& state, BSTR* warnings) {
  static constexpr char kMethod[] = "CCETransactionHandler::_GenerateTransactionData";
  const bool revenue = kind == Kind::Revenue;
  if (revenue) {
    (void)_ApplyCNBusinessRules(TRANS_NEW_DATA, state.newCostCode);
    (void)_ApplyCNBusinessRules(TRANS_REVERSAL_DATA, state.oldCostCode);
    (void)jcNew_->put_Category(CComBSTR(u""));
    (void)jcOld_->put_Category(CComBSTR(u""));
  } else {
    _VerifyUnits();
  }
  // The test judges both sides together, so an unchanged pair is dropped whole. After that a side
  // can still be held back by its exclude flag or by the checks in _ProcessJCTransactionData.
  if (!_IsJCTransactionNoOp()) {
    // The exclude flags hold back revenue only. Each side has its own, so a newly excluded key can
    // still send its reversal.
    if (!(revenue && state.newExclude != 0))
      if (const HRESULT hr = _ProcessJCTransactionData(kind, TRANS_NEW_DATA, warnings); FAILED(hr))
        return Report(hr, "CCETransactionHandler::_GenerateTransactionData() - Process New JC Transaction Failed.",
                      kMethod);
    if (!(revenue && state.oldExclude != 0))
      if (const HRESULT hr = _ProcessJCTransactionData(kind, TRANS_REVERSAL_DATA, warnings); FAILED(hr))
        return Report(hr, "CCETransactionHandler::_GenerateTransactionData() - Process JC Reversal Transaction Failed.",
                      kMethod);
  }
  if (revenue && !_IsCNTransactionNoOp()) {
    if (state.newExclude == 0)
      if (const HRESULT hr = _ProcessCNTransactionData(kind, TRANS_NEW_DATA, warnings); FAILED(hr))
        return Report(hr, "CCETransactionHandler::_GenerateTransactionData() - Process New CN Transaction Failed.",
                      kMethod);
    if (state.oldExclude == 0)
      if (const HRESULT hr = _ProcessCNTransactionData(kind, TRANS_REVERSAL_DATA, warnings); FAILED(hr))
        return Report(hr,
                      "CCETransactionHandler::_GenerateTransactionData() - Process Reversal CN Transaction Failed.",
                      kMethod);
  }
  return S_OK;
}

// Sends one side to the JC manager. S_OK doesn't prove that something was sent: a side with no
// manager, no type or nothing to book is skipped as a success. jcSent_ counts the accepted ones.
HRESULT CCETransactionHandler::_ProcessJCTransactionData(Kind, EnumTransactionMode mode, BSTR* warnings) {
  static constexpr char kMethod[] = "CCETransactionHandler::_ProcessJCTransactionData";
  try {
    Costledge::IJCTransactionData* data = JC(mode);
    double units = 0, unitCost = 0, amount = 0;
    long type = 0;
    (void)data->get_Units(&units);
    (void)data->get_UnitCost(&unitCost);
    (void)data->get_Amount(&amount);
    (void)data->get_TransactionType(&type);
    if (!jcManager_ || type == 0) return S_OK;
    if (IsZero(amount) && IsZero(unitCost) && IsZero(units)) return S_OK;
    // Pending and approved estimates need an amount: type 2 with units 8 and amount 0 is skipped,
    // while production type 5 with the same values is sent.
    if ((type == kEstimatePending || type == kEstimateApproved) && IsZero(amount)) return S_OK;
    CComBSTR more;
    if (const HRESULT hr = jcManager_->ProcessTransaction(data, &more); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_ProcessJCTransactionData() - ProcessTransaction() failed.", kMethod);
    ++jcSent_;
    AddWarnings(warnings, more);
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_ProcessJCTransactionData() - Caught Exception.", kMethod);
  }
}

// The contract counterpart, for posted revenue only. The type is read from the JC object of the
// same side, so _SetJCTransactionType must have run for this pass.
HRESULT CCETransactionHandler::_ProcessCNTransactionData(Kind, EnumTransactionMode mode, BSTR* warnings) {
  static constexpr char kMethod[] = "CCETransactionHandler::_ProcessCNTransactionData";
  try {
    Costledge::ICNTransactionData* data = CN(mode);
    if (!data || !contractsInstalled_) return S_OK;
    double amount = 0, quantity = 0;
    long type = 0;
    (void)data->get_Amount(&amount);
    (void)JC(mode)->get_TransactionType(&type);
    (void)data->get_Quantity(&quantity);
    if (type != kRevenuePosted || (IsZero(quantity) && IsZero(amount))) return S_OK;
    CComBSTR contract, item;
    (void)data->get_Contract(&contract);
    (void)data->get_ContractItem(&item);
    // Without both a contract and a contract item the side is skipped, not reported as a failure.
    if (contract.Length() == 0 || item.Length() == 0 || !cnManager_) return S_OK;
    CComBSTR more;
    if (const HRESULT hr = cnManager_->ProcessTransaction(data, &more); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_ProcessCNTransactionData() - ProcessTransaction() failed.", kMethod);
    ++cnSent_;
    AddWarnings(warnings, more);
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_ProcessCNTransactionData() - Caught Exception.", kMethod);
  }
}

// True when the new side and the reversal cancel out and would book to the same place. Amounts of
// -100 and 100 add to 0, but a changed category or cost code still makes the pair worth sending.
bool CCETransactionHandler::_IsJCTransactionNoOp() {
  try {
    if (!jcNew_ || !jcOld_) return false;
    double amount[2]{}, unitCost[2]{}, units[2]{};
    long type[2]{};
    CComBSTR extra[2], category[2], costCode[2];
    Costledge::IJCTransactionData* sides[2] = {jcNew_, jcOld_};
    for (int i = 0; i < 2; ++i) {
      (void)sides[i]->get_Amount(&amount[i]);
      (void)sides[i]->get_UnitCost(&unitCost[i]);
      (void)sides[i]->get_Units(&units[i]);
      (void)sides[i]->get_TransactionType(&type[i]);
      (void)sides[i]->get_Extra(&extra[i]);
      (void)sides[i]->get_Category(&category[i]);
      (void)sides[i]->get_CostCode(&costCode[i]);
    }
    if (!IsZero(amount[0] + amount[1]) || !IsZero(unitCost[0] + unitCost[1]) || !IsZero(units[0] + units[1]))
      return false;
    bool trackingExtras = false;
    (void)qzJCControls::TrackingExtras(&trackingExtras);
    // Extras are compared only when job cost tracks them; otherwise a difference in extra alone
    // doesn't cause a transaction.
    if (trackingExtras && !SameText(extra[0], extra[1])) return false;
    return type[0] == type[1] && SameText(category[0], category[1]) && SameText(costCode[0], costCode[1]);
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_IsJCTransactionNoOp() - Caught Exception.",
                 "CCETransactionHandler::_IsJCTransactionNoOp");
    // After an exception the pair counts as a no-op, so EndPass sends no JC transaction and the
    // pass goes on.
    return true;
  }
}

// Applies the same cancelling test to the contract side. It returns true without contracts
// installed, which makes EndPass skip the contract hand-over.
bool CCETransactionHandler::_IsCNTransactionNoOp() {
  try {
    if (!contractsInstalled_) return true;
    if (!cnNew_ || !cnOld_) return false;
    Costledge::ICNTransactionData* sides[2] = {cnNew_, cnOld_};
    CComBSTR contract[2], item[2];
    double sums[9]{};
    for (int i = 0; i < 2; ++i) {
      Costledge::ICNTransactionData* cn = sides[i];
      (void)cn->get_Contract(&contract[i]);
      (void)cn->get_ContractItem(&item[i]);
      double values[9]{};
      (void)cn->get_Amount(&values[0]);
      (void)cn->get_LaborAmount(&values[1]);
      (void)cn->get_MaterialAmount(&values[2]);
      (void)cn->get_SubcontractAmount(&values[3]);
      (void)cn->get_EquipmentAmount(&values[4]);
      (void)cn->get_OverheadAmount(&values[5]);
      (void)cn->get_OtherAmount(&values[6]);
      (void)cn->get_Retainage(&values[7]);
      (void)cn->get_Quantity(&values[8]);
      // Each of the nine values is summed on its own, so a shift from labor to material shows up
      // even when the total amount is unchanged.
      for (int v = 0; v < 9; ++v) sums[v] += values[v];
    }
    if (!SameText(contract[0], contract[1]) || !SameText(item[0], item[1])) return false;
    for (const double sum : sums)
      if (!IsZero(sum)) return false;
    long newType = 0, oldType = 0;
    (void)jcNew_->get_TransactionType(&newType);
    (void)jcOld_->get_TransactionType(&oldType);
    return newType == oldType;
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_IsCNTransactionNoOp() - Caught Exception.",
                 "CCETransactionHandler::_IsCNTransactionNoOp");
    return true;
  }
}

// Clears units and unit cost from estimate sides that shouldn't carry them. EndPass calls it for
// estimates before the no-op test, so that test sees the cleared values.
void CCETransactionHandler::_VerifyUnits() {
  try {
    double oldUnits = 0, oldUnitCost = 0, newUnits = 0, newUnitCost = 0;
    (void)jcOld_->get_Units(&oldUnits);
    (void)jcOld_->get_UnitCost(&oldUnitCost);
    (void)jcNew_->get_Units(&newUnits);
    (void)jcNew_->get_UnitCost(&newUnitCost);
    // Nothing is cleared if the sides already cancel, as with units -10 and 10 and unit costs -5
    // and 5.
    if (IsZero(newUnits + oldUnits) && IsZero(newUnitCost + oldUnitCost)) return;
    for (Costledge::IJCTransactionData* data : {jcOld_.p, jcNew_.p}) {
      long type = 0;
      double units = 0;
      (void)data->get_TransactionType(&type);
      // Production sides keep their units whatever the cost type says, and a side of type 0 won't
      // be sent anyway.
      if (type == 0 || type == kProductionPending || type == kProductionApproved) continue;
      (void)data->get_Units(&units);
      // Units and unit cost are cleared together: a side with units 0 and unit cost 12.5 ends with
      // 0 for both, while its amount stays.
      if (!_IsEstimateCostTypeTrackingUnits(data) || IsZero(units)) {
        (void)data->put_Units(0.0);
        (void)data->put_UnitCost(0.0);
      }
    }
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_VerifyUnits() - Caught Exception.",
                 "CCETransactionHandler::_VerifyUnits");
  }
}
