// What a change event sets up right after it was made new or loaded: the
// read-only states of its rules, the values a new event starts with, the
// values its child sets take from it, and the read-only object that only
// EnableObjectForWrites makes writable.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/shared/OleDates.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "core/suite/qztiming.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

using changeevents::MemberAs;

constexpr char kChangeEventPopulationSource[] = "changeeventpopulation";
constexpr double kDateTolerance = 0.00001;

using changeevents::Name;

using oledate::Now;

CComVariant SentFlag(bool value) {
  CComVariant flag;
  flag.vt = VT_I2;
  flag.iVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return flag;
}

}  // namespace

HRESULT CChangeEvent::AfterObjectPopulated() {
  static constexpr char kMethod[] = "CChangeEvent::AfterObjectPopulated()";
  const qzTiming timing("CChangeEvent::AfterObjectPopulated", kChangeEventPopulationSource);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (!qzVYOrmoSuiteManager::GetFactory() && GetFactoryManager()) {
      CComPtr<IFactoryManager> manager(GetFactoryManager());
      qzVYOrmoSuiteManager::SetFactoryManager(manager);
      installedSuiteFactory_ = true;
    }
    VARIANT_BOOL persisted = VARIANT_FALSE;
    ThrowIfFailed(IsPersisted(&persisted));
    if (IsLimited()) return S_OK;
    ThrowIfFailed(persisted == VARIANT_TRUE ? PopulateSavedEvent() : PopulateNewEvent());
    return PopulateEither(persisted == VARIANT_TRUE);
  });
}

namespace {

// Lifts an object's read-only flag for the length of a scope.  A read-only
// set makes its members read-only before it loads them, and the number of
// the linked change order, which the event fills in itself while it is
// populated, must not be refused for it.
template <class Object>
class ReadOnlyLifted {
 public:
  explicit ReadOnlyLifted(Object& object) : object_(object), readOnly_(object.GetReadOnly()) {
    object_.SetReadOnly(false);
  }
  ~ReadOnlyLifted() { object_.SetReadOnly(readOnly_); }
  ReadOnlyLifted(const ReadOnlyLifted&) = delete;
  ReadOnlyLifted& operator=(const ReadOnlyLifted&) = delete;

 private:
  Object& object_;
  const bool readOnly_;
};

}  // namespace

HRESULT CChangeEvent::PopulateSavedEvent() {
  LONG changeOrder = 0;
  ThrowIfFailed(get_ChangeOrderID(&changeOrder));
  if (changeOrder > 0) {
    ThrowIfFailed(UpdateReadOnlyStatus(Name("Contract"), true));
    const ReadOnlyLifted<CChangeEvent> lifted(*this);
    ThrowIfFailed(UpdateChangeOrderNumber());
  }
  EnumCEStatusType status = CES_UNKNOWN;
  ThrowIfFailed(get_Status(&status));
  if (status == CES_APPROVED_POSTED) {
    VARIANT_BOOL allowed = VARIANT_FALSE;
    ThrowIfFailed(AccessAllowedToEditApprovedPosted(&allowed));
    if (allowed != VARIANT_TRUE) {
      ThrowIfFailed(UpdateReadOnlyStatus(Name("ContractItem"), true));
      ThrowIfFailed(UpdateReadOnlyStatus(Name("Extra"), true));
    }
  }
  ThrowIfFailed(UpdateReadOnlyStatus(Name("QZJobID"), true));
  ThrowIfFailed(UpdateReadOnlyStatus(Name("PricingMethod"), true));
  ThrowIfFailed(_PopulatePrefillMap());

  CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(Details());
  CComPtr<IAddonMemoryContainer> addons = MemberAs<IAddonMemoryContainer>(Addons());
  DATE estimateSent = 0.0;
  ThrowIfFailed(get_ActualEstimateSentDate(&estimateSent));
  const CComVariant estimatesSent = SentFlag(estimateSent != 0.0);
  (void)details->PrefillProperty(Name("HaveEstimatesBeenSent"), estimatesSent, VARIANT_FALSE);
  (void)addons->PrefillProperty(Name("HaveEstimatesBeenSent"), estimatesSent, VARIANT_FALSE);
  DATE revenueSent = 0.0;
  (void)get_ActualRevenueSentDate(&revenueSent);
  const CComVariant revenueWasSent = SentFlag(!(revenueSent > -kDateTolerance && revenueSent < kDateTolerance));
  (void)details->PrefillProperty(Name("HasRevenueBeenSent"), revenueWasSent, VARIANT_FALSE);
  (void)addons->PrefillProperty(Name("HasRevenueBeenSent"), revenueWasSent, VARIANT_FALSE);
  return S_OK;
}

HRESULT CChangeEvent::PopulateNewEvent() {
  ThrowIfFailed(SetNextID());
  (void)PrefillPricingMethod();
  const DATE now = Now();
  (void)put_Date(now);
  (void)put_StartedOnDate(now);
  (void)put_Status(CES_NOT_ISSUED);
  const CComBSTR estimateStatus = Name("ActualEstimateStatus");
  const CComVariant notIssued(static_cast<LONG>(CEES_NOT_ISSUED));
  (void)BeforePropertyPut(estimateStatus, notIssued);
  GetDomainProperty(estimateStatus)->PutValue(notIssued, true);
  VARIANT_BOOL persisted = VARIANT_FALSE;
  ThrowIfFailed(_PopulateQZJobIDField(&persisted));
  ThrowIfFailed(UpdateReadOnlyStatus(Name("QZJobID"), false));
  ThrowIfFailed(PrefillFromField());
  ThrowIfFailed(PrefillCustomLists());
  return S_OK;
}

HRESULT CChangeEvent::PopulateEither(bool persisted) {
  ThrowIfFailed(SetCEStatusReadOnlyState());
  CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(Details());
  CComPtr<IAddonMemoryContainer> addons = MemberAs<IAddonMemoryContainer>(Addons());
  EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
  ThrowIfFailed(get_PricingMethod(&pricing));
  ThrowIfFailed(details->PrefillProperty(Name("PricingMethod"), CComVariant(static_cast<LONG>(pricing)), VARIANT_FALSE));
  EnumCEStatusType status = CES_UNKNOWN;
  ThrowIfFailed(get_Status(&status));
  const CComVariant ceStatus(static_cast<LONG>(status));
  (void)details->PrefillProperty(Name("CEStatus"), ceStatus, VARIANT_FALSE);
  (void)addons->PrefillProperty(Name("CEStatus"), ceStatus, VARIANT_FALSE);
  if (persisted) {
    for (auto& [name, property] : DomainProperties()) property->SetDirty(false);
    (void)details->SetDetailsDirty(VARIANT_FALSE);
    (void)addons->SetAddonsDirty(VARIANT_FALSE);
    // Totalling the loaded children puts the amounts they derive (a line
    // saved without its event's totals holds none on file) through their
    // recording setters; those are what the children hold, not edits, so
    // the next send must take them as its baseline rather than post them
    // again.
    ClearCollectedTransactions();
  }
  SetReadOnly(true);
  for (const char* name : {"ChangeOrderNumber", "Sequence", "TotalPrice", "TotalEstimate"}) {
    ThrowIfFailed(UpdateReadOnlyStatus(Name(name), true));
  }
  ThrowIfFailed(get_ChangeOrderID(&initialChangeOrderId_));
  return S_OK;
}

HRESULT CChangeEvent::_PopulateQZJobIDField(VARIANT_BOOL* persisted) {
  static constexpr char kMethod[] = "CChangeEvent::PopulateQZJobIDField()";
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (persisted && *persisted == VARIANT_TRUE) return UpdateReadOnlyStatus(Name("QZJobID"), true);
    const long job = qzPreferredJob::Instance()->JobIndex();
    if (job > 0) {
      VARIANT_BOOL valid = VARIANT_FALSE;
      ThrowIfFailed(IsJobValidToPrefill(job, &valid));
      if (valid == VARIANT_TRUE) ThrowIfFailed(UpdateValue(Name("QZJobID"), CComVariant(static_cast<LONG>(job))));
    }
    return UpdateReadOnlyStatus(Name("QZJobID"), false);
  });
}
