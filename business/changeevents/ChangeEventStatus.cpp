// The status of a change event and its link to a change order: which price
// columns still count at each status, which properties stay editable, the
// lock of the child sets at approved-and-posted, and the status that a
// change order hands down while the event is linked to it.
#include "business/changeevents/ChangeEvent.h"

#include "business/changeevents/PlainAccessors.h"
#include "core/suite/qztiming.h"

#include <array>

namespace {

// The price columns that lose their meaning when the status falls back
// below their level, lowest level first; NotIssuedPrice always counts.
constexpr std::array<const char*, 4> kLevelPrices = {"Pending_1_Price", "Pending_2_Price", "Pending_3_Price",
                                                     "ApprovedPrice"};

enum class ContractLock { Unchanged, Release, ApplyIgnoringFailure, Apply };
enum class ExtraRule { Unchanged, Editable, ReadOnly };
enum class SetLock { Unchanged, UnlockWhenLeavingPosted, LockWhenEnteringPosted };

// What setting a status does, in the order of its columns.
struct StatusRow {
  SetLock sets;
  ContractLock contract;
  ExtraRule extra;
  std::size_t firstPriceCleared;  // kLevelPrices.size() for none
};

constexpr std::size_t kNoPrice = kLevelPrices.size();

StatusRow RowFor(EnumCEStatusType status, bool mayEditPosted) {
  switch (status) {
    case CES_NOT_ISSUED: return {SetLock::UnlockWhenLeavingPosted, ContractLock::Release, ExtraRule::Editable, 0};
    case CES_PENDING_1: return {SetLock::UnlockWhenLeavingPosted, ContractLock::Release, ExtraRule::Editable, 1};
    case CES_PENDING_2: return {SetLock::UnlockWhenLeavingPosted, ContractLock::Release, ExtraRule::Editable, 2};
    case CES_PENDING_3: return {SetLock::UnlockWhenLeavingPosted, ContractLock::Release, ExtraRule::Editable, 3};
    case CES_APPROVED_NOT_RELEASED:
      return {SetLock::UnlockWhenLeavingPosted, ContractLock::ApplyIgnoringFailure, ExtraRule::Unchanged, kNoPrice};
    case CES_APPROVED_RELEASED:
      return {SetLock::UnlockWhenLeavingPosted, ContractLock::Apply, ExtraRule::Editable, kNoPrice};
    case CES_APPROVED_POSTED:
      if (mayEditPosted) return {SetLock::Unchanged, ContractLock::Unchanged, ExtraRule::Unchanged, kNoPrice};
      return {SetLock::LockWhenEnteringPosted, ContractLock::Apply, ExtraRule::ReadOnly, kNoPrice};
    case CES_VOIDED: return {SetLock::UnlockWhenLeavingPosted, ContractLock::Release, ExtraRule::Editable, kNoPrice};
    default: return {SetLock::Unchanged, ContractLock::Unchanged, ExtraRule::Unchanged, kNoPrice};
  }
}

using changeevents::Name;

}  // namespace

void CChangeEvent::StoreDirect(const char* name, const CComVariant& value) {
  GetDomainProperty(Name(name))->PutValue(value, true);
}

// A refused status is refused: the setter reports the check's refusal and
// changes nothing, so a read-only or linked event keeps its status, prices
// and locks.  The change order hands its status down by an override.
HRESULT CChangeEvent::put_Status(EnumCEStatusType status) {
  qzTiming timing("CChangeEvent::put_Status", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_Status()", [&] {
    EnumCEStatusType old = CES_UNKNOWN;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "Status", &old));
    const CComVariant value(static_cast<LONG>(status));
    ThrowIfFailed(BeforePropertyPut(Name("Status"), value));
    StoreDirect("Status", value);
    revenueStatus_ = status;
    // The transactions gather their data for a change once they are built;
    // until then there is nothing to gather.
    (void)PopulateTransactions(TRAN_POPULATE_FOR_CHANGE);
    if (old == CES_APPROVED_POSTED && status != CES_APPROVED_POSTED) (void)put_ApprovedPrice(0.0);
    ThrowIfFailed(ApplyStatusRow(old, status));
    PrefillChildSets("CEStatus", value);
    return S_OK;
  });
}

HRESULT CChangeEvent::ApplyStatusRow(EnumCEStatusType old, EnumCEStatusType status) {
  VARIANT_BOOL mayEditPosted = VARIANT_FALSE;
  if (status == CES_APPROVED_POSTED) ThrowIfFailed(AccessAllowedToEditApprovedPosted(&mayEditPosted));
  const StatusRow row = RowFor(status, mayEditPosted == VARIANT_TRUE);
  if (row.sets == SetLock::UnlockWhenLeavingPosted && old == CES_APPROVED_POSTED) SetChildSetsReadOnly(false);
  if (row.sets == SetLock::LockWhenEnteringPosted && old != CES_APPROVED_POSTED) SetChildSetsReadOnly(true);
  switch (row.contract) {
    case ContractLock::Release: (void)SetContractReadOnly(false); break;
    case ContractLock::ApplyIgnoringFailure: (void)SetContractReadOnly(true); break;
    case ContractLock::Apply: ThrowIfFailed(SetContractReadOnly(true)); break;
    case ContractLock::Unchanged: break;
  }
  if (row.extra != ExtraRule::Unchanged) GetDomainProperty(Name("Extra"))->SetReadOnly(row.extra == ExtraRule::ReadOnly);
  for (std::size_t price = row.firstPriceCleared; price < kLevelPrices.size(); ++price) {
    StoreDirect(kLevelPrices[price], CComVariant(0.0));
  }
  return S_OK;
}

// A notified set of Status that passes whatever the read-only flag of
// Status: the change order's status is not the user's to refuse.
HRESULT CChangeEvent::OverrideStatus(EnumCEStatusType status) {
  CDomainPropertyBase* property = GetDomainProperty(Name("Status"));
  const bool wasReadOnly = property->IsReadOnly();
  property->SetReadOnly(false);
  const HRESULT hr = UpdateValue(Name("Status"), CComVariant(static_cast<LONG>(status)));
  (void)UpdateReadOnlyStatus(Name("Status"), wasReadOnly);
  return hr;
}

HRESULT CChangeEvent::SetCEStatusReadOnlyState() {
  qzTiming timing("CChangeEvent::SetCEStatusReadOnlyState", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SetCEStatusReadOnlyState()", [&] {
    LONG changeOrder = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "ChangeOrderID", &changeOrder));
    if (restrictedMode_ == RM_CHANGE_ORDER_RESTRICTED || changeOrder != 0) return UpdateReadOnlyStatus(Name("Status"), true);
    EnumCEStatusType status = CES_UNKNOWN;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "Status", &status));
    switch (status) {
      case CES_NOT_ISSUED: case CES_PENDING_1: case CES_PENDING_2: case CES_PENDING_3: case CES_DENIED: case CES_VOIDED:
        return UpdateReadOnlyStatus(Name("Status"), false);
      case CES_APPROVED_NOT_RELEASED: case CES_APPROVED_RELEASED: case CES_APPROVED_POSTED:
        return UpdateReadOnlyStatus(Name("Status"), true);
      default: return S_OK;
    }
  });
}

// ---------------------------------------------------------------------------
// The change-order link.

HRESULT CChangeEvent::put_ChangeOrderID(LONG changeOrder) {
  qzTiming timing("CChangeEvent::put_ChangeOrderID", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_ChangeOrderID()", [&] {
    LONG linked = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "ChangeOrderID", &linked));
    const CComVariant value(static_cast<LONG>(changeOrder));
    ThrowIfFailed(BeforePropertyPut(Name("ChangeOrderID"), value));
    StoreDirect("ChangeOrderID", value);
    // The status before the first link is what unlinking restores: moving a
    // linked event to another change order keeps it, and a free event has
    // nothing to restore.
    if (changeOrder != 0 && linked == 0) {
      EnumCEStatusType status = CES_UNKNOWN;
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "Status", &status));
      (void)BeforePropertyPut(Name("PrelinkRevenueStatus"), CComVariant(static_cast<LONG>(status)));
      StoreDirect("PrelinkRevenueStatus", CComVariant(static_cast<LONG>(status)));
      DATE sent = 0;
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Date>(*this, "ActualEstimateSentDate", &sent));
      (void)put_PrelinkEstimateSentDate(sent);
    } else if (changeOrder == 0 && linked != 0) {
      EnumCEStatusType prelink = CES_UNKNOWN;
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "PrelinkRevenueStatus", &prelink));
      (void)OverrideStatus(prelink);
      (void)BeforePropertyPut(Name("ApprovedPrice"), CComVariant(0.0));
      StoreDirect("ApprovedPrice", CComVariant(0.0));
      DATE prelinkSent = 0;
      if (SUCCEEDED(BeforePropertyGet(Name("PrelinkEstimateSentDate")))) {
        ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Date>(*this, "PrelinkEstimateSentDate", &prelinkSent));
      }
      DATE sent = 0, date = 0;
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Date>(*this, "ActualEstimateSentDate", &sent));
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Date>(*this, "Date", &date));
      DATE restored = prelinkSent;
      if (prelinkSent == 0 && sent != 0) restored = date != 0 ? date : sent;
      auto* sentDate = dynamic_cast<CDomainProperty<changeevents::policies::Date>*>(
          GetDomainProperty(Name("ActualEstimateSentDate")));
      ThrowIfFailed(sentDate ? sentDate->PutTypedValue(restored, true) : E_UNEXPECTED);
    }
    ThrowIfFailed(TellDetailsChangeOrderLink(changeOrder));
    (void)SetCEStatusReadOnlyState();
    return S_OK;
  });
}

HRESULT CChangeEvent::AddToChangeOrder(LONG changeOrder, EnumCEStatusType status) {
  static constexpr char kMethod[] = "CChangeEvent::AddToChangeOrder() - Unknown status or bad COID";
  qzTiming timing("CChangeEvent::AddToChangeOrder", __FILE__);
  if (changeOrder == 0 || status == CES_UNKNOWN) {
    return ReportMiddleLayerError<IChangeEvent>(E_FAIL, vyMiddleLayerMessage::kEmptyPropertyValue, kMethod);
  }
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::AddToChangeOrder()", [&] {
    (void)put_ChangeOrderID(changeOrder);
    (void)OverrideStatus(status);
    return S_OK;
  });
}

HRESULT CChangeEvent::RemoveFromChangeOrder() {
  qzTiming timing("CChangeEvent::RemoveFromChangeOrder", __FILE__);
  (void)put_ChangeOrderID(0);
  return S_OK;
}

HRESULT CChangeEvent::DownfillStatusFromChangeOrder(EnumCEStatusType status, LONG changeOrder) {
  qzTiming timing("CChangeEvent::DownfillStatusFromChangeOrder", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::DownfillStatusFromChangeOrder()", [&] {
    LONG linked = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "ChangeOrderID", &linked));
    if (linked == changeOrder) (void)OverrideStatus(status);
    return S_OK;
  });
}

// The number is shown, never typed: it stays read-only outside this setter.
HRESULT CChangeEvent::put_ChangeOrderNumber(BSTR number) {
  qzTiming timing("CChangeEvent::put_ChangeOrderNumber", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_ChangeOrderNumber()", [&] {
    const CComBSTR name = Name("ChangeOrderNumber");
    if (GetDomainProperty(name)->IsReadOnly()) ThrowIfFailed(UpdateReadOnlyStatus(name, false));
    const CComVariant value(QStringFromBSTR(number));
    ThrowIfFailed(BeforePropertyPut(name, value));
    StoreDirect("ChangeOrderNumber", value);
    return UpdateReadOnlyStatus(name, true);
  });
}

HRESULT CChangeEvent::AreChildrenLocked(VARIANT_BOOL* locked) {
  if (!locked) return E_INVALIDARG;
  *locked = detailsLockedElsewhere_ || addonsLockedElsewhere_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
