// What a detail shares with documents outside its change event: the link to
// the commitment change-order detail that carries it to a commitment, and
// its contacts, which join the job's contact list.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/commitments/ICommitmentCODetail.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "core/suite/qztiming.h"
#include "core/contacts/xmldocuments.h"
#include "suite/CostrailLookups.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/vyComUtils.h"

namespace {

using namespace changeevents::policies;

constexpr char kChangeEventDetailLinksSource[] = "changeeventdetaillinks";

using changeevents::Name;

// The job's list takes the ids: the suite's job contact list, or job
// costing's job.
HRESULT AddToJob(IUnknown* job, vyComUtils::IStringCollection* ids) {
  if (CComQIPtr<vyJobContactList::IJobContactList> list(job); list) return list->AddNewContacts(ids);
  if (CComQIPtr<Costrail::IJCJob> jcJob(job); jcJob) return jcJob->AddContacts(ids);
  return E_NOINTERFACE;
}

}  // namespace

// The given commitment change-order detail is only read: it is told to drop
// its side of the link, and nothing is handed back.
HRESULT CChangeEventDetail::RemoveCommitmentCOLink(ICommitmentCODetail** detail) {
  const qzTiming timing("CChangeEventDetail::RemoveCommitmentCOLink", kChangeEventDetailLinksSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::RemoveCommitmentCOLink()", [&] {
    const CComBSTR number = Name("CommitmentCONumber");
    ThrowIfFailed(UpdateReadOnlyStatus(number, false));
    auto* typed = dynamic_cast<CDomainProperty<Text>*>(GetDomainProperty(number));
    if (!typed) return E_UNEXPECTED;
    const CComBSTR empty(QString{});
    ThrowIfFailed(typed->PutTypedValue(empty, false));
    ThrowIfFailed(UpdateValue(number, CComVariant(empty)));
    ThrowIfFailed(UpdateReadOnlyStatus(number, true));
    ThrowIfFailed(put_CommitmentCODetailIndex(0));
    ThrowIfFailed(put_CommitmentCOIndex(0));
    ICommitmentCODetail* linked = detail ? *detail : nullptr;
    if (linked) (void)linked->RemoveChangeEventDetailLink(nullptr);
    return S_OK;
  });
}

// The ids are taken from the stored text as it is, so that an id in any
// script reaches the job's list unchanged.
HRESULT CChangeEventDetail::AddContactsToJobContactCollection(IUnknown* job) {
  static constexpr char kMethod[] = "CChangeEventDetail::AddContactsToJobContactCollection()";
  const qzTiming timing("CChangeEventDetail::AddContactsToJobContactCollection", kChangeEventDetailLinksSource);
  if (!job) return E_POINTER;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    CComPtr<vyComUtils::IStringCollection> ids;
    if (const HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &ids); FAILED(hr)) {
      return ReportError<IChangeEventDetail>(
          hr, QStringLiteral("CChangeEventDetail::AddContactsToJobContactCollection - Failed to create StringCollection."),
          kMethod);
    }
    for (const char* name : {"VendorContact", "MiscContact"}) {
      CComBSTR xml;
      ThrowIfFailed(changeevents::StoredValue<Text>(*this, name, &xml));
      CContactsXML contacts;
      if (xml.Length() != 0 && contacts.LoadXML(xml.ToQString())) ThrowIfFailed(_AddContactIDToJCLCollection(contacts, ids));
    }
    long count = 0;
    ThrowIfFailed(ids->get_Count(&count));
    if (count == 0) return S_OK;
    if (const HRESULT hr = AddToJob(job, ids); FAILED(hr)) {
      return ReportError<IChangeEventDetail>(
          hr, QStringLiteral("CChangeEventDetail::AddContactsToJobContactCollection - Failed to add contacts to job contact list."),
          kMethod);
    }
    return S_OK;
  });
}
