// A detail's transaction data: the handler its set shares, the values its
// setters hand to it, and the gathering of every recorded value at once when
// the detail is added, changed or deleted, so that the handler can send new
// entries, reversals or the changes between them to job costing.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "business/shared/SuppressTotaller.h"
#include "core/suite/qztiming.h"

namespace {

using namespace changeevents::policies;

constexpr char kChangeEventDetailTransactionsSource[] = "changeeventdetailtransactions";
constexpr LONG kOn = 1;
constexpr LONG kOff = 0;

// The properties a gathering puts back, in order: for each cost type its
// category, quantity, cost amount, unit cost and price amount; then the
// line's own.  The unit-price contract item follows them.
const QStringList& GatheredProperties() {
  static const QStringList names = [] {
    QStringList made;
    for (const char* type : {"Labor", "Material", "Equipment", "Subcontract", "Other", "Overhead"}) {
      for (const char* part : {"Category", "Quantity", "CostAmount", "UnitCost", "PriceAmount"}) {
        made << QString::fromLatin1(type) + QLatin1String(part);
      }
    }
    for (const char* name : {"CostCode", "Extra", "ContractItem", "Description", "ProductionUnits", "Category",
                             "Quantity", "CostAmount", "UnitCost", "Price"}) {
      made << QString::fromLatin1(name);
    }
    return made;
  }();
  return names;
}

// Sets the handler's ignore switches back to 0 however the gathering ends.
class IgnoreSwitchesReset {
 public:
  explicit IgnoreSwitchesReset(ICETransactionHandler* handler) : handler_(handler) {}
  ~IgnoreSwitchesReset() {
    (void)handler_->SetIgnoreOldData(kOff);
    (void)handler_->SetIgnoreNewData(kOff);
  }
  IgnoreSwitchesReset(const IgnoreSwitchesReset&) = delete;
  IgnoreSwitchesReset& operator=(const IgnoreSwitchesReset&) = delete;

 private:
  CComPtr<ICETransactionHandler> handler_;
};

// Raises a flag for the length of a scope.
class FlagRaised {
 public:
  explicit FlagRaised(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagRaised() { flag_ = false; }
  FlagRaised(const FlagRaised&) = delete;
  FlagRaised& operator=(const FlagRaised&) = delete;

 private:
  bool& flag_;
};

}  // namespace

HRESULT CChangeEventDetail::SetTransactionHandler(ICETransactionHandler* handler) {
  transactionHandler_ = handler;
  return handler ? PopulateTransactionMap(TRAN_POPULATE_FOR_ADD) : S_OK;
}

HRESULT CChangeEventDetail::ReverseTransactionData() {
  return transactionHandler_ ? PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE) : S_OK;
}

HRESULT CChangeEventDetail::RecordTransaction(EnumTransactionPropertyType type, EnumTransactionGroupType group,
                                              const CComVariant& old, const CComVariant& value) {
  if (!transactionHandler_ || !_IsTransactionRow()) return S_OK;
  LONG id = 0;
  ThrowIfFailed(changeevents::StoredValue<Long>(*this, "ID", &id));
  CComVariant oldValue(old);
  CComVariant newValue(value);
  const HRESULT hr = transactionHandler_->StoreTransactionData(id, TRAN_ITEMTYPE_DETAIL, type, group, &oldValue,
                                                               &newValue);
  if (FAILED(hr) && gatheringTransactions_ && SUCCEEDED(gatherFailure_)) gatherFailure_ = hr;
  return hr;
}

// An added detail gives new entries only, a deleted one reversals only, a
// changed one the baseline that later changes are sent against.  A deleted
// detail never saved has sent nothing: its pending data is dropped instead.
// A detail saved and added again, or new and changed, has nothing to give.
HRESULT CChangeEventDetail::PopulateTransactionMap(EnumTransactionPopuateFor purpose) {
  static constexpr char kMethod[] = "CChangeEventDetail::PopulateTransactionMap()";
  const qzTiming timing("CChangeEventDetail::PopulateTransactionMap", kChangeEventDetailTransactionsSource);
  if (!transactionHandler_ || gatheringTransactions_) return S_OK;
  if (!_IsTransactionRow()) return S_OK;
  CComPtr<ICETransactionHandler> handler(transactionHandler_);
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    VARIANT_BOOL persisted = VARIANT_FALSE;
    (void)IsPersisted(&persisted);
    const bool saved = persisted == VARIANT_TRUE;
    if ((purpose == TRAN_POPULATE_FOR_ADD && saved) || (purpose == TRAN_POPULATE_FOR_CHANGE && !saved)) return S_OK;
    if (purpose == TRAN_POPULATE_FOR_DELETE && !saved) {
      LONG id = 0;
      ThrowIfFailed(changeevents::StoredValue<Long>(*this, "ID", &id));
      (void)handler->DeleteEstimateTransactions(id);
      (void)handler->DeleteRevenueTransactions(id);
      return S_OK;
    }
    const IgnoreSwitchesReset resetAfterwards(handler);
    switch (purpose) {
      case TRAN_POPULATE_FOR_ADD:
        (void)handler->SetIgnoreOldData(kOn);
        break;
      case TRAN_POPULATE_FOR_DELETE:
        (void)handler->SetIgnoreNewData(kOn);
        break;
      case TRAN_POPULATE_FOR_CHANGE:
        (void)handler->SetIgnoreNewData(kOff);
        (void)handler->SetIgnoreOldData(kOff);
        break;
      default:  // the handler's switches as they are
        break;
    }
    return GatherTransactionData();
  });
}

// Every recorded property is put back through its own setter with the value
// it holds, which records it on both sides; the handler's switches say which
// side it keeps.  A value the handler refused is the result: a reversal that
// was never recorded must not pass for one that was.
HRESULT CChangeEventDetail::GatherTransactionData() {
  const CSuppressTotaller suspended(totaller_);
  const FlagRaised guard(gatheringTransactions_);
  gatherFailure_ = S_OK;
  for (const QString& name : GatheredProperties()) {
    CDomainPropertyBase* property = GetDomainProperty(CComBSTR(name));
    if (!property) continue;
    CComVariant value;
    ThrowIfFailed(property->GetValue(&value));
    (void)property->GetSpec()->InvokeSetter(this, value);
  }
  VARIANT_BOOL unitPriceItem = VARIANT_FALSE;
  ThrowIfFailed(changeevents::StoredValue<Flag>(*this, "UnitPriceContractItem", &unitPriceItem));
  (void)put_UnitPriceContractItem(unitPriceItem);
  return gatherFailure_;
}
