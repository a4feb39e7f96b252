// Whether a change-event detail may send its revenue: a priced transaction
// row needs a contract item or a cost code when its job's billing asks
// for one (the event works out which, from the job's billing).
#include "business/changeevents/ChangeEventDetail.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"

#include <QtGlobal>

namespace {

using changeevents::StoredValue;
namespace policies = changeevents::policies;


// The log line of a detail short of a column it needs to send.
void LogIncomplete(CChangeEventDetail& detail, const char* column) {
  LONG changeEvent = 0;
  (void)StoredValue<policies::Long>(detail, "ChangeEventID", &changeEvent);
  qInfo("Change Request Incomplete: Change Request #%ld is missing an entry in the %s column of the detail grid.",
        static_cast<long>(changeEvent), column);
}

}  // namespace

HRESULT CChangeEventDetail::IsRevenueComplete(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                              IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsRevenueComplete()";
  if (!complete || !failure) {
    return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  }
  *complete = VARIANT_TRUE;
  *failure = nullptr;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    if (!_IsTransactionRow()) return S_OK;
    VARIANT_BOOL lumpSum = VARIANT_FALSE, timeAndMaterial = VARIANT_FALSE;
    ThrowIfFailed(DoesLSPriceDataExist(&lumpSum));
    ThrowIfFailed(DoesTMPriceDataExist(&timeAndMaterial));
    if (lumpSum != VARIANT_TRUE && timeAndMaterial != VARIANT_TRUE) return S_OK;
    CComBSTR item;
    ThrowIfFailed(StoredValue<policies::Text>(*this, "ContractItem", &item));
    if (contractItemRequired != VARIANT_FALSE && item.Length() == 0) {
      *complete = VARIANT_FALSE;
      LogIncomplete(*this, "Contract item");
      return CreateValidationFailure(vfcQZContractItemRequiredToSendRevenueTran, CComBSTR(QStringLiteral("ContractItem")),
                                     CComVariant(item), failure);
    }
    CComBSTR costCode;
    ThrowIfFailed(StoredValue<policies::Text>(*this, "CostCode", &costCode));
    if (costCodeRequired != VARIANT_FALSE && costCode.Length() == 0) {
      *complete = VARIANT_FALSE;
      LogIncomplete(*this, "Cost Code");
      return CreateValidationFailure(vfcQZCostCodeRequiredToSendRevenueTran, CComBSTR(QStringLiteral("CostCode")),
                                     CComVariant(costCode), failure);
    }
    return S_OK;
  });
}
