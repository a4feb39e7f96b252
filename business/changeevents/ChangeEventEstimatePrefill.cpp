// What a client asks of a change event before it fills the estimates from
// the prices: whether every detail's prefilled estimate would be complete,
// whether the details hold price or cost data of the event's pricing
// method, and the prefill itself.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qztiming.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

// Answers the client's questions about prefilling and runs the prefill by passing one step per
// detail to WalkDetails, the shared loop over the event's detail set. The two questions clear
// their answers first, then let the details decide; a step returns S_FALSE once further details
// cannot change the outcome. The prefill leaves the work to each detail and recalculates the
// event's totals afterwards.
constexpr char kChangeEventEstimatePrefillSource[] = "changeeventestimateprefill";
constexpr char kNoDetail[] = "Cannot create a detail PO.";

// The tracking-units mask: one bit per cost type whose units job costing
// tracks.
long TrackingUnitsMask() {
  struct Bit {
    long (*tracked)(bool*);
    long bit;
  };
  static constexpr Bit kBits[] = {{&qzJCControls::TrackingLaborUnits, 0x01},
                                  {&qzJCControls::TrackingMaterialUnits, 0x02},
                                  {&qzJCControls::TrackingEquipmentUnits, 0x04},
                                  {&qzJCControls::TrackingSubcontractUnits, 0x08},
                                  {&qzJCControls::TrackingOtherUnits, 0x10},
                                  {&qzJCControls::TrackingOverheadUnits, 0x20}};
  long mask = 0;
  for (const Bit& bit : kBits) {
    bool tracked = false;
    if (SUCCEEDED(bit.tracked(&tracked)) && tracked) mask |= bit.bit;
  }
  return mask;
}

}  // namespace

// Walks the detail set; a member that is not there ends the walk with
// E_FAIL, reported when `reportMissing`.
HRESULT CChangeEvent::WalkDetails(bool reportMissing, const char* method,
                                  const std::function<HRESULT(IChangeEventDetail*)>& step) {
  CComPtr<IPersistentObjectSet> set = MemberAs<IPersistentObjectSet>(Details());
  // Without a detail set the walk fails at once, and no message is reported here even when
  // `reportMissing` is set.
  if (!set) return E_FAIL;
  WalkEnd end = WalkEnd::kDone;
  const HRESULT hr = WalkMembers(
      set,
      [&](IPersistentObject* member) -> HRESULT {
        CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
        // A member that does not offer the detail interface is passed over with S_OK, so it
        // neither stops the walk nor affects an answer.
        return detail ? step(detail) : S_OK;
      },
      &end);
  // `end` tells a missing member apart from a step's own failure, whose code is returned unchanged
  // below.
  if (end == WalkEnd::kBadMember && reportMissing) {
    return ReportError<IChangeEvent>(E_FAIL, QString::fromLatin1(kNoDetail), method);
  }
  return hr;
}

HRESULT CChangeEvent::PrefillEstimate() {
  static constexpr char kMethod[] = "CChangeEvent::PrefillEstimate()";
  const qzTiming timing("CChangeEvent::PrefillEstimate", kChangeEventEstimatePrefillSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    ThrowIfFailed(WalkDetails(true, kMethod, [](IChangeEventDetail* detail) { return detail->PrefillEstimate(); }));
    // Totals come last because they must see every detail's new estimate; a failed walk throws
    // before this line. An event without a totaller still succeeds.
    return totaller_ ? totaller_->CalculateTotals(CETO_OTHER, VARIANT_FALSE) : S_OK;
  });
}

// The answer is true when at least one detail would get an estimate and none of those would be
// incomplete. Details that would get none do not count: one without and one complete give true,
// while one complete and one incomplete give false.
HRESULT CChangeEvent::CanAutoPrefillChangeEvent(VARIANT_BOOL* can) {
  static constexpr char kMethod[] = "CChangeEvent::CanAutoPrefillChangeEvent()";
  const qzTiming timing("CChangeEvent::CanAutoPrefillChangeEvent", kChangeEventEstimatePrefillSource);
  if (!can) return E_INVALIDARG;
  *can = VARIANT_FALSE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    Costrail::CategoryUsage usage = Costrail::CategoriesNotUsed;
    ThrowIfFailed(qzJCControls::GetCategoryUsage(&usage));
    const long mask = TrackingUnitsMask();
    const VARIANT_BOOL usingCategories = usage == Costrail::CategoriesUsed ? VARIANT_TRUE : VARIANT_FALSE;
    bool anyComplete = false;
    bool anyIncomplete = false;
    ThrowIfFailed(WalkDetails(false, kMethod, [&](IChangeEventDetail* detail) -> HRESULT {
      VARIANT_BOOL exist = VARIANT_FALSE;
      ThrowIfFailed(detail->WillPrefilledEstimatesExist(mask, &exist));
      if (exist != VARIANT_TRUE) return S_OK;
      VARIANT_BOOL complete = VARIANT_FALSE;
      ThrowIfFailed(detail->WillPrefilledEstimateBeComplete(usingCategories, &complete));
      if (complete != VARIANT_TRUE) {
        // One incomplete estimate settles the answer as false, so the remaining details need not
        // be asked.
        anyIncomplete = true;
        return S_FALSE;
      }
      anyComplete = true;
      return S_OK;
    }));
    // Needing `anyComplete` keeps the answer false for an event with no details or with nothing to
    // prefill.
    if (anyComplete && !anyIncomplete) *can = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT CChangeEvent::DoesPrefillDataExist(VARIANT_BOOL* price, VARIANT_BOOL* cost) {
  static constexpr char kMethod[] = "CChangeEvent::DoesPrefillDataExist()";
  const qzTiming timing("CChangeEvent::DoesPrefillDataExist", kChangeEventEstimatePrefillSource);
  if (!price || !cost) return E_INVALIDARG;
  *price = VARIANT_FALSE;
  *cost = VARIANT_FALSE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    ThrowIfFailed(get_PricingMethod(&pricing));
    using Question = HRESULT (IChangeEventDetail::*)(VARIANT_BOOL*);
    // Member pointers let one walk serve both pricing methods: the set is chosen once and then
    // called on each detail.
    struct Questions {
      Question price;
      Question unitPrice;
      Question cost;
    };
    Questions asked{};
    if (pricing == CE_PRICINGMETHODTYPE_LUMPSUM) {
      asked = {&IChangeEventDetail::DoesLSPriceDataExist, &IChangeEventDetail::DoesLSUnitPriceDataExist,
               &IChangeEventDetail::DoesLSCostDataExist};
    } else if (pricing == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL) {
      asked = {&IChangeEventDetail::DoesTMPriceDataExist, &IChangeEventDetail::DoesTMUnitPriceDataExist,
               &IChangeEventDetail::DoesTMCostDataExist};
    } else {
      // Any other pricing method has no questions to ask, so both answers stay false and the null
      // pointers in `asked` are never called.
      return S_OK;
    }
    return WalkDetails(true, kMethod, [&](IChangeEventDetail* detail) -> HRESULT {
      // Each question is asked only while its answer is not yet true, so a later detail without
      // data cannot overwrite a true found earlier. Price and unit price share one answer: either
      // kind of data makes `price` true.
      if (*price != VARIANT_TRUE) ThrowIfFailed((detail->*asked.price)(price));
      if (*price != VARIANT_TRUE) ThrowIfFailed((detail->*asked.unitPrice)(price));
      if (*cost != VARIANT_TRUE) ThrowIfFailed((detail->*asked.cost)(cost));
      return *price == VARIANT_TRUE && *cost == VARIANT_TRUE ? S_FALSE : S_OK;
    });
  });
}
