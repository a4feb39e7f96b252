// The contacts a change event names join its job's contact list: those of
// its six contact properties and those of its details, so that the job's
// people find them there for the next document.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/shared/JobContactLists.h"
#include "com/runtime.h"
#include "core/suite/qztiming.h"
#include "suite/contacts/vyJobContactList.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kChangeEventJobContactsSource[] = "changeeventjobcontacts";
using changeevents::kContactProperties;

}  // namespace

HRESULT CChangeEvent::_CreateAndLoadJobObjectForJCL(IUnknown** jobObject) {
  static constexpr char kMethod[] = "CChangeEvent::_CreateAndLoadJobObjectForJCL()";
  const qzTiming timing("CChangeEvent::_CreateAndLoadJobObjectForJCL", kChangeEventJobContactsSource);
  *jobObject = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    LONG job = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "QZJobID", &job));
    jobcontacts::OpenStep failed = jobcontacts::OpenStep::kOpened;
    // The list works in the event's data folder.
    const HRESULT hr = jobcontacts::OpenJobContactList(job, DataConnection(), jobObject, &failed);
    if (const char* text = jobcontacts::FailureText(failed)) {
      return ReportError<IChangeEvent>(hr, QString::fromLatin1("CChangeEvent::_CreateAndLoadJobObjectForJCL - ") + QString::fromLatin1(text),
                                       kMethod);
    }
    return hr;
  });
}

// The list writes the contacts it is given at once; there is nothing left
// to save afterwards.
HRESULT CChangeEvent::UpdateJobContactList() {
  const qzTiming timing("CChangeEvent::UpdateJobContactList", kChangeEventJobContactsSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::UpdateJobContactList()", [&] {
    CComPtr<IUnknown> job;
    ThrowIfFailed(_CreateAndLoadJobObjectForJCL(&job));
    return AddContactsToJobContactCollection(job);
  });
}

// The ids are taken as the contacts XML holds them (wide text, never
// narrowed), in property order and then list order; the list itself keeps
// each contact once.
HRESULT CChangeEvent::AddContactsToJobContactCollection(IUnknown* job) {
  static constexpr char kMethod[] = "CChangeEvent::AddContactsToJobContactCollection()";
  const qzTiming timing("CChangeEvent::AddContactsToJobContactCollection", kChangeEventJobContactsSource);
  if (!job) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    CComPtr<vyJobContactList::IJobContactList> list = MemberAs<vyJobContactList::IJobContactList>(job);
    if (!list) return E_NOINTERFACE;
    std::vector<CComBSTR> contactsXml;
    for (const char* name : kContactProperties) {
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Text>(*this, name, &contactsXml.emplace_back()));
    }
    jobcontacts::AddStep failed = jobcontacts::AddStep::kAdded;
    const HRESULT added = jobcontacts::AddContactsNamedIn(list, contactsXml, &failed);
    if (const char* text = jobcontacts::FailureText(failed)) {
      return ReportError<IChangeEvent>(added, QString::fromLatin1("CChangeEvent::AddContactsToJobContactCollection - ") + QString::fromLatin1(text),
                                       kMethod);
    }
    ThrowIfFailed(added);
    CComPtr<ICEDetailMemoryContainer> details;
    ThrowIfFailed(GetDetailContainer(&details));
    CComPtr<IPersistentObjectSet> members = MemberAs<IPersistentObjectSet>(details);
    if (!members) return S_OK;
    WalkEnd end = WalkEnd::kDone;
    const HRESULT walked = WalkMembers(
        members,
        [&](IPersistentObject* member) {
          CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
          if (!detail)
            return ReportError<IChangeEvent>(
                E_FAIL, QString::fromLatin1("CChangeEvent::AddContactsToJobContactCollection - Failed to QI for request detail object."),
                kMethod);
          (void)detail->AddContactsToJobContactCollection(job);
          return S_OK;
        },
        &end);
    if (end == WalkEnd::kBadMember)
      return ReportError<IChangeEvent>(
          E_FAIL, QString::fromLatin1("CChangeEvent::AddContactsToJobContactCollection - Failed to get persistent object."), kMethod);
    return walked;
  });
}
