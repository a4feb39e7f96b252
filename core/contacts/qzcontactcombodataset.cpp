/*
 * Builds one contact container for a form and keeps its group filter in step with the form's job.
 * The constructor makes and filters the container, using JobGroupIDs to read the job's group ids
 * from the master file. SetJobFilter later puts the new filter on that same container and then
 * passes the new ids to the call-backs. ContactSet hands out the container itself, not a copy, so
 * its holders share the filter.
 */
#include "core/contacts/qzcontactcombodataset.h"

#include "core/contacts/contactfilters.h"
#include "core/fieldcoreconstants.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyAddressBook.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"
#include "vycommon/datafile.h"

using vyMiddleLayer::IPersistentObjectSet;

namespace {

constexpr short kJobIndex = 0;

}  // namespace

qzContactComboDataSet::qzContactComboDataSet(vyTask&, bool allContacts, long jobId)
    : allContacts_(allContacts), master_(std::make_unique<vyioDataFile>()), jobId_(jobId) {
  (void)master_->OpenPrenamed(QStringLiteral("QZM"));
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  CComPtr<IPersistentObjectSet> set;
  if (!factory ||
      FAILED(factory->CreateObject(vyAddressBook::CLSID_ContactContainer, IIDOf<IPersistentObjectSet>,
                                   reinterpret_cast<void**>(&set))) ||
      !set)
    return;
  // `set` and `contactSet_` point to one object, so the filter and sort order put below apply to
  // the kept pointer too. The return above leaves `contactSet_` null.
  contactSet_ = set;
  if (FAILED(set->put_ReadOnly(VARIANT_TRUE)) || FAILED(set->put_ObjectCategory(kContactCategory))) return;
  if (allContacts_) {
    if (SUCCEEDED(qzPutContactFilter(set, {{"Type", CComVariant(long(vyAddressBook::ContactCompany)),
                                            vyMiddleLayer::FILTER_JOIN_FIRST},
                                           {"Type", CComVariant(long(vyAddressBook::ContactPerson)),
                                            vyMiddleLayer::FILTER_JOIN_OR},
                                           {"IsInactive", CComVariant(false), vyMiddleLayer::FILTER_JOIN_AND}})))
      (void)qzPutContactSort(set, {"IsInactive", "ContactName"});
    return;
  }
  CString contactList, distributionList;
  JobGroupIDs(contactList, distributionList);
  if (SUCCEEDED(qzPutContactFilter(set, {{"GroupID", CComVariant(contactList), vyMiddleLayer::FILTER_JOIN_FIRST}})))
    (void)qzPutContactSort(set, {"GroupID", "ContactName"});
}

qzContactComboDataSet::~qzContactComboDataSet() = default;

CComPtr<IUnknown> qzContactComboDataSet::ContactSet() { return contactSet_; }

void qzContactComboDataSet::JobGroupIDs(CString& contactListGroupId, CString& distributionGroupId) {
  // A job id of 0 or less means no job. The master file is tested here because the constructor
  // goes on even when opening it failed.
  if (jobId_ <= 0 || !master_->IsOpen()) return;
  Job job(*master_, kJobIndex);
  job.Data().JID = jobId_;
  if (job.FetchEQ(false) != vyioStatus::Success) return;
  contactListGroupId = job.Data().JCNTLST.Format();
  distributionGroupId = job.Data().JDSTLST.Format();
}

void qzContactComboDataSet::FilterOnGroup(const CString& groupId) {
  CComQIPtr<IPersistentObjectSet> set(contactSet_);
  if (set) (void)qzPutContactFilter(set, {{"GroupID", CComVariant(groupId), vyMiddleLayer::FILTER_JOIN_FIRST}});
}

void qzContactComboDataSet::SetJobFilter(long jobId) {
  if (jobId == jobId_) return;
  // Must come before JobGroupIDs, which looks the job up by `jobId_`.
  jobId_ = jobId;
  qzJobChangeInfo info;
  info.jobId = jobId;
  JobGroupIDs(info.contactListGroupId, info.distributionListGroupId);
  // All contacts stay all contacts whatever the job.
  if (!allContacts_) FilterOnGroup(info.contactListGroupId);
  // Walks a copy, since a call-back may add or remove call-backs and so move the vector's
  // elements. `info` is local, so its pointer holds only during the call.
  const auto callbacks = callbacks_;
  for (const auto& [number, callback] : callbacks) {
    if (callback) (void)callback(&info);
  }
}

int qzContactComboDataSet::SetJobFilterChangeCallback(const JobChangeCallback& callback) {
  // Numbers start at 1 and are not used again: after adding three and removing number 2, the next
  // is 4.
  callbacks_.emplace_back(++lastCallback_, callback);
  return lastCallback_;
}

void qzContactComboDataSet::RemoveJobFilterChangeCallback(int number) {
  std::erase_if(callbacks_, [number](const auto& entry) { return entry.first == number; });
}
