// Whether a detail's estimate may go to job costing: an amount line needs
// its cost code where one is required and the categories of the cost types
// it costs; and whether it holds an estimate worth sending.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qztiming.h"

namespace {

using namespace changeevents::policies;

constexpr char kChangeEventDetailCompletenessSource[] = "changeeventdetailcompleteness";

}  // namespace

// The line job costing's log keeps of an estimate that cannot be sent.
void CChangeEventDetail::_LogMessageToSytem(const char* column) {
  LONG event = 0;
  (void)changeevents::StoredValue<Long>(*this, "ChangeEventID", &event);
  qInfo("Change Request Incomplete: Change Request #%ld is missing an entry in the %s column of the detail grid.",
        static_cast<long>(event), column);
}

HRESULT CChangeEventDetail::IsEstimateComplete(LONG usage, IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsEstimateComplete()";
  const qzTiming timing("CChangeEventDetail::IsEstimateComplete", kChangeEventDetailCompletenessSource);
  if (!complete) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *complete = VARIANT_TRUE;
  if (failure) *failure = nullptr;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    if (!_IsTransactionRow()) return S_OK;
    VARIANT_BOOL required = VARIANT_FALSE;
    ThrowIfFailed(IsCostCodeRequired(&required));
    if (required == VARIANT_TRUE) {
      CComBSTR costCode;
      ThrowIfFailed(changeevents::StoredValue<Text>(*this, "CostCode", &costCode));
      if (costCode.Length() == 0) {
        *complete = VARIANT_FALSE;
        _LogMessageToSytem("Cost Code");
        return failure ? CreateValidationFailure(vfcQZCostCodeRequiredToSendEstimateTran,
                                                 CComBSTR(QStringLiteral("CostCode")), CComVariant(costCode), failure)
                       : S_OK;
      }
    }
    ThrowIfFailed(AreCategoriesOKForSendingAnEstimate(usage, complete));
    if (*complete == VARIANT_TRUE || !failure) return S_OK;
    return CreateValidationFailure(vfcQZCategoryRequiredToSendEstimateTran, CComBSTR(QStringLiteral("Category")),
                                   CComVariant(CComBSTR(QStringLiteral(""))), failure);
  });
}

// An estimate exists only where the line holds cost data and that estimate
// could be sent.
HRESULT CChangeEventDetail::DoEstimatesExist(LONG usage, VARIANT_BOOL* exists) {
  static constexpr char kMethod[] = "CChangeEventDetail::DoEstimatesExist()";
  const qzTiming timing("CChangeEventDetail::DoEstimatesExist", kChangeEventDetailCompletenessSource);
  if (!exists) return E_INVALIDARG;
  *exists = VARIANT_FALSE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    if (!_IsTransactionRow()) return S_OK;
    EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    ThrowIfFailed(changeevents::StoredValue<Pricing>(*this, "PricingMethod", &pricing));
    VARIANT_BOOL lumpSum = VARIANT_FALSE;
    VARIANT_BOOL timeAndMaterial = VARIANT_FALSE;
    ThrowIfFailed(DoesLSCostDataExist(&lumpSum));
    ThrowIfFailed(DoesTMCostDataExist(&timeAndMaterial));
    if (lumpSum != VARIANT_TRUE && timeAndMaterial != VARIANT_TRUE) return S_OK;
    (void)IsEstimateComplete(usage, nullptr, exists);
    return S_OK;
  });
}
