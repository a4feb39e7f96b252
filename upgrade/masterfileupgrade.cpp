/*
 * Converts the master file in separate passes. For the jobs, UpgradeQZMJobCost opens the job-cost
 * file and server before copying starts, keeps them in one process-wide state while jobs are
 * converted, and closes them at the first copied record of another type. UpgradeDocumentTypeList
 * extends a custom list, and UpgradeQZMRecord copies the specification sections to each job. Which
 * steps run depends on the version the data comes from.
 */
#include "upgrade/masterfileupgrade.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/suite/qzcustomdescriptions.h"
#include "core/suite/qzpreferredjob.h"
#include "qzfilespecs.h"
#include "suite/eventlog.h"
#include "suite/vyJobSetup.h"
#include "upgrade/recordfields.h"
#include "upgrade/upgradecall.h"
#include "vycommon/controlfile.h"
#include "vycommon/customlists.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "win/eventlog.h"

#include <memory>

namespace {

constexpr short kDocumentTypeList = 639;
constexpr unsigned char kDualJobFlag = 0x80;
constexpr WORD kEventCategory = 4;
constexpr DWORD kEventId = 100;
constexpr char kEventSource[] = "Fieldbase";
constexpr char kListNotWritten[] =
    "The new document types could not be added to the list of document types (custom list 639). The upgrade goes "
    "on; add them to the list by hand.";

// From stage 1 of the jobs to the first stage-2 call of another record type.
struct JobCostUpgradeState {
  // Also the switch for the whole state: while it is false, the job passes do nothing, and while
  // it is true after a successful open, both members below are set.
  bool belowVersion9 = false;
  std::unique_ptr<vyioDataFile> jobCostMaster;
  CComPtr<Costrail::IJcValidJob2> job;
};

JobCostUpgradeState& State() {
  static JobCostUpgradeState state;
  return state;
}

// Starts from a closed state, so a second run never reuses an old file or server. Each early exit
// after a failure closes the state again, which turns the later job passes off.
short OpenJobCostForUpgrade(UpgradeCallInfo& info) {
  CloseJobCostForUpgrade();
  JobCostUpgradeState& state = State();
  // Only the major version counts: 8.9 needs the job-cost data, 9.0 does not.
  state.belowVersion9 = OldVersionOf(info).Major() < 9;
  if (!state.belowVersion9) return 0;
  state.jobCostMaster = std::make_unique<vyioDataFile>(1, 0);
  if (const short status = state.jobCostMaster->OpenPrenamed(QStringLiteral("JCM"))) {
    CloseJobCostForUpgrade();
    // A missing file, or a job-cost application that is not installed, is no failure: the upgrade
    // goes on without the dual-job flags. Only an installed application whose file will not open
    // is told to the user and ends in a status.
    if (status == vyioStatus::FileNotFound || !JobCostInstalled()) return 0;
    ShowUpgradeMessage(info,
                       "Access to the Zor Uzoz Master file is required in order to upgrade the Corvell master file.");
    return status;
  }
  if (CoCreateInstance(Costrail::CLSID_JcValidJob, nullptr, CLSCTX_INPROC_SERVER, &state.job) != S_OK || !state.job) {
    CloseJobCostForUpgrade();
    if (!JobCostInstalled()) return 0;
    ShowUpgradeMessage(info, "Cannot launch Zor Uzoz Server. Unable to upgrade the Corvell master file.");
    return 1;
  }
  (void)state.job->put_FlagA(0);
  (void)state.job->put_FlagC(0);
  (void)state.job->put_FlagB(0);
  return 0;
}

// A job that is a dual job in job cost is one here too; one converted from
// before 9.1.17 keeps the old change-order method no longer.
short SetJobCostFlags(UpgradeCallInfo& info) {
  JobCostUpgradeState& state = State();
  const RecordFields job(info.newFile, QZM_JOB);
  unsigned char flags = 0;
  // A job that job cost does not know, or whose flags cannot be read, is left unchanged and is no
  // error. Only bit 0x80 is tested: flags of 0x81 mark a dual job, 0x01 does not.
  if (state.job->CheckJob(state.jobCostMaster->FileNum(), CComBSTR(job.Text(QStringLiteral("JNUM")))) != S_OK ||
      state.job->get_JobFlags(&flags) != S_OK || !(flags & kDualJobFlag))
    return 0;
  if (const short status = job.PutFlag(QStringLiteral("JDUAL"), true)) return status;
  if (OldVersionOf(info) < vyBase::Version(9, 1, 17)) return job.PutFlag(QStringLiteral("JCOMETH"), false);
  return 0;
}

// Appends each document type that the list lacks (letter case counts);
// whether one was appended.
bool AppendMissingDocumentTypes(QString& text) {
  // The items are compared exactly as split, without trimming: for "Request,drawing" the name
  // "Drawing" is still appended, while "Request" is not.
  const QStringList items = text.split(QLatin1Char(','));
  bool appended = false;
  for (const char* name : {"Drawing", "Meeting Minutes", "Attachment", "JC Change Order", "Request", "Commitment CO",
                           "JC Commitment CO"}) {
    const QString item = QString::fromLatin1(name);
    if (items.contains(item)) continue;
    // An empty list gets its first name without a leading comma.
    if (!text.isEmpty()) text += QLatin1Char(',');
    text += item;
    appended = true;
  }
  return appended;
}

// Written to the event log with the status, and told to the user once, by
// the upgrade run's messages.
void ReportListNotWritten(UpgradeCallInfo& info, short status) {
  (void)vysuite::WriteSuiteEvent(EVENTLOG_WARNING_TYPE, kEventCategory, kEventId, QString::fromLatin1(kEventSource),
                                 QStringLiteral("%1 (status %2)").arg(QString::fromLatin1(kListNotWritten)).arg(status));
  ShowUpgradeMessage(info, kListNotWritten);
}

}  // namespace

// May be called at any time, also when nothing is open. The server object goes first, since it was
// working with the number of the file that is closed after it.
void CloseJobCostForUpgrade() {
  JobCostUpgradeState& state = State();
  state.belowVersion9 = false;
  state.job.Release();
  state.jobCostMaster.reset();
}

short UpgradeQZMJobCost(UpgradeCallInfo& info) {
  if (info.stage == kBeforeCopying && info.recordType == QZM_JOB) return OpenJobCostForUpgrade(info);
  // After the state is closed this test ends every further call, so the close below runs once for
  // each open.
  if (!State().belowVersion9 || info.stage != kWhileCopying) return 0;
  if (info.recordType == QZM_JOB) return SetJobCostFlags(info);
  CloseJobCostForUpgrade();
  return 0;
}

// Answers 0 in every case; a failed write is reported instead of returned.
short UpgradeDocumentTypeList(UpgradeCallInfo& info) {
  qzPreferredJob::DeleteInstance();
  SetCustomDescriptionDefaults();
  xcf_handle handle = nullptr;
  (void)xcf_init_handle(&handle);
  short status = 0;
  if (xcf_open(handle, vyPath::DataFolder(), 1, 1) == 0) {
    QString text = xk_get_custom_list(kDocumentTypeList);
    // The list is written only when a name was really added, so running this on a complete list
    // leaves the file alone.
    if (OldVersionOf(info) < vyBase::Version(9, 2, 24) && AppendMissingDocumentTypes(text)) {
      status = xcf_info_put_custom_list(handle, kDocumentTypeList, text);
      if (status == 0) status = xcf_write(handle);
    }
    (void)xcf_close(handle);
  }
  (void)xcf_term_handle(&handle);
  // The list only offers names to pick from: a list that could not be
  // written must not keep the folder from being upgraded.
  if (status != 0) ReportListNotWritten(info, status);
  return 0;
}

short UpgradeQZMRecord(UpgradeCallInfo& info) {
  // Version 9.4.0 itself still gets the copy.
  if (info.stage == kWhileCopying && info.recordType == QZM_JOB && OldVersionOf(info) <= vyBase::Version(9, 4, 0))
    return CopyJobSpecSections(info);
  return 0;
}

// Runs once for each converted job and walks all the old file's standard sections, so 3 jobs and
// 20 sections give 60 new records.
short CopyJobSpecSections(UpgradeCallInfo& info) {
  xio_rec_def sections;
  if (const short status = xio_get_rec_def(info.oldFile, QZM_SPEC_SECTION, sections)) return status;
  const RecordFields jobSections(info.newFile, QZM_JOB_SPEC_SECTION);
  const short jobIdField = jobSections.Number(QStringLiteral("JSID"));
  // Taken from the old file's current job before the walk starts, and written to each copy as its
  // link to that job.
  const double jobId = RecordFields(info.oldFile, QZM_JOB).Value(QStringLiteral("JID"));
  short status = xio_rd_first(info.oldFile, QZM_SPEC_SECTION);
  // One status drives both loops: the first failing call stops the field copy, skips the write and
  // ends the walk. Reading past the last section ends it the same way, and SectionCopyResult tells
  // the two apart.
  while (status == 0) {
    (void)xio_init_record(info.newFile, QZM_JOB_SPEC_SECTION);
    status = jobSections.PutValue(QStringLiteral("JSID"), jobId);
    for (short field = 0; status == 0 && field < sections.fieldCount; ++field) {
      x_value_def value;
      // Fields are matched by position, not by name: section field 0 goes right after JSID, field
      // 1 after that, and so on. The fields behind JSID must therefore keep the order of the
      // standard section's fields.
      status = xio_get_field(info.oldFile, static_cast<short>(sections.firstField + field), value);
      if (status == 0) status = xio_put_field(info.newFile, static_cast<short>(jobIdField + 1 + field), value);
    }
    if (status == 0) status = xio_wr_record(info.newFile, QZM_JOB_SPEC_SECTION);
    if (status == 0) status = xio_rd_next(info.oldFile, QZM_SPEC_SECTION);
  }
  return SectionCopyResult(status);
}
