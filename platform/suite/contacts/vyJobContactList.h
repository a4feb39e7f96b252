// The suite's job-contact list: the contacts that a job's people work with,
// kept with the job in the master file.  Documents add the contacts they
// name, so that the job's list grows with its documents.
//
//   list->Initialize(commandId);           // the task that asks
//   job->put_JobID(jobId);                 // IJobContactListJob
//   list->AddNewContacts(contactIds);      // a string collection of ids
#pragma once

#include "com/dispatch.h"

namespace vyComUtils {
struct IStringCollection;
}

namespace vyJobContactList {

struct IJobContactList : IDispatch {
  // Sets the list up for a task, by its command id.
  virtual HRESULT Initialize(long commandId) = 0;
  // Adds each contact id of the collection that the job's list does not
  // hold yet.  E_INVALIDARG for a null collection; E_FAIL before a job is
  // set or when the job is not on file; the data file's status as an
  // HRESULT when the list cannot be written (nothing is added then).
  virtual HRESULT AddNewContacts(vyComUtils::IStringCollection* contactIds) = 0;
};

// The job whose list is worked on.
struct IJobContactListJob : IDispatch {
  // E_INVALIDARG for an id of 0 or below.
  virtual HRESULT put_JobID(long jobId) = 0;
  virtual HRESULT get_JobID(long* jobId) = 0;
};

}  // namespace vyJobContactList

template <> inline constexpr IID IIDOf<vyJobContactList::IJobContactList> = MakeGuid("1D5E961A-38BC-44CA-A897-481802A2368C");
template <> inline constexpr IID IIDOf<vyJobContactList::IJobContactListJob> = MakeGuid("97058492-E23C-48EC-99F1-1E5E72D25928");

namespace vyJobContactList {
inline constexpr GUID LIBID_vyJobContactList = MakeGuid("3F1C2B7E-5D84-4A61-9E0B-7C2D4F8A1B63");
inline constexpr CLSID CLSID_JobContactList = MakeGuid("C1F7DCB3-08F3-4FAB-ABFA-9EC33A76F078");
inline constexpr char kJobContactListProgId[] = "Brackwater.vyJobContactList.JobContactList";
}  // namespace vyJobContactList

VY_DISPATCH_TABLE(vyJobContactList::IJobContactList,
                  DispMethod<&vyJobContactList::IJobContactList::Initialize>("Initialize", 1))

VY_DISPATCH_TABLE(vyJobContactList::IJobContactListJob,
                  DispPut<&vyJobContactList::IJobContactListJob::put_JobID>("JobID", 1),
                  DispGet<&vyJobContactList::IJobContactListJob::get_JobID>("JobID", 1))
