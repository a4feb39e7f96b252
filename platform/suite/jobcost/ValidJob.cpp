/*
 * Looks up one job by number in a job-cost file the caller already holds open, and keeps one bit
 * about it for the getter to hand out. CheckJob has to run before get_JobFlags, which otherwise
 * answers 0.
 */
#include "suite/jobcost/ValidJob.h"

#include "com/bstr.h"
#include "suite/jobcostdata/tables.h"
#include "vycommon/xio.h"

namespace {

constexpr short kJobsTable = 2;
constexpr unsigned char kDualJob = 0x80;

}  // namespace

HRESULT CJCValidJob::CheckJob(short fileNumber, BSTR jobNumber) {
  // Cleared before anything can fail, so the flags of the job checked before cannot outlive a
  // failed check.
  jobFlags_ = 0;
  const short number = xio_num(fileNumber, 2, kJobsTable, QStringLiteral("JobID"));
  const short dual = xio_num(fileNumber, 2, kJobsTable, QStringLiteral("Dual"));
  if (!number || !dual) return E_INVALIDARG;
  x_value_def value;
  value.text = QStringFromBSTR(jobNumber);
  if (xio_put_field(fileNumber, number, value) != 0 ||
      xio_rd_record(fileNumber, kJobsTable, vysuite::jc::kJobsByNumber, 0) != 0)
    return S_FALSE;
  x_value_def flag;
  (void)xio_get_field(fileNumber, dual, flag);
  if (flag.number != 0 || flag.word != 0) jobFlags_ |= kDualJob;
  return S_OK;
}

HRESULT CJCValidJob::put_FlagA(short) { return S_OK; }
HRESULT CJCValidJob::put_FlagB(short) { return S_OK; }
HRESULT CJCValidJob::put_FlagC(short) { return S_OK; }

HRESULT CJCValidJob::get_JobFlags(unsigned char* flags) {
  if (!flags) return E_POINTER;
  *flags = jobFlags_;
  return S_OK;
}
