// The job server's job list over the master file of its data connection.
#pragma once

#include "com/atlbase.h"
#include "suite/QzJobServer.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"

// Exposes the job list as a COM object with two queries, one handing out a pair collection of jobs
// and one turning a job id into a name. Automation clients reach both through IDispatch, mapped to
// IqzListJob, while IRequireDataConnection exposes the data-connection side of the object.
class CqzListJob : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CqzListJob, &QzJobServer::CLSID_qzListJob>,
                   public IDispatchImpl<QzJobServer::IqzListJob>,
                   public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(QzJobServer::CLSID_qzListJob, QzJobServer::kListJobProgId, "Job List")
  VY_COM_INTERFACES(CqzListJob,
                    VY_COM_ENTRY(QzJobServer::IqzListJob),
                    VY_COM_ENTRY2(IDispatch, QzJobServer::IqzListJob),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT GetJobList(vyComUtils::IPairCollection** jobs) override;
  HRESULT GetJobName(long jobId, BSTR* name) override;
};
