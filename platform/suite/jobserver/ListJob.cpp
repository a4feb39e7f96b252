#include "suite/jobserver/ListJob.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/jobcostdata/store.h"

namespace {

QString DisplayText(const vysuite::jc::Row& job) {
  return QStringLiteral("%1 - %2").arg(job.Text(QStringLiteral("JobID")), job.Text(QStringLiteral("Name")));
}

}  // namespace

HRESULT CqzListJob::GetJobList(vyComUtils::IPairCollection** jobs) {
  if (!jobs) return E_POINTER;
  *jobs = nullptr;
  HRESULT hr = S_OK;
  const auto rows =
      vysuite::jc::TableStore(DataFolder(), vysuite::jc::TableNamed(vysuite::jc::kJobs)).Select({}, &hr);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::IPairCollection> list;
  hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_INPROC_SERVER, &list);
  if (FAILED(hr)) return hr;
  for (const auto& job : rows) {
    CComPtr<vyComUtils::IPair> pair;
    hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_INPROC_SERVER, &pair);
    if (FAILED(hr)) return hr;
    pair->put_Key(CComBSTR(QString::number(job.Integer(QStringLiteral("JobIndex")))));
    pair->put_Value(CComVariant(DisplayText(job)));
    long index = -1;
    hr = list->Add(pair, &index);
    if (FAILED(hr)) return hr;
  }
  *jobs = list.Detach();
  return S_OK;
}

HRESULT CqzListJob::GetJobName(long jobId, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  HRESULT hr = S_OK;
  const auto job = vysuite::jc::TableStore(DataFolder(), vysuite::jc::TableNamed(vysuite::jc::kJobs))
                       .Find({{QStringLiteral("JobIndex"), vyioValue::FromInteger(jobId)}}, &hr);
  if (!job) return FAILED(hr) ? hr : static_cast<HRESULT>(0x8044033C);
  *name = SysAllocStringFromQString(DisplayText(*job));
  return S_OK;
}
