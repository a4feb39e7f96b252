/*
 * Opens the contact list of one job and adds to it the contacts named in a set of XML texts. Both
 * operations set their step marker before the work it covers, so an early return leaves the marker
 * on the step that failed, and the matching FailureText turns it into a message. The caller opens
 * the list first, then queries it for the interface that the adding function takes.
 */
#include "business/shared/JobContactLists.h"

#include "business/shared/ChangeManagementValidationHelper.h"
#include "com/runtime.h"
#include "core/contacts/xmldocuments.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/vyDataConnection.h"

namespace jobcontacts {

HRESULT OpenJobContactList(long job, vyDataConnection::IDataConnection* connection, IUnknown** list,
                           OpenStep* failed) {
  *list = nullptr;
  *failed = OpenStep::kCreate;
  // This smart pointer holds the reference until the final Detach, so each early return releases
  // the half-prepared list.
  CComPtr<vyJobContactList::IJobContactList> made;
  HRESULT hr = CoCreateInstance(vyJobContactList::CLSID_JobContactList, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  *failed = OpenStep::kInitialize;
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(made.p);
  // The connection has to be in place before Initialize runs. A list that does not ask for one, or
  // a null connection, simply skips this.
  if (needs && connection && FAILED(hr = needs->put_DataConnection(connection))) return hr;
  if (FAILED(hr = made->Initialize(0))) return hr;
  *failed = OpenStep::kAccess;
  CComQIPtr<vyJobContactList::IJobContactListJob> access(made.p);
  // CComQIPtr drops the HRESULT of its query, so a missing interface shows only as null and gets a
  // general failure code.
  if (!access) return E_FAIL;
  *failed = OpenStep::kJob;
  if (FAILED(hr = access->put_JobID(job))) return hr;
  *failed = OpenStep::kOpened;
  *list = made.Detach();
  return S_OK;
}

const char* FailureText(OpenStep step) {
  switch (step) {
    case OpenStep::kCreate: return "Failed to create qzJob.";
    case OpenStep::kAccess: return "Failed to QI for IAccessJob.";
    case OpenStep::kJob: return "Failed to create load job.";
    case OpenStep::kInitialize:
    // With no default label, a compiler can warn when a new step is left out of the switch.
    case OpenStep::kOpened: break;
  }
  return nullptr;
}

HRESULT AddContactsNamedIn(vyJobContactList::IJobContactList* list, const std::vector<CComBSTR>& contactsXml,
                           AddStep* failed) {
  *failed = AddStep::kCollection;
  CComPtr<vyComUtils::IStringCollection> ids;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &ids);
  if (FAILED(hr)) return hr;
  *failed = AddStep::kRead;
  for (const CComBSTR& xml : contactsXml) {
    CContactsXML contacts;
    // Empty or unparsable text is skipped rather than failing the call, so one bad document does
    // not keep the others' contacts out.
    if (xml.Length() == 0 || !contacts.LoadXML(xml.ToQString())) continue;
    if (FAILED(hr = ChangeManagementValidationHelper::_AddContactIDToJCLCollection(contacts, ids))) return hr;
  }
  long count = 0;
  if (FAILED(hr = ids->get_Count(&count))) return hr;
  *failed = AddStep::kList;
  if (count > 0 && FAILED(hr = list->AddNewContacts(ids))) return hr;
  *failed = AddStep::kAdded;
  return S_OK;
}

const char* FailureText(AddStep step) {
  switch (step) {
    case AddStep::kCollection: return "Failed to create StringCollection.";
    case AddStep::kList: return "Failed to add contacts to job contact list.";
    case AddStep::kRead:
    case AddStep::kAdded: break;
  }
  return nullptr;
}

}  // namespace jobcontacts
