// The manager's update of a job's contact list, through the suite's
// job-contact list.

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/contacts/qzdocumentcontacts.h"
#include "mfc/vytask.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/dataaccess/vyStringCollection.h"

#include <set>

namespace {

// The set hands the ids over in ascending order. The first failed Add ends the filling, so the
// collection may then hold a part of the ids; AddToJobList returns on that error before passing it
// on. The index that Add reports is not used.
HRESULT FillCollection(vyComUtils::IStringCollection* collection, const std::set<QString>& ids) {
  for (const QString& id : ids) {
    long index = -1;
    const HRESULT hr = collection->Add(CComBSTR(id), &index);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The list must know its command and its job before it is given contacts, so Initialize and
// put_JobID come before AddNewContacts. Each failure returns at once with its own HRESULT, and the
// smart pointers release what was created.
HRESULT AddToJobList(long jobId, long commandId, const std::set<QString>& ids) {
  CComPtr<vyJobContactList::IJobContactList> list;
  HRESULT hr = CoCreateInstance(vyJobContactList::CLSID_JobContactList, nullptr, CLSCTX_ALL, &list);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::IStringCollection> collection;
  if (FAILED(hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection))) return hr;
  CComPtr<vyJobContactList::IJobContactListJob> job;
  if (FAILED(hr = list->QueryInterface(IIDOf<vyJobContactList::IJobContactListJob>, reinterpret_cast<void**>(&job))))
    return hr;
  // Covers a call that reports success yet leaves its pointer null.
  if (!list || !collection || !job) return E_FAIL;
  if (FAILED(hr = list->Initialize(commandId))) return hr;
  if (FAILED(hr = job->put_JobID(jobId))) return hr;
  if (FAILED(hr = FillCollection(collection, ids))) return hr;
  return list->AddNewContacts(collection);
}

}  // namespace

// No job or no contacts means nothing to do and counts as success, without creating a COM object.
// The set drops repeated ids: B, A, B becomes A, B.
vyioStatus::Status qzDocumentContactManager::UpdateJobContactListForMemoryDS(long jobId, long taskCommandId,
                                                                            std::vector<CString> contactIds) {
  if (jobId <= 0) return vyioStatus::Success;
  const std::set<QString> ids(contactIds.begin(), contactIds.end());
  if (ids.empty()) return vyioStatus::Success;
  return FAILED(AddToJobList(jobId, taskCommandId, ids)) ? vyioStatus::Failed : vyioStatus::Success;
}

vyioStatus::Status qzDocumentContactManager::UpdateJobContactListForMemoryDS(long jobId, vyTask* task,
                                                                             std::vector<CString> contactIds) {
  // Without a task the command id is 0.
  return UpdateJobContactListForMemoryDS(jobId, task ? task->Command().ID() : 0L, std::move(contactIds));
}
