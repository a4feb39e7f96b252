// The data manager's record-level-security call-backs for the master file
// "QZM": its jobs are secured by the module's own job table, or, when the
// job-cost application is installed, by the job of the same number there.
#include "qzfilespecs.h"
#include "suite/jobcostdata/tables.h"
#include "upgrade/prenamedfileholder.h"
#include "upgrade/recordfields.h"
#include "upgrade/upgradecall.h"
#include "vycommon/rlscallbacks.h"
#include "vycommon/status.h"

namespace {

constexpr short kWriteSecurityId = 1;
constexpr qsizetype kSecurityIdLength = 81;
constexpr short kJobCostJobs = 2;
constexpr char kJobCostJobNumber[] = "JobID";
constexpr char kJobCostSecurityId[] = "SecurityID";

// Job-cost's record-level security of its master file becomes the master
// file's own.
unsigned char CopyEnabledState() {
  xio_rls_enabled_def source(QStringLiteral("JCM"), 1, 0);
  if (const short status = xio_rls_get_enabled_state(source, true)) return static_cast<unsigned char>(status);
  const xio_rls_enabled_def target(QStringLiteral("QZM"), 1, source.state);
  return static_cast<unsigned char>(xio_rls_set_enabled_def(target));
}

// The job number of the master-file job with that id, read into its buffer.
short ReadMasterJob(short master, double jobId, QString& number) {
  const RecordFields job(master, QZM_JOB);
  if (const short status = job.PutValue(QStringLiteral("JID"), jobId)) return status;
  if (const short status = xio_rd_record(master, QZM_JOB, 0, 0)) return status;
  number = job.Text(QStringLiteral("JNUM"));
  return 0;
}

short WriteJobCostSecurity(short jobCost, const QString& number, const QString& securityId) {
  const RecordFields job(jobCost, kJobCostJobs);
  if (const short status = job.PutText(QLatin1String(kJobCostJobNumber), number)) return status;
  if (const short status = xio_rd_record(jobCost, kJobCostJobs, vysuite::jc::kJobsByNumber, 1)) return status;
  short status = job.PutText(QLatin1String(kJobCostSecurityId), securityId);
  if (status == 0) status = xio_rep_record(jobCost, kJobCostJobs);
  (void)xio_unlock_record(jobCost, kJobCostJobs, 0);
  return status;
}

}  // namespace

extern "C" unsigned char rls_cb_setup_qzm_1(RlsSetupInfo* info) {
  if (!info) return 0;
  if (info->queryPass) {
    info->reserved = 0;
    if (JobCostInstalled()) {
      info->securedByOwnTable = 0;
      return 0;
    }
    info->securedByOwnTable = 1;
    info->tableName = "Job";
    return 1;
  }
  return JobCostInstalled() ? CopyEnabledState() : static_cast<unsigned char>(0);
}

extern "C" short rls_cb_indirect_qzm_1(RlsIndirectInfo* info) {
  if (!info || info->operation != kWriteSecurityId) return 1;
  const short jobCost = PrenamedFileHolder::JobCostMaster().Handle();
  const short master = PrenamedFileHolder::Master().Handle();
  QString number;
  if (const short status = ReadMasterJob(master, RlsJobIdOf(info->record), number)) return status;
  // A longer id would be cut into another job's security: refused.
  const QString securityId = QString::fromStdString(info->securityId);
  info->status = securityId.size() > kSecurityIdLength ? short(vyioStatus::Failed)
                                                       : WriteJobCostSecurity(jobCost, number, securityId);
  return info->status;
}

extern "C" short rls_cb_activate_indirect_writes(RlsActivateInfo* info) {
  if (!info) return 0;
  if (info->open) {
    (void)PrenamedFileHolder::JobCostMaster().Open();
    return PrenamedFileHolder::Master().Open();
  }
  (void)PrenamedFileHolder::JobCostMaster().Close();
  return PrenamedFileHolder::Master().Close();
}
