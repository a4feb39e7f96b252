// The commitment change order's status rules: which of ReviseCommitment and
// ReleaseToAccounting the user may edit under a status, the transaction
// status a status is sent under, the amount columns a save writes from the
// total, and the stamp of the first save that revises the commitment.
#include "business/commitments/CommitmentCO.h"

#include "business/AlterwiseConstants.h"
#include "business/commitments/CommitmentCOPolicies.h"
#include "suite/vyAuthInterfaces.h"

namespace {

using namespace commitmentco;
using changeevents::PlainPut;
using changeevents::StoredValue;

constexpr long kCannotEditReviseCommitment = 113;  // the module's message

// The zero date, and half a second in days: two dates this close are one.
constexpr DATE kZeroDate = 0.0;
// This is 0.5 / 86400, as a DATE counts in days.
constexpr DATE kHalfSecond = 5.787037037037037e-6;


}  // namespace

// Asks for one right under a key made of the product code, a colon and the task number, so the
// approval task's key ends in ":3856". The answer starts as false, so without a security manager
// the right reads as refused.
HRESULT CCommitmentCO::HasTask(long task, VARIANT_BOOL* granted) {
  *granted = VARIANT_FALSE;
  ISecurity* security = GetSecurityManager();
  if (!security) return E_FAIL;
  const QString key = QStringLiteral("%1:%2").arg(QString::fromLatin1(kProductCode)).arg(task);
  const HRESULT hr =
      security->HasAccess(CComBSTR(key), CComBSTR(QString::fromLatin1(vyAuthInterfaces::kTaskRight)), granted);
  // Every success code becomes S_OK, so the answer has to be taken from granted and not from the
  // HRESULT.
  return FAILED(hr) ? hr : S_OK;
}

// The rights are asked before the status is stored, so that a refused or
// failed test leaves the old status in place.
HRESULT CCommitmentCO::put_Status(QZCommitmentCOStatusEnum status) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::put_Status()", [&] {
    if (!GetSecurityManager()) return E_FAIL;
    VARIANT_BOOL approve = VARIANT_FALSE, release = VARIANT_FALSE;
    ThrowIfFailed(HasTask(kApproveCommitmentChangeTask, &approve));
    // Approving without the right does not stop the status from being stored. The order is then
    // handled like any other status below: qzccosUNKNOWN is passed on, and ReviseCommitment is
    // turned off and locked.
    const bool approving = status == qzccosAPPROVED && approve == VARIANT_TRUE;
    // Asked only when approving with the right. Otherwise release stays false, and PutStatusRights
    // does not read it on that path.
    if (approving) ThrowIfFailed(HasTask(kEditReleaseToAccountingTask, &release));
    ThrowIfFailed(PlainPut<CustomStatus>(*this, "Status", status));
    return PutStatusRights(approving ? status : qzccosUNKNOWN, release);
  });
}

// Approving with the right unlocks ReviseCommitment when the user may also
// release to accounting, or when the order is released already; any other
// status turns revising off and locks it (a locked value is kept).
HRESULT CCommitmentCO::PutStatusRights(QZCommitmentCOStatusEnum approving, VARIANT_BOOL release) {
  if (approving == qzccosAPPROVED) {
    if (release != VARIANT_FALSE) return SetPropertyLocked("ReviseCommitment", false);
    VARIANT_BOOL released = VARIANT_FALSE;
    ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
    return SetPropertyLocked("ReviseCommitment", released != VARIANT_TRUE);
  }
  if (GetDomainProperty(CComBSTR(u"ReviseCommitment"))->IsReadOnly()) return S_OK;
  // The value is cleared before the lock goes on. The early return above keeps an already locked
  // value from reaching this step.
  ThrowIfFailed(UpdateNamed("ReviseCommitment", commitmentco::FlagValue(VARIANT_FALSE)));
  return SetPropertyLocked("ReviseCommitment", true);
}

// Revising the commitment requires release to accounting. Turning it on releases the order as
// well, or is refused if the user may not do that. Turning it off does not withdraw the release;
// it only unlocks that flag for a user who has the right.
HRESULT CCommitmentCO::put_ReviseCommitment(VARIANT_BOOL revise) {
  static constexpr char kMethod[] = "CCommitmentCO::put_ReviseCommitment()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    if (!GetSecurityManager()) return E_FAIL;
    // Runs before ReleaseToAccounting is touched, so a put refused here leaves that property as it
    // was.
    ThrowIfFailed(BeforePropertyPut(CComBSTR(u"ReviseCommitment"), commitmentco::FlagValue(revise)));
    VARIANT_BOOL released = VARIANT_FALSE, mayRelease = VARIANT_FALSE;
    ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
    ThrowIfFailed(HasTask(kEditReleaseToAccountingTask, &mayRelease));
    if (revise == VARIANT_TRUE) {
      // An order that is already released needs no right at this point; its flag is just locked
      // below.
      if (released == VARIANT_FALSE) {
        if (mayRelease == VARIANT_FALSE)
          return ReportModuleError<ICommitmentCO>(E_FAIL, kCannotEditReviseCommitment, kMethod);
        ThrowIfFailed(UpdateNamed("ReleaseToAccounting", commitmentco::FlagValue(VARIANT_TRUE)));
      }
      // Keeps the release from being withdrawn while the order is revising the commitment.
      ThrowIfFailed(SetPropertyLocked("ReleaseToAccounting", true));
    } else if (revise == VARIANT_FALSE && mayRelease != VARIANT_FALSE) {
      ThrowIfFailed(SetPropertyLocked("ReleaseToAccounting", false));
    }
    // ReviseCommitment is written last, so a refusal or failure above leaves its old value in
    // place.
    auto* property = dynamic_cast<CDomainProperty<CustomFlag>*>(
        GetDomainProperty(CComBSTR(u"ReviseCommitment")));
    return property ? property->PutTypedValue(revise, true) : E_UNEXPECTED;
  });
}

// Total is locked outside its own setter.  A read-only order refuses a new
// total, as it refuses every other value.
HRESULT CCommitmentCO::put_Total(double total) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::put_Total()", [&] {
    if (GetReadOnly())
      return ReportMiddleLayerError<ICommitmentCO>(E_FAIL, vyMiddleLayerMessage::kObjectReadOnly,
                                                   "CCommitmentCO::put_Total()");
    ThrowIfFailed(SetPropertyLocked("Total", false));
    // The result is kept instead of thrown, so that Total is locked again before a failed put is
    // reported.
    const HRESULT hr = PlainPut<Amount>(*this, "Total", total);
    ThrowIfFailed(SetPropertyLocked("Total", true));
    return hr;
  });
}

// Adds up Amount over the held set; without one the sum is 0.0 and the call succeeds. A detail
// whose amount cannot be read or converted fails the whole sum, so no total is built from part of
// the details.
HRESULT CCommitmentCO::SumOfDetailAmounts(double* sum) {
  *sum = 0.0;
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectSet> members(details_.p);
  if (!members) return S_OK;
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  ThrowIfFailed(members->Begin(&status, &iterator));
  for (VARIANT_BOOL valid = VARIANT_FALSE; iterator && SUCCEEDED(iterator->IsValid(&valid)) && valid == VARIANT_TRUE;) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> member;
    ThrowIfFailed(iterator->get_Object(&member));
    CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(member.p);
    if (!named) return E_FAIL;
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    CComVariant amount;
    ThrowIfFailed(named->GetProperty(CComBSTR(u"Amount"), &readOnly, &amount));
    ThrowIfFailed(VariantChangeType(&amount, &amount, 0, VT_R8));
    *sum += amount.dblVal;
    VARIANT_BOOL moved = VARIANT_FALSE;
    ThrowIfFailed(iterator->Next(&moved));
  }
  return S_OK;
}

// The total of a read-only order stays as it was loaded.
HRESULT CCommitmentCO::UpdateTotal(double newRowAmount) {
  static constexpr char kMethod[] = "CCommitmentCO::UpdateTotal()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    if (GetReadOnly()) return S_OK;
    double sum = 0.0;
    HRESULT hr = SumOfDetailAmounts(&sum);
    // The argument is added on top of the amounts in the set. Details of 100.0 and 250.0 with an
    // argument of 50.0 give 400.0; with 0.0, as GetCCODSet passes, they give 350.0.
    if (SUCCEEDED(hr)) hr = UpdateNamed("Total", CComVariant(sum + newRowAmount));
    return FAILED(hr) ? ReportModuleError<ICommitmentCO>(hr, kFailedToSetDefault, kMethod) : hr;
  });
}

// ---------------------------------------------------------------------------
// The transaction status of the current state.

HRESULT CCommitmentCO::_ConvertCurrentStatusToTransactionStatus(EnumCCOTransactionStatusType* converted) {
  static constexpr char kMethod[] = "CCommitmentCO::_ConvertCurrentStatusToTransactionStatus()";
  if (!converted) return ReportError<ICommitmentCO>(E_INVALIDARG, QStringLiteral("Invalid argument."), kMethod);
  QZCommitmentCOStatusEnum status = qzccosUNKNOWN;
  ThrowIfFailed(StoredValue<CustomStatus>(*this, "Status", &status));
  // Below approval, Status alone decides, and denied and voided orders count as not issued. Only
  // an approved order leaves the switch to have its revise flag and earlier status examined.
  switch (status) {
    case qzccosUNKNOWN:
    case qzccosNOT_ISSUED:
    case qzccosDENIED:
    case qzccosVOIDED:
      *converted = CCO_TRAN_STATUS_NOT_ISSUED;
      return S_OK;
    case qzccosPENDING:
      *converted = CCO_TRAN_STATUS_PENDING;
      return S_OK;
    case qzccosAPPROVED:
      break;
    default:
      *converted = CCO_TRAN_STATUS_UNKNON;
      return S_OK;
  }
  VARIANT_BOOL revise = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<CustomFlag>(*this, "ReviseCommitment", &revise));
  if (revise != VARIANT_FALSE) {
    *converted = CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT;
    return S_OK;
  }
  // Approval without revising does not move the order to a new transaction status: PENDING stays
  // PENDING, and NOT_ISSUED or UNKNON gives NOT_ISSUED. If the actual status is already the revise
  // one, the result goes back to PreApprovedStatus, which BeforeSave stored before the approval
  // was recorded.
  EnumCCOTransactionStatusType actual = CCO_TRAN_STATUS_UNKNON;
  ThrowIfFailed(StoredValue<TransactionStatus>(*this, "ActualStatus", &actual));
  if (actual == CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT) {
    return StoredValue<TransactionStatus>(*this, "PreApprovedStatus",
                                                                                   converted);
  }
  *converted = actual == CCO_TRAN_STATUS_PENDING ? CCO_TRAN_STATUS_PENDING : CCO_TRAN_STATUS_NOT_ISSUED;
  return S_OK;
}

// ---------------------------------------------------------------------------
// The amount columns, written from the total at the end of a save.

HRESULT CCommitmentCO::_UpdateStatusAmountFields() {
  double total = 0.0;
  QZCommitmentCOStatusEnum status = qzccosUNKNOWN;
  VARIANT_BOOL revise = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<Amount>(*this, "Total", &total));
  ThrowIfFailed(StoredValue<CustomStatus>(*this, "Status", &status));
  ThrowIfFailed(StoredValue<CustomFlag>(*this, "ReviseCommitment", &revise));
  switch (status) {
    case qzccosNOT_ISSUED:
      ThrowIfFailed(put_NotIssuedAmount(total));
      ThrowIfFailed(put_PendingAmount(0.0));
      return put_ApprovedAmount(0.0);
    case qzccosPENDING:
      ThrowIfFailed(put_PendingAmount(total));
      return put_ApprovedAmount(0.0);
    case qzccosAPPROVED:
      // The total counts as approved only while it revises the commitment. Otherwise it is kept in
      // the column of an earlier status, and a failure HRESULT from that step does not fail the
      // save.
      if (revise == VARIANT_TRUE) return put_ApprovedAmount(total);
      (void)_UpdatePreviousStatusAmount();
      return S_OK;
    // A denied or voided order counts in none of the three columns, whatever its total.
    case qzccosDENIED:
    case qzccosVOIDED:
      ThrowIfFailed(put_NotIssuedAmount(0.0));
      ThrowIfFailed(put_PendingAmount(0.0));
      return put_ApprovedAmount(0.0);
    // An unknown status leaves all the columns as they are.
    default:
      return S_OK;
  }
}

// Approved without revising the commitment: the total stays in the column
// of the status the order was loaded with.
HRESULT CCommitmentCO::_UpdatePreviousStatusAmount() {
  auto* status = dynamic_cast<QZDomainProperty<CustomStatus>*>(
      GetDomainProperty(CComBSTR(u"Status")));
  QZCommitmentCOStatusEnum loaded = qzccosUNKNOWN;
  if (!status) return E_UNEXPECTED;
  // The baseline is needed because the current status is already APPROVED when this method is
  // called.
  ThrowIfFailed(status->GetBaselineValue(&loaded));
  double total = 0.0, pending = 0.0, notIssued = 0.0;
  ThrowIfFailed(StoredValue<Amount>(*this, "Total", &total));
  ThrowIfFailed(StoredValue<Amount>(*this, "PendingAmount", &pending));
  ThrowIfFailed(StoredValue<Amount>(*this, "NotIssuedAmount", &notIssued));
  // Writes the column's property directly. A name that yields no property of the Amount kind is
  // passed over.
  const auto write = [&](const char* name, double value) {
    auto* property = dynamic_cast<CDomainProperty<Amount>*>(GetDomainProperty(CComBSTR(QString::fromLatin1(name))));
    if (property) ThrowIfFailed(property->PutTypedValue(value, true));
  };
  switch (loaded) {
    case qzccosNOT_ISSUED:
      write("NotIssuedAmount", total);
      break;
    case qzccosPENDING:
      write("PendingAmount", total);
      break;
    // An order loaded as approved no longer shows its earlier status, so the column that already
    // holds an amount tells it, with PendingAmount tried first. Pending 300.0 and a new total of
    // 350.0 give PendingAmount 350.0 and ApprovedAmount 0.0. If both columns are zero, the total
    // goes into neither.
    case qzccosAPPROVED:
      if (!IsZero(pending)) {
        write("PendingAmount", total);
      } else if (!IsZero(notIssued)) {
        write("NotIssuedAmount", total);
      }
      write("ApprovedAmount", 0.0);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CCommitmentCO::_UpdateReviseCommitmentDateTime() {
  DATE stamped = 0.0;
  VARIANT_BOOL revise = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<Date>(*this, "ReviseCommitmentDate", &stamped));
  ThrowIfFailed(StoredValue<CustomFlag>(*this, "ReviseCommitment", &revise));
  const bool unstamped = stamped > kZeroDate - kHalfSecond && stamped < kZeroDate + kHalfSecond;
  DATE stamp = 0.0;
  // The stamp is set when revising is on and none exists, and cleared when revising is off. The
  // remaining combinations return early, so later saves that still revise keep the first stamp.
  if (unstamped && revise == VARIANT_TRUE) {
    stamp = Now();
  } else if (!unstamped && revise == VARIANT_FALSE) {
    stamp = kZeroDate;
  } else {
    return S_OK;
  }
  // One value goes into both properties, so the date and the time describe the same moment.
  ThrowIfFailed(UpdateNamed("ReviseCommitmentDate", CComVariant::FromDate(stamp)));
  return UpdateNamed("ReviseCommitmentTime", CComVariant::FromDate(stamp));
}

// ---------------------------------------------------------------------------
// What the detail set sends under: the status pair, the date and the vendors.

HRESULT CCommitmentCO::_InitializeTransactionData() {
  // Needs the held set, so GetCCODSet must have loaded it with writes enabled before a save
  // reaches this point.
  if (!details_) return E_FAIL;
  EnumCCOTransactionStatusType actual = CCO_TRAN_STATUS_UNKNON, converted = CCO_TRAN_STATUS_UNKNON;
  ThrowIfFailed(StoredValue<TransactionStatus>(*this, "ActualStatus", &actual));
  if (actual == CCO_TRAN_STATUS_UNKNON) actual = CCO_TRAN_STATUS_NOT_ISSUED;
  ThrowIfFailed(_ConvertCurrentStatusToTransactionStatus(&converted));
  // The set gets the status last recorded as sent and the one to send under now. An unset
  // ActualStatus with Status PENDING gives the pair NOT_ISSUED and PENDING.
  ThrowIfFailed(details_->SetTransactionStatus(actual, converted));
  // The proposed date comes first, then the order's Date, then the current time; at each step 0.0
  // means that no date is set.
  DATE date = proposedTransactionDate_;
  if (date == 0.0) ThrowIfFailed(StoredValue<Date>(*this, "Date", &date));
  if (date == 0.0) date = Now();
  ThrowIfFailed(details_->SetTransactionDate(date));
  auto* vendor = dynamic_cast<QZDomainProperty<CustomText>*>(
      GetDomainProperty(CComBSTR(u"APVendorID")));
  CComBSTR loadedVendor, currentVendor;
  // Without a vendor property of this type both strings stay unset, and the set is still told so.
  if (vendor) {
    // The loaded and the current vendor are both passed on, so that a change of vendor since the
    // load can be seen.
    ThrowIfFailed(vendor->GetBaselineValue(&loadedVendor));
    ThrowIfFailed(vendor->GetTypedValue(&currentVendor));
  }
  return details_->SetVendorInfo(loadedVendor, currentVendor);
}
