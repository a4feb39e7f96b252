#include "business/shared/JobContactLists.h"

#include "com/runtime.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/vyDataConnection.h"

namespace jobcontacts {

HRESULT OpenJobContactList(long job, vyDataConnection::IDataConnection* connection, IUnknown** list,
                           OpenStep* failed) {
  *list = nullptr;
  *failed = OpenStep::kCreate;
  CComPtr<vyJobContactList::IJobContactList> made;
  HRESULT hr = CoCreateInstance(vyJobContactList::CLSID_JobContactList, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  *failed = OpenStep::kInitialize;
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(made.p);
  if (needs && connection && FAILED(hr = needs->put_DataConnection(connection))) return hr;
  if (FAILED(hr = made->Initialize(0))) return hr;
  *failed = OpenStep::kAccess;
  CComQIPtr<vyJobContactList::IJobContactListJob> access(made.p);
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
    case OpenStep::kOpened: break;
  }
  return nullptr;
}

}  // namespace jobcontacts
