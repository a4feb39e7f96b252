// The money side of the add-on: its share of the change event's running
// totals, the recalculation after an edit, and the transaction rows it
// records for job costing.
#include "business/addons/Addon.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/shared/SuppressTotaller.h"
#include "core/utils/qzutils.h"

#include <cmath>
#include <cstring>

namespace {

// Converts a copy, because VariantChangeType writes its result in place. An empty variant converts
// to 0 and is no amount, a text such as "12.5" is one, and negative values count through fabs.
bool IsAmount(const VARIANT& value) {
  CComVariant number(value);
  return SUCCEEDED(VariantChangeType(&number, &number, 0, VT_R8)) && std::fabs(number.dblVal) >= kZeroTolerance;
}

// The text with every unit of its length, an embedded NUL included, as the
// other documents' texts are kept.
CComVariant WholeText(BSTR text) { return changeevents::ProposedValue<BSTR_DomainPropertyPolicies>(text); }

bool IsText(const VARIANT& value) { return value.vt == VT_BSTR && SysStringLen(value.bstrVal) > 0; }

// When a row is worth recording: an amount on either side, a text on either
// side, or always.
enum class RowWhen { Amount, Text, Always };

// Looks at both sides so that clearing a value is recorded too: a price going from 100 to 0 gives
// a row, 0 to 0 gives none.
bool RowApplies(RowWhen when, const VARIANT& stored, const VARIANT& proposed) {
  switch (when) {
    case RowWhen::Amount:
      return IsAmount(stored) || IsAmount(proposed);
    case RowWhen::Text:
      return IsText(stored) || IsText(proposed);
    default:
      return true;
  }
}

// Keeps the flag as a VT_I2 with its number unchanged, so VARIANT_TRUE is held as -1.
// PutRecorded's branch for flags reads iVal and relies on this.
CComVariant ShortFlag(VARIANT_BOOL v) {
  CComVariant value;
  value.vt = VT_I2;
  value.iVal = v;
  return value;
}

// The detail totals of the six cost types, price and cost kinds.
struct CostTypeKinds {
  // Name of the add-on's flag property that selects this cost type; TotalPercentageLine reads it
  // through StoredFlag.
  const char* choice;
  EnumCETotalType amount;
  EnumCETotalType cost;
};
constexpr CostTypeKinds kCostTypeKinds[] = {
    {"Labor", CETT_CED_LABOR_AMOUNT, CETT_CED_LABOR_COST},
    {"Material", CETT_CED_MATERIAL_AMOUNT, CETT_CED_MATERIAL_COST},
    {"Equipment", CETT_CED_EQUIPMENT_AMOUNT, CETT_CED_EQUIPMENT_COST},
    {"Subcontract", CETT_CED_SUBCONTRACT_AMOUNT, CETT_CED_SUBCONTRACT_COST},
    {"Overhead", CETT_CED_OVERHEAD_AMOUNT, CETT_CED_OVERHEAD_COST},
    {"Other", CETT_CED_OTHER_AMOUNT, CETT_CED_OTHER_COST},
};

// A kind that cannot be read counts as 0.0 as long as GetTotal leaves the value untouched.
double Total(ICETotals* totals, EnumCETotalType kind) {
  double value = 0.0;
  (void)totals->GetTotal(kind, &value);
  return value;
}

// A percentage or amount line adds its price and cost to the three running
// totals: everything, the add-ons, and the run since the last subtotal.
void AddLineAmounts(ICETotals* totals, double price, double cost) {
  (void)totals->IncrementTotal(CETT_ACCUMULATOR_AMOUNT, price);
  (void)totals->IncrementTotal(CETT_ACCUMULATOR_COST, cost);
  (void)totals->IncrementTotal(CETT_CEA_ACCUMULATOR_AMOUNT, price);
  (void)totals->IncrementTotal(CETT_CEA_ACCUMULATOR_COST, cost);
  (void)totals->IncrementTotal(CETT_CEA_SUBTOTAL_AMOUNT, price);
  (void)totals->IncrementTotal(CETT_CEA_SUBTOTAL_COST, cost);
}

// Puts the read-only states back however the recalculation ends.
class ReadOnlyBracket {
 public:
  explicit ReadOnlyBracket(CAddon& addon) : addon_(addon) { addon_.SaveReadOnlyStateAndAllowWrite(); }
  ~ReadOnlyBracket() { addon_.RestoreReadOnlyState(); }
  // Not copyable, since a copy would restore the states a second time when it is destroyed.
  ReadOnlyBracket(const ReadOnlyBracket&) = delete;
  ReadOnlyBracket& operator=(const ReadOnlyBracket&) = delete;

 private:
  CAddon& addon_;
};

// Sets the handler's ignore switches back to 0 however the recording ends.
class AddonIgnoreSwitchesReset {
 public:
  explicit AddonIgnoreSwitchesReset(ICETransactionHandler* handler) : handler_(handler) {}
  ~AddonIgnoreSwitchesReset() {
    (void)handler_->SetIgnoreNewData(0);
    (void)handler_->SetIgnoreOldData(0);
  }
  AddonIgnoreSwitchesReset(const AddonIgnoreSwitchesReset&) = delete;
  AddonIgnoreSwitchesReset& operator=(const AddonIgnoreSwitchesReset&) = delete;

 private:
  // Not counted, and used by the destructor without a test: it must be non-null and outlive this
  // object.
  ICETransactionHandler* handler_;
};

}  // namespace

// Subtotal lines and unknown types are left out: a subtotal only repeats amounts of the lines
// before it. Their setters still store values, but no row is written.
bool CAddon::_IsTransactionRow() {
  const EnumAddonType type = StoredType();
  return type == AT_PERCENTAGE || type == AT_AMOUNT;
}

// ---------------------------------------------------------------------------
// Totals.

HRESULT CAddon::UpdateTotals(BSTR, ICETotals* totals) {
  if (!totals) return E_POINTER;
  // Without a totaller there is nothing to share with, which is a normal state and not an error.
  if (!totaller_) return S_OK;
  try {
    // Held for the whole pass, so that the computed values written below do not set off another
    // recalculation. Locals are destroyed in reverse order, so the read-only states come back
    // before the suspension ends.
    CSuppressTotaller suspended(totaller_);
    ReadOnlyBracket writable(*this);
    // If the type cannot be read it stays AT_UNKNOWN, and the line adds nothing to the totals.
    EnumAddonType type = AT_UNKNOWN;
    (void)get_AddonType(&type);
    switch (type) {
      case AT_PERCENTAGE:
        TotalPercentageLine(totals);
        break;
      case AT_AMOUNT:
        TotalAmountLine(totals);
        break;
      case AT_SUBTOTAL:
        TotalSubtotalLine(totals);
        break;
      default:
        break;
    }
    return S_OK;
  } catch (...) {
    // No exception may leave through a COM method. Both guards above have already been undone when
    // this is reached.
    return E_FAIL;
  }
}

void CAddon::WriteComputed(const char* name, double value) { (void)Announce(name, CComVariant(value)); }

// Finds the two bases, works out price and cost from them, adds both to the running totals and
// writes them to the line. A base comes from one of four places: the user's own entry, the running
// total so far (Cumulate), the sum of the chosen cost types, or the total of all details when none
// is chosen. Price and cost go their own ways, so a user's base for one leaves the other computed.
void CAddon::TotalPercentageLine(ICETotals* totals) {
  double base = 0.0;
  double costBase = 0.0;
  const bool userBase = StoredFlag("UserBase");
  const bool userCostBase = StoredFlag("UserCostBase");
  if (StoredFlag("Cumulate")) {
    // The running total already holds the add-ons before this one, so the order of the lines
    // matters. On 1000, two cumulating lines of 10 percent give 100 and then 110, the second being
    // taken of 1100.
    if (!userBase) base = Total(totals, CETT_ACCUMULATOR_AMOUNT);
    if (!userCostBase) costBase = Total(totals, CETT_ACCUMULATOR_COST);
  } else {
    bool chosen = false;
    for (const CostTypeKinds& kinds : kCostTypeKinds) {
      if (!StoredFlag(kinds.choice)) continue;
      chosen = true;
      // Several types may be chosen and are summed: with Labor at 400 and Material at 250 the base
      // is 650.
      base += Total(totals, kinds.amount);
      costBase += Total(totals, kinds.cost);
    }
    if (!chosen) {
      base = Total(totals, CETT_CED_ACCUMULATOR_AMOUNT);
      costBase = Total(totals, CETT_CED_ACCUMULATOR_COST);
    }
  }
  // A base entered by the user replaces whatever was summed above and is only read, so the
  // recalculation does not overwrite it.
  if (userBase) base = StoredDouble("Base");
  else WriteComputed("Base", base);
  if (userCostBase) costBase = StoredDouble("CostBase");
  else WriteComputed("CostBase", costBase);
  // Percentage is in whole percent and the result is rounded to cents: 7.5 of 1234.56 is 92.592,
  // giving 92.59. A price set by the user is taken as it stands, without rounding.
  const double price = StoredFlag("UserPrice") ? StoredDouble("Price") : Round(StoredDouble("Percentage") / 100.0 * base, 2);
  const double cost =
      StoredFlag("UserCostAmount") ? StoredDouble("CostAmount") : Round(StoredDouble("CostPercentage") / 100.0 * costBase, 2);
  // Adds the rounded values, the same ones written to the line below, so the totals agree with the
  // sum of the lines shown.
  AddLineAmounts(totals, price, cost);
  WriteComputed("Price", price);
  WriteComputed("CostAmount", cost);
}

// Nothing is computed or written back: the stored price and cost are the line's share.
void CAddon::TotalAmountLine(ICETotals* totals) {
  AddLineAmounts(totals, StoredDouble("Price"), StoredDouble("CostAmount"));
}

// A subtotal shows the run since the previous subtotal and starts the next.
void CAddon::TotalSubtotalLine(ICETotals* totals) {
  // Both sums must be read before they are set to zero below. After lines of 100 and 50 the
  // subtotal shows 150 and the next run starts at 0. The subtotal does not call AddLineAmounts,
  // which would count those lines twice.
  WriteComputed("Price", Total(totals, CETT_CEA_SUBTOTAL_AMOUNT));
  WriteComputed("CostAmount", Total(totals, CETT_CEA_SUBTOTAL_COST));
  (void)totals->SetTotal(CETT_CEA_SUBTOTAL_AMOUNT, 0.0);
  (void)totals->SetTotal(CETT_CEA_SUBTOTAL_COST, 0.0);
}

// Called by the setters that change amounts. It first lets an uncounted new line add its share
// through UpdateTotals, then asks the totaller for the full calculation.
HRESULT CAddon::CalculateTotals() {
  if (!totaller_) return S_OK;
  VARIANT_BOOL persisted = VARIANT_FALSE;
  HRESULT hr = IsPersisted(&persisted);
  if (FAILED(hr)) return hr;
  // A new line not yet counted by the totaller adds its own share first.
  if (persisted != VARIANT_TRUE && doTotalling_ == VARIANT_FALSE) {
    CComBSTR jcJob;
    (void)get_JCJobID(&jcJob);
    // The totaller must also offer ICETotals, since the line's share is written there; otherwise
    // the call ends with E_FAIL.
    CComQIPtr<ICETotals> totals(totaller_.p);
    if (!totals) return E_FAIL;
    VARIANT_BOOL suspended = VARIANT_FALSE;
    (void)totaller_->IsSuspended(&suspended);
    // A suspended totaller gets no share from the line, but the request for the calculation below
    // is still made.
    if (suspended != VARIANT_TRUE && FAILED(hr = UpdateTotals(jcJob, totals))) return hr;
  }
  // The totaller takes the value 1 here, not VARIANT_TRUE, for a new row.
  const VARIANT_BOOL newRow = doTotalling_ == VARIANT_FALSE ? 1 : 0;
  hr = totaller_->CalculateTotals(CETO_ADDON, newRow);
  // Other success codes are reduced to S_OK, so callers see either S_OK or a failure.
  return FAILED(hr) ? hr : S_OK;
}

// Null is allowed and detaches the line: UpdateTotals with valid totals, and CalculateTotals, then
// do nothing and return S_OK.
HRESULT CAddon::SetTotaller(ICETotaller* totaller) {
  totaller_ = totaller;
  return S_OK;
}

HRESULT CAddon::get_bDoTotalling(VARIANT_BOOL* v) {
  if (!v) return E_POINTER;
  *v = doTotalling_;
  return S_OK;
}

// CalculateTotals compares this with VARIANT_FALSE, so any non-zero value means that the line is
// already counted.
HRESULT CAddon::put_bDoTotalling(VARIANT_BOOL v) {
  doTotalling_ = v;
  return S_OK;
}

// Unlike put_Price, this stores the value without asking BeforePropertyPut, without a transaction
// row and without a recalculation.
HRESULT CAddon::UpdatePrice(double price) {
  PutSilently("Price", CComVariant(price));
  return S_OK;
}

HRESULT CAddon::UpdateCostAmount(double cost) {
  PutSilently("CostAmount", CComVariant(cost));
  return S_OK;
}

// ---------------------------------------------------------------------------
// Setters that record a transaction row.

HRESULT CAddon::Record(EnumTransactionPropertyType type, EnumTransactionGroupType group, const CComVariant& stored,
                       const CComVariant& proposed) {
  // StoreTransactionData takes writable pointers, so it gets copies; the value PutRecorded stores
  // afterwards cannot be altered by the handler. handler_ must not be null here, which PutRecorded
  // checks.
  CComVariant oldValue(stored);
  CComVariant newValue(proposed);
  return handler_->StoreTransactionData(StoredLong("ID"), TRAN_ITEMTYPE_ADDON, type, group, &oldValue, &newValue);
}

// The row is recorded also when the value does not change: a line that sets
// its own stored values records them on both sides.
HRESULT CAddon::PutRecorded(const char* name, const CComVariant& proposed, const RecordedRow& row) {
  // Must be refused first: each comparison with NaN is false, so the test for a change below would
  // take it for an unchanged value.
  if (proposed.vt == VT_R8 && std::isnan(proposed.dblVal)) {
    const QString method = QStringLiteral("CAddon::put_%1()").arg(QString::fromLatin1(name));
    return ReportError<IAddon>(E_INVALIDARG, method + QStringLiteral(" - The value is not a number."),
                               method.toLatin1().constData());
  }
  // Read before anything is put, as it is the old side of the row.
  const CComVariant stored = Stored(name);
  bool changed = false;
  if (proposed.vt == VT_R8) {
    CComVariant old(stored);
    // A difference below kZeroTolerance is no change and leaves the stored number as it is. An
    // empty stored value converts to 0, so setting 0 on it changes nothing; one that cannot be
    // converted counts as changed.
    changed = FAILED(VariantChangeType(&old, &old, 0, VT_R8)) || std::fabs(old.dblVal - proposed.dblVal) >= kZeroTolerance;
  } else if (proposed.vt == VT_BSTR) {
    // A stored value that is not text is taken as an empty string, so putting an empty text on an
    // unset property is no change.
    changed = (stored.vt == VT_BSTR ? QStringFromBSTR(stored.bstrVal) : QString()) != QStringFromBSTR(proposed.bstrVal);
  } else {
    // Flags are compared as zero or non-zero, so 1 and -1 are the same.
    changed = (StoredLong(name) != 0) != (proposed.iVal != 0);
  }
  HRESULT hr = S_OK;
  // Asked only for a real change. RecordStoredValues depends on this: it sets the values already
  // held and so gets its rows without passing this check. A refusal ends the call before a row or
  // value is written.
  if (changed && FAILED(hr = BeforePropertyPut(CComBSTR(QString::fromLatin1(name)), proposed))) return hr;
  const RowWhen when = row.when == RecordedRow::kAmount ? RowWhen::Amount
                       : row.when == RecordedRow::kText ? RowWhen::Text
                                                        : RowWhen::Always;
  // The row goes first: if it cannot be recorded, the property keeps its old value.
  if (handler_ && _IsTransactionRow() && RowApplies(when, stored, proposed)) {
    if (FAILED(hr = Record(row.type, row.group, stored, proposed))) return hr;
  }
  if (changed) {
    PutSilently(name, proposed);
    // Runs after the new value is stored, because FollowCostCode reads the cost code back from the
    // property.
    if (row.afterPut && FAILED(hr = (this->*row.afterPut)())) return hr;
  }
  // Also reached when nothing changed, so setting the same price again still asks for a
  // recalculation.
  return row.recalculate ? CalculateTotals() : S_OK;
}

// An empty cost code leaves nothing for a category to belong to.
HRESULT CAddon::FollowCostCode() {
  if (StoredText("CostCode").isEmpty()) {
    ClearAndLock("Category");
    return S_OK;
  }
  // Only the lock is lifted; when one cost code replaces another, the category already held stays.
  Property("Category").SetReadOnly(false);
  return AnnounceReadOnly("Category", false);
}

HRESULT CAddon::put_Price(double v) {
  return PutRecorded("Price", CComVariant(v),
                     {TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ADDON, RecordedRow::kAmount, true, nullptr});
}
HRESULT CAddon::put_CostAmount(double v) {
  return PutRecorded("CostAmount", CComVariant(v),
                     {TRAN_PROPTYPE_COST_AMOUNT, TRAN_GROUPTYPE_ADDON, RecordedRow::kAmount, true, nullptr});
}
HRESULT CAddon::put_CostCode(BSTR v) {
  return PutRecorded("CostCode", WholeText(v),
                     {TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ADDON, RecordedRow::kText, true, &CAddon::FollowCostCode});
}
HRESULT CAddon::put_Category(BSTR v) {
  return PutRecorded("Category", WholeText(v),
                     {TRAN_PROPTYPE_CATEGORY, TRAN_GROUPTYPE_ADDON, RecordedRow::kText, true, nullptr});
}
// Recorded whether or not the flag changes, since neither side of a flag can be judged as an
// amount or a text.
HRESULT CAddon::put_ExcludeFromContract(VARIANT_BOOL v) {
  return PutRecorded("ExcludeFromContract", ShortFlag(v),
                     {TRAN_PROPTYPE_EXCLUDE, TRAN_GROUPTYPE_ADDON, RecordedRow::kAlways, true, nullptr});
}
HRESULT CAddon::put_Description(BSTR v) {
  return PutRecorded("Description", WholeText(v),
                     {TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ADDON, RecordedRow::kText, false, nullptr});
}
HRESULT CAddon::put_Extra(BSTR v) {
  return PutRecorded("Extra", WholeText(v),
                     {TRAN_PROPTYPE_EXTRA, TRAN_GROUPTYPE_ADDON, RecordedRow::kText, false, nullptr});
}
// The one setter here whose row goes to TRAN_GROUPTYPE_ALL. It is recorded even when both sides
// are empty, and does not recalculate, as no total depends on the item.
HRESULT CAddon::put_ContractItem(BSTR v) {
  return PutRecorded("ContractItem", WholeText(v),
                     {TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_GROUPTYPE_ALL, RecordedRow::kAlways, false, nullptr});
}

// ---------------------------------------------------------------------------
// Transaction rows of the whole line.

HRESULT CAddon::SetTransactionHandler(ICETransactionHandler* handler) {
  // Must be stored first, because PopulateTransactionMap works on handler_. Passing null only
  // detaches the handler.
  handler_ = handler;
  return handler ? PopulateTransactionMap(TRAN_POPULATE_FOR_ADD) : S_OK;
}

// A saved line gets rows that keep only the old side; the rows of an unsaved line are deleted
// instead.
HRESULT CAddon::ReverseTransactionData() { return PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE); }

// Each recorded property is set to the value it holds, which records
// (stored, stored); the handler's switches say which side it keeps.  The
// first row that cannot be recorded is returned, so that a lost row is not
// taken for a recorded one.
HRESULT CAddon::RecordStoredValues() {
  // Five of the eight setters below end in CalculateTotals, so the totaller is held back until all
  // the rows are done.
  CSuppressTotaller suspended(totaller_);
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    // Later failures do not replace the first one, and the remaining setters still run, so one
    // failed row does not cost the others.
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  keep(put_Price(StoredDouble("Price")));
  keep(put_CostAmount(StoredDouble("CostAmount")));
  for (const char* name : {"CostCode", "Description", "Extra", "Category", "ContractItem"}) {
    CComBSTR text(StoredText(name));
    if (!std::strcmp(name, "CostCode")) keep(put_CostCode(text));
    else if (!std::strcmp(name, "Description")) keep(put_Description(text));
    else if (!std::strcmp(name, "Extra")) keep(put_Extra(text));
    else if (!std::strcmp(name, "Category")) keep(put_Category(text));
    else keep(put_ContractItem(text));
  }
  keep(put_ExcludeFromContract(StoredFlag("ExcludeFromContract") ? VARIANT_TRUE : VARIANT_FALSE));
  return first;
}

HRESULT CAddon::PopulateTransactionMap(EnumTransactionPopuateFor purpose) {
  static constexpr char kMethod[] = "CAddon::PopulateTransactionMap()";
  // Past this line the handler is known to be non-null, which the guard below needs.
  if (!_IsTransactionRow() || !handler_) return S_OK;
  // Holds its own reference, declared before the guard and so released after it: the handler is
  // still alive when its switches are reset, even if handler_ is replaced meanwhile.
  CComPtr<ICETransactionHandler> handler(handler_);
  AddonIgnoreSwitchesReset resetAfterwards(handler);
  try {
    VARIANT_BOOL persisted = VARIANT_FALSE;
    (void)IsPersisted(&persisted);
    // A failed IsPersisted leaves the flag false, so the line is then treated as not saved.
    const bool saved = persisted == VARIANT_TRUE;
    switch (purpose) {
      case TRAN_POPULATE_FOR_ADD:
        // The rows made for adding are for new lines only; a saved line given a handler records
        // nothing.
        if (saved) return S_OK;
        (void)handler->SetIgnoreOldData(1);
        break;
      case TRAN_POPULATE_FOR_DELETE:
        // For a line never saved there is nothing to reverse, so its rows are removed by ID and
        // none are recorded.
        if (!saved) {
          const LONG id = StoredLong("ID");
          (void)handler->DeleteEstimateTransactions(id);
          (void)handler->DeleteRevenueTransactions(id);
          return S_OK;
        }
        (void)handler->SetIgnoreNewData(1);
        break;
      case TRAN_POPULATE_FOR_CHANGE:
        // A change needs both the old and the new side, so both switches are cleared; an unsaved
        // line has no earlier state to compare with.
        if (!saved) return S_OK;
        (void)handler->SetIgnoreNewData(0);
        (void)handler->SetIgnoreOldData(0);
        break;
      default:
        break;
    }
    // The switches must be set by now, as each setter called from here passes its row to the
    // handler at once.
    return RecordStoredValues();
  } catch (...) {
    return ReportMiddleLayerError<IAddon>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
  }
}
