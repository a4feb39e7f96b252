// The job server's job list: the module's jobs (the job table of the data
// folder's master file) as pairs (key: the job's id as decimal text, value:
// "number - description"), the jobs that the module's job fields offer.
#pragma once

#include "suite/vyComUtils.h"

namespace QzJobServer {

struct IqzListJob : IDispatch {
  virtual HRESULT GetJobList(vyComUtils::IPairCollection** jobs) = 0;
  // The display text of a job by its id; 0x8044033C when there is none.
  virtual HRESULT GetJobName(long jobId, BSTR* name) = 0;
};

inline constexpr CLSID CLSID_qzListJob = MakeGuid("79708B36-1D02-48A7-90AA-F727684AF39A");
inline constexpr char kListJobProgId[] = "QzJobServer.qzListJob";

}  // namespace QzJobServer

template <> inline constexpr IID IIDOf<QzJobServer::IqzListJob> = MakeGuid("0B36E6F8-ADC3-4F62-BF08-201D3DC0EA7A");

VY_DISPATCH_TABLE(QzJobServer::IqzListJob,
                  DispMethod<&QzJobServer::IqzListJob::GetJobList>("GetJobList", 1),
                  DispMethod<&QzJobServer::IqzListJob::GetJobName>("GetJobName", 2))
