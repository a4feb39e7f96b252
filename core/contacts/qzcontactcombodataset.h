// qzContactComboDataSet: the contacts that the contact controls of one form
// list, shared by all of them: either the contacts of the current job's
// contact list, or all active companies and persons.  It follows the form's
// job and tells the controls of each change.
#pragma once

#include "com/ptr.h"
#include "core/utils/qzutils.h"
#include "mfc/afxstr.h"

#include <functional>
#include <memory>
#include <vector>

class vyTask;
class vyioDataFile;

class qzContactComboDataSet {
 public:
  using JobChangeCallback = std::function<int(qzJobChangeInfo*)>;

  qzContactComboDataSet(vyTask& task, bool allContacts, long jobId);
  ~qzContactComboDataSet();
  qzContactComboDataSet(const qzContactComboDataSet&) = delete;
  qzContactComboDataSet& operator=(const qzContactComboDataSet&) = delete;

  // The address book's contact container, filtered and sorted for the form;
  // null when the address book could not be reached.
  CComPtr<IUnknown> ContactSet();
  bool AllContacts() const { return allContacts_; }
  long JobId() const { return jobId_; }
  // The job's contact-list and distribution-list group ids; both left as
  // they were when there is no job or it is not found.
  void JobGroupIDs(CString& contactListGroupId, CString& distributionGroupId);
  // Lists the new job's contacts and tells every call-back (nothing when the
  // job is the current one).
  void SetJobFilter(long jobId);
  // Adds a call-back; answers its number, for taking it off again when its
  // control goes before the data set.
  int SetJobFilterChangeCallback(const JobChangeCallback& callback);
  void RemoveJobFilterChangeCallback(int number);

 private:
  void FilterOnGroup(const CString& groupId);

  bool allContacts_;
  std::unique_ptr<vyioDataFile> master_;
  CComPtr<IUnknown> contactSet_;
  long jobId_;
  std::vector<std::pair<int, JobChangeCallback>> callbacks_;  // in the order added
  int lastCallback_ = 0;
};
