// The defaults a new commitment change order takes (the last used job, the
// user's sending contact, today, approved) and the rights that decide which
// of ReviseCommitment and ReleaseToAccounting may be edited.
#include "business/commitments/CommitmentCO.h"

#include "business/commitments/CommitmentCOPolicies.h"
#include "core/suite/qzdefaultsendingcontact.h"
#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzpreferredjob.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "core/contacts/xmldocuments.h"
#include "suite/CostrailLookups.h"

namespace {

using namespace commitmentco;
using changeevents::StoredValue;

}  // namespace

// Fills the job only on an order not yet saved, so a stored job is not replaced. A preferred job
// index below 1 counts as no job, and a job that does not qualify leaves the property alone and
// still returns S_OK.
HRESULT CCommitmentCO::PrefillJob() {
  if (GetPersisted()) return S_OK;
  const long job = qzPreferredJob::Instance()->JobIndex();
  if (job < 1) return S_OK;
  VARIANT_BOOL valid = VARIANT_FALSE;
  ThrowIfFailed(IsJobValidToPrefill(&valid, job));
  return valid == VARIANT_TRUE ? UpdateNamed("QZJobID", CComVariant(static_cast<LONG>(job))) : S_OK;
}

HRESULT CCommitmentCO::IsJobValidToPrefill(VARIANT_BOOL* valid, long job) {
  *valid = VARIANT_FALSE;
  VARIANT_BOOL dual = VARIANT_FALSE, newMethod = VARIANT_FALSE;
  ThrowIfFailed(IsJobDual(&dual, &job));
  // The change-order method is asked for only when the job is dual; otherwise newMethod keeps its
  // false start value and the job does not qualify.
  if (dual == VARIANT_TRUE) ThrowIfFailed(IsJobUsingNewCOMethod(&newMethod, &job));
  if (qzPreferredJob::Instance()->UsePrefill() && dual == VARIANT_TRUE && newMethod == VARIANT_TRUE)
    *valid = VARIANT_TRUE;
  return S_OK;
}

HRESULT CCommitmentCO::PrefillFromContact() {
  if (GetPersisted()) return S_OK;
  CComBSTR from;
  ThrowIfFailed(StoredValue<Text>(*this, "FromContact", &from));
  CContactsXML listed;
  QString id, name;
  // A contact already in the list wins if its first entry has an id. Empty text, XML that does not
  // load, an empty list or a blank id all fall through to the default sending contact.
  if (from.Length() != 0 && listed.LoadXML(from.ToQString()) && listed.GetContact(0, &id, &name) && !id.isEmpty())
    return S_OK;
  // Stays in force to the end of the method, so it covers both the default-contact look-up and the
  // address-book name.
  CDataConnectionScope scope(DataConnection());
  id = GetDefaultSendingContact();
  if (id.isEmpty()) return S_OK;
  CContactsXML contacts;
  contacts.AddContact(id, qzAddressBookInterface::Instance()->GetName(id));
  const std::optional<QString> xml = contacts.GetXML();
  if (!xml) return E_FAIL;
  return UpdateNamed("FromContact", CComVariant(*xml));
}

HRESULT CCommitmentCO::PrefillDate() {
  if (GetPersisted()) return S_OK;
  return UpdateNamed("Date", CComVariant::FromDate(Now()));
}

// The persisted state is itself the lock: the commitment can be picked on a new order and is fixed
// once the order is saved.
HRESULT CCommitmentCO::_SetCommitmentEnabledState() { return SetPropertyLocked("Commitment", GetPersisted()); }

// PrefillReviseCommitment reads Status and locks its flag for anything but approved, so a new
// order needs this default before that method runs.
HRESULT CCommitmentCO::PrefillStatus() {
  if (GetPersisted()) return S_OK;
  return UpdateNamed("Status", CComVariant(static_cast<LONG>(qzccosAPPROVED)));
}

// A saved order that revises its commitment needs task 3856 to be edited.
HRESULT CCommitmentCO::PrefillReviseCommitment(bool* askReadOnly) {
  if (!GetSecurityManager()) return E_FAIL;
  const bool persisted = GetPersisted();
  QZCommitmentCOStatusEnum status = qzccosUNKNOWN;
  VARIANT_BOOL revise = VARIANT_FALSE, released = VARIANT_FALSE, approve = VARIANT_FALSE, release = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<CustomStatus>(*this, "Status", &status));
  ThrowIfFailed(StoredValue<CustomFlag>(*this, "ReviseCommitment", &revise));
  ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
  ThrowIfFailed(HasTask(kApproveCommitmentChangeTask, &approve));
  ThrowIfFailed(HasTask(kEditReleaseToAccountingTask, &release));
  // Status sets the starting lock and the rights below can only add to it. With the approve right
  // but not the release right, a saved, approved and released order stays open, while the same
  // order not yet released is locked.
  bool lock = status != qzccosAPPROVED;
  if (approve == VARIANT_FALSE) {
    lock = true;
    // askReadOnly is only raised, never cleared, here and in PrefillReleaseToAccounting, so the
    // caller must start it at false and can pass one flag through both.
    if (revise == VARIANT_TRUE && persisted) *askReadOnly = true;
  } else if (release == VARIANT_FALSE) {
    if (!persisted || released == VARIANT_FALSE) lock = true;
  }
  // A user with both rights gets the flag switched on for a new order whatever its status, so the
  // value can be true while the field is locked.
  if (approve == VARIANT_TRUE && release == VARIANT_TRUE && !persisted)
    ThrowIfFailed(UpdateNamed("ReviseCommitment", commitmentco::FlagValue(VARIANT_TRUE)));
  return SetPropertyLocked("ReviseCommitment", lock);
}

// A saved order not yet released to accounting needs task 3855 to be edited.
HRESULT CCommitmentCO::PrefillReleaseToAccounting(bool* askReadOnly) {
  if (!GetSecurityManager()) return E_FAIL;
  const bool persisted = GetPersisted();
  VARIANT_BOOL revise = VARIANT_FALSE, released = VARIANT_FALSE, release = VARIANT_FALSE;
  ThrowIfFailed(StoredValue<CustomFlag>(*this, "ReviseCommitment", &revise));
  ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
  ThrowIfFailed(HasTask(kEditReleaseToAccountingTask, &release));
  // The result depends on what ReviseCommitment holds by now. If PrefillReviseCommitment has just
  // switched it on for a new order, this field ends up locked, yet its value is still set to true
  // below.
  bool lock = revise == VARIANT_TRUE;
  if (release == VARIANT_FALSE) {
    lock = true;
    if (released == VARIANT_FALSE && persisted) *askReadOnly = true;
  }
  if (released == VARIANT_FALSE && release == VARIANT_TRUE && !persisted)
    ThrowIfFailed(UpdateNamed("ReleaseToAccounting", commitmentco::FlagValue(VARIANT_TRUE)));
  return SetPropertyLocked("ReleaseToAccounting", lock);
}

// JCJobID follows the job: the job-cost job code of the job, or empty.
HRESULT CCommitmentCO::PrefillJCJobID() {
  LONG job = 0;
  ThrowIfFailed(StoredValue<Long>(*this, "QZJobID", &job));
  auto* code = dynamic_cast<CDomainProperty<Text>*>(GetDomainProperty(CComBSTR(u"JCJobID")));
  if (!code) return E_UNEXPECTED;
  if (job < 1) return code->PutTypedValue(CComBSTR(u""), true);
  CComPtr<IUnknown> found;
  ThrowIfFailed(GetJobObject(&found));
  CComQIPtr<Costrail::IJCJob> jobCostJob(found.p);
  // When the job found does not offer the job-cost interface, the code keeps its present value and
  // the call succeeds.
  if (!jobCostJob) return S_OK;
  CComBSTR id;
  ThrowIfFailed(jobCostJob->get_JobID(&id));
  return code->PutTypedValue(id, true);
}
