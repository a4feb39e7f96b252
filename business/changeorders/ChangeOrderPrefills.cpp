// The values a change order takes after a load or a creation, and those
// that follow a change of its job: id, job, date, number, status, posting
// and release defaults by the user's rights, contract, contacts and the
// job-cost job.
#include "business/changeorders/ChangeOrder.h"

#include "business/IChangeEvent.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "business/shared/OleDates.h"
#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "core/suite/qztiming.h"
#include "core/contacts/xmldocuments.h"
#include "suite/CostrailLookups.h"


namespace {

using namespace changeorder;
using oledate::Now;
using changeevents::StoredValue;

constexpr char kChangeOrderPrefillsSource[] = "changeorderprefills";

// Text that is empty, fails to load or holds an empty contact list all count as having no contact,
// so a prefill may replace any of them.
bool HasContact(const QString& xml) {
  CContactsXML contacts;
  return !xml.isEmpty() && contacts.LoadXML(xml) && contacts.ItemCount() > 0;
}

}  // namespace

// Installs the order's factory manager in the suite manager only when no factory is there yet and
// the order has a manager to offer; otherwise it changes nothing and still succeeds.
// installedSuiteFactory_ is set only on the installing path, so it tells whether this order put
// the manager there.
HRESULT CChangeOrder::InitializeFactoryManager() {
  if (qzVYOrmoSuiteManager::GetFactory() || !GetFactoryManager()) return S_OK;
  CComPtr<IFactoryManager> manager(GetFactoryManager());
  qzVYOrmoSuiteManager::SetFactoryManager(manager);
  installedSuiteFactory_ = true;
  return S_OK;
}

// A saved order keeps its id, and any other value of the flag leads to SetNextID.
HRESULT CChangeOrder::PopulateIDField(VARIANT_BOOL* persisted) {
  return *persisted == VARIANT_TRUE ? S_OK : SetNextID();
}

// A new order takes the last used job when it may; its job stays editable.
HRESULT CChangeOrder::PopulateQZJobIDField(VARIANT_BOOL* persisted) {
  const qzTiming timing("CChangeOrder::PopulateQZJobIDField", kChangeOrderPrefillsSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PopulateQZJobIDField()", [&] {
    // The job of a saved order is locked and the last used job is not looked at.
    if (*persisted == VARIANT_TRUE) return SetPropertyLocked("QZJobID", true);
    const long job = qzPreferredJob::Instance()->JobIndex();
    VARIANT_BOOL valid = VARIANT_FALSE;
    // Index 0 or below means there is no job to offer, so valid stays false and the job field is
    // left alone but editable.
    if (job > 0) ThrowIfFailed(IsJobValidToPrefill(&valid, job));
    if (valid == VARIANT_TRUE) ThrowIfFailed(UpdateNamed("QZJobID", CComVariant(static_cast<LONG>(job))));
    return SetPropertyLocked("QZJobID", false);
  });
}

// Answers through valid alone: a preference that is switched off, or a look-up that fails, gives
// "not valid" with S_OK. A failed look-up therefore costs the new order its prefilled job but does
// not stop it from being created. The job must both use the new change order method and be dual,
// the same two tests CQZJobIDValidator adds for a job.
HRESULT CChangeOrder::IsJobValidToPrefill(VARIANT_BOOL* valid, long job) {
  *valid = VARIANT_FALSE;
  if (!qzPreferredJob::Instance()->UsePrefill()) return S_OK;
  VARIANT_BOOL newMethod = VARIANT_FALSE, dual = VARIANT_FALSE;
  if (FAILED(IsJobUsingNewCOMethod(&newMethod, &job)) || FAILED(IsJobDual(&dual, &job))) return S_OK;
  if (newMethod == VARIANT_TRUE && dual == VARIANT_TRUE) *valid = VARIANT_TRUE;
  return S_OK;
}

HRESULT CChangeOrder::PopulateChangeOrderDate(VARIANT_BOOL* persisted) {
  // Only a new order is dated with the present time; a saved one keeps its stored date.
  if (*persisted == VARIANT_FALSE) GetDomainProperty(CComBSTR(u"Date"))->PutValue(CComVariant::FromDate(Now()), true);
  return S_OK;
}

// Sets only whether the number can be edited. The number itself comes from PrefillNumber, which
// put_QZJobID calls.
HRESULT CChangeOrder::PopulateNumberField(VARIANT_BOOL* persisted) { return SetNumberFieldReadOnlyStatus(persisted); }

HRESULT CChangeOrder::PopulateStatusField(VARIANT_BOOL* persisted) {
  if (*persisted == VARIANT_TRUE) return S_OK;
  // The cast picks CComVariant's long constructor, so the status travels as VT_I4.
  return UpdateNamed("Status", CComVariant(static_cast<LONG>(qzcosAPPROVED)));
}

// Posting needs the post right, and on an order not yet released the
// release right as well; a new order of a user with both is posted.
HRESULT CChangeOrder::PopulatePostApprovedField(VARIANT_BOOL* persisted, bool* makeReadOnly) {
  const qzTiming timing("CChangeOrder::PopulatePostApprovedField", kChangeOrderPrefillsSource);
  *makeReadOnly = false;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PopulatePostApprovedField()", [&] {
    // The status is read from the order here, so it has to be filled in before this method runs;
    // an order not yet approved gets a locked PostApproved.
    QZChangeOrderStatusEnum status = qzcosNOT_ISSUED;
    VARIANT_BOOL posted = VARIANT_FALSE, released = VARIANT_FALSE, post = VARIANT_FALSE, release = VARIANT_FALSE;
    ThrowIfFailed(StoredValue<OrderStatus>(*this, "Status", &status));
    ThrowIfFailed(StoredValue<Flag>(*this, "PostApproved", &posted));
    ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
    ThrowIfFailed(PermissionForPostApproved(&post));
    ThrowIfFailed(PermissionForReleaseToAccounting(&release));
    const bool saved = *persisted == VARIANT_TRUE;
    bool readOnly = status != qzcosAPPROVED;
    // Without the post right the field is locked whatever the status. makeReadOnly is raised only
    // for an order that is both saved and posted; a new order, or a saved one not posted, leaves
    // it false.
    if (post != VARIANT_TRUE) {
      readOnly = true;
      *makeReadOnly = posted == VARIANT_TRUE && saved;
    } else if (release != VARIANT_TRUE) {
      // With the post right but no release right, only a saved order that is already released
      // stays editable, and only while approved. A saved, approved, unreleased order is locked,
      // because posting it would also have to release it.
      if (!saved || released != VARIANT_TRUE) readOnly = true;
    } else if (!saved) {
      ThrowIfFailed(UpdateNamed("PostApproved", changeorder::FlagValue(VARIANT_TRUE)));
    }
    return SetPropertyLocked("PostApproved", readOnly);
  });
}

HRESULT CChangeOrder::PopulateReleaseToAccountingField(VARIANT_BOOL* persisted, bool* makeReadOnly) {
  const qzTiming timing("CChangeOrder::PopulateReleaseToAccountingField", kChangeOrderPrefillsSource);
  *makeReadOnly = false;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PopulateReleaseToAccountingField()", [&] {
    VARIANT_BOOL posted = VARIANT_FALSE, released = VARIANT_FALSE, release = VARIANT_FALSE;
    // The lock follows the posting as it stands now, so PostApproved should have its value before
    // this method runs. Once the order is posted the release can no longer be edited, even by a
    // user with the right.
    ThrowIfFailed(StoredValue<Flag>(*this, "PostApproved", &posted));
    ThrowIfFailed(StoredValue<Flag>(*this, "ReleaseToAccounting", &released));
    ThrowIfFailed(PermissionForReleaseToAccounting(&release));
    const bool saved = *persisted == VARIANT_TRUE;
    bool readOnly = posted == VARIANT_TRUE;
    // Without the release right the field is locked. makeReadOnly is raised only for a saved order
    // not yet released, so a saved order that was released leaves it false.
    if (release != VARIANT_TRUE) {
      readOnly = true;
      *makeReadOnly = released != VARIANT_TRUE && saved;
    } else if (!saved && released != VARIANT_TRUE) {
      ThrowIfFailed(UpdateNamed("ReleaseToAccounting", changeorder::FlagValue(VARIANT_TRUE)));
    }
    return SetPropertyLocked("ReleaseToAccounting", readOnly);
  });
}

// put_QZJobID passes reset as true when the job really changed, since the old contract was chosen
// for another job. The field is then unlocked and blanked before the read-only status is worked
// out afresh. A field that ends up locked gets no prefill.
HRESULT CChangeOrder::PopulateContractIDField(bool reset) {
  const qzTiming timing("CChangeOrder::PopulateContractIDField", kChangeOrderPrefillsSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PopulateContractIDField()", [&] {
    if (reset) {
      ThrowIfFailed(SetPropertyLocked("ContractID", false));
      GetDomainProperty(CComBSTR(u"ContractID"))->PutValue(CComVariant(u""), true);
    }
    bool readOnly = true;
    ThrowIfFailed(GetContractIDFieldReadOnlyStatus(&readOnly));
    ThrowIfFailed(SetPropertyLocked("ContractID", readOnly));
    return readOnly ? S_OK : PrefillContract(reset);
  });
}

// Does nothing without a job, or when a contract is there and force is false. Otherwise it writes
// back the string as DetermineContractIDPrefillForJob leaves it, which is the stored value.
HRESULT CChangeOrder::PrefillContract(bool force) {
  long job = 0;
  ThrowIfFailed(GetQZJobID(&job));
  CComBSTR contract;
  ThrowIfFailed(StoredValue<Text>(*this, "ContractID", &contract));
  if (job < 1 || (contract.Length() != 0 && !force)) return S_OK;
  ThrowIfFailed(DetermineContractIDPrefillForJob(&contract.m_str, job));
  return UpdateNamed("ContractID", CComVariant(contract));
}

// A job gives no contract of its own: the contract stays as it is.
HRESULT CChangeOrder::DetermineContractIDPrefillForJob(BSTR*, long) { return S_OK; }

HRESULT CChangeOrder::PrefillNumber(bool force) {
  const qzTiming timing("CChangeOrder::PrefillNumber", kChangeOrderPrefillsSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PrefillNumber()", [&] {
    long job = 0;
    CComBSTR number;
    ThrowIfFailed(GetQZJobID(&job));
    ThrowIfFailed(StoredValue<Text>(*this, "Number", &number));
    // A number already there survives unless force is set. With job 12 and number "5", setting job
    // 12 again keeps "5", while a move to job 13 replaces it with the next number for job 13.
    if (job <= 0 || (number.Length() != 0 && !force)) return S_OK;
    CComBSTR next;
    ThrowIfFailed(DetermineNextNumberForJob(&next, job));
    return _PutNumber(next, true);
  });
}

// The To and From contacts share one routine and differ only in the property name and the job
// getter, handed over as a member pointer.
HRESULT CChangeOrder::PrefillToField(bool force) {
  return PrefillContactField("ToContact", force, &Costrail::IJCJob::get_ToContactID);
}
HRESULT CChangeOrder::PrefillFromField(bool force) {
  return PrefillContactField("FromContact", force, &Costrail::IJCJob::get_FromContactID);
}

// The job's contact becomes the order's contact when the order names none,
// or always after a change of job.  A job without the contact leaves the
// list empty rather than naming a blank contact.
HRESULT CChangeOrder::PrefillContactField(const char* name, bool force, HRESULT (Costrail::IJCJob::*jobContact)(BSTR*)) {
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PrefillContactField()", [&] {
    CComBSTR current;
    ThrowIfFailed(StoredValue<Text>(*this, name, &current));
    long job = 0;
    ThrowIfFailed(GetQZJobID(&job));
    // Tested before the job object is fetched, so an order that keeps its contact costs no job
    // look-up.
    if ((!force && HasContact(current.ToQString())) || job == 0) return S_OK;
    CComPtr<IUnknown> found;
    ThrowIfFailed(GetJobObject(&found));
    CComQIPtr<Costrail::IJCJob> jobObject(found.p);
    if (!jobObject) return S_OK;
    CComBSTR id;
    // The raw pointer is needed because a smart pointer's arrow does not carry over to a call
    // through a member pointer.
    ThrowIfFailed((jobObject.p->*jobContact)(&id));
    // An empty id ends the work only without force. After a change of job it goes on and writes an
    // empty list, which removes the contact of the former job.
    if (!force && id.Length() == 0) return S_OK;
    // The suite's factory is put in place before the contact list and the address book are used.
    ThrowIfFailed(InitializeFactoryManager());
    CContactsXML contacts;
    if (id.Length() != 0) contacts.AddContact(id.ToQString(), qzAddressBookInterface::Instance()->GetName(id.ToQString()));
    const std::optional<QString> xml = contacts.GetXML();
    if (!xml) return E_FAIL;
    return UpdateNamed(name, CComVariant(*xml));
  });
}

// Copies the job's own code into JCJobID on each call, with no force flag and no test for a value
// already there. Without a job, or when the job object does not offer IJCJob, the old value stays.
HRESULT CChangeOrder::PrefillJCJobID() {
  const qzTiming timing("CChangeOrder::PrefillJCJobID", kChangeOrderPrefillsSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::PrefillJCJobID()", [&] {
    long job = 0;
    ThrowIfFailed(GetQZJobID(&job));
    if (job < 1) return S_OK;
    CComPtr<IUnknown> found;
    ThrowIfFailed(GetJobObject(&found));
    CComQIPtr<Costrail::IJCJob> jobObject(found.p);
    if (!jobObject) return S_OK;
    CComBSTR code;
    ThrowIfFailed(jobObject->get_JobID(&code));
    GetDomainProperty(CComBSTR(u"JCJobID"))->PutValue(CComVariant(code), true);
    return S_OK;
  });
}

// The change-order values a change event of this order takes.
HRESULT CChangeOrder::PrefillChangeEvent(IChangeEvent* changeEvent) {
  static constexpr char kMethod[] = "CChangeOrder::PrefillChangeEvent()";
  const qzTiming timing("CChangeOrder::PrefillChangeEvent", kChangeOrderPrefillsSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    CComPtr<vyComUtils::IPairCollection> prefills;
    HRESULT hr = GetChangeEventPrefills(&prefills);
    if (FAILED(hr))
      return ReportError<IChangeOrder>(hr, QStringLiteral("CChangeOrder::PrefillChangeEvent - Failed to get change event prefills."),
                                       kMethod);
    // No collection means there is nothing to prefill, and the successful result is handed on.
    if (!prefills) return hr;
    long count = 0;
    ThrowIfFailed(prefills->get_Count(&count));
    for (long index = 0; index < count; ++index) {
      // The pair, key and value are declared inside the loop so that each pass hands empty holders
      // to the getters; reusing filled ones would leak or assert.
      CComPtr<vyComUtils::IPair> pair;
      ThrowIfFailed(prefills->Item(CComVariant(index), &pair));
      CComBSTR key;
      CComVariant value;
      ThrowIfFailed(pair->get_Key(&key));
      ThrowIfFailed(pair->get_Value(&value));
      // The first property that cannot be set ends the loop with an error naming its key. Values
      // set before it stay on the change event: if the second of three pairs fails, the first is
      // kept and the third is not tried.
      if (const HRESULT put = changeEvent->PrefillProperty(key, value); FAILED(put))
        return ReportError<IChangeOrder>(
            put, QStringLiteral("CChangeOrder::PrefillChangeEvent - Failed to prefill change event ") + key.ToQString(),
            kMethod);
    }
    return S_OK;
  });
}
