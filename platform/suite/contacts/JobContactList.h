// The job-contact list: adds the contacts that documents name to their job's
// contact list (table 2 of the master file: "JCLJID" the job, "JCLID" the
// line, "JCLCNID" the contact id), each contact once per job.
#pragma once

#include "com/atlbase.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"

#include <QStringList>

class CJobContactList
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CJobContactList, &vyJobContactList::CLSID_JobContactList>,
      public IDispatchImpl<vyJobContactList::IJobContactList, &IIDOf<vyJobContactList::IJobContactList>,
                           &vyJobContactList::LIBID_vyJobContactList>,
      public IDispatchImpl<vyJobContactList::IJobContactListJob, &IIDOf<vyJobContactList::IJobContactListJob>,
                           &vyJobContactList::LIBID_vyJobContactList>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyJobContactList::CLSID_JobContactList, vyJobContactList::kJobContactListProgId,
                              "Suite Job Contact List")
  VY_COM_INTERFACES(CJobContactList,
                    VY_COM_ENTRY(vyJobContactList::IJobContactList),
                    VY_COM_ENTRY2(IDispatch, vyJobContactList::IJobContactList),
                    VY_COM_ENTRY(vyJobContactList::IJobContactListJob),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT Initialize(long commandId) override;
  HRESULT AddNewContacts(vyComUtils::IStringCollection* contactIds) override;
  HRESULT put_JobID(long jobId) override;
  HRESULT get_JobID(long* jobId) override;

 private:
  HRESULT Fail(HRESULT hr, const QString& text) const;
  HRESULT AddToList(const QStringList& contactIds);

  long commandId_ = 0;
  long jobId_ = 0;
};
