/*
 * Adds a job to the master file and the job-cost file through a small window. The COM object
 * collects a number and description, Prepare fixes the folder, and SetUpJob runs the window, whose
 * Save calls SaveNewJob. That function checks the input, then writes both files in one group
 * transaction, trying again when a key is taken. Job numbers are shown formatted but checked and
 * stored unformatted. The saved name travels back through the window to get_NewName.
 */
#include "suite/jobcost/JobSetup.h"

#include "com/bstr.h"
#include "suite/grouptransaction.h"
#include "suite/jobcostdata/store.h"
#include "suite/masterfile.h"
#include "vycommon/controlfile.h"
#include "vycommon/cursor.h"
#include "vycommon/textvalues.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr short kMasterJobTable = 1;
constexpr short kMasterJobsById = 0;
constexpr short kMasterJobsByNumber = 1;
constexpr short kOpenJob = 1;
constexpr short kAskFirst = -1;
// Job numbers: their key code, and their greatest stored length.
constexpr short kJobNumberCode = 16;
constexpr int kLongestJobNumber = 12;
// Another user may take the id we counted; we count again a few times.
constexpr int kSaveAttempts = 5;
// The master file and the job-cost file take the new job in one transaction.
constexpr short kJobSetupGroup = 31560;

// Takes the id from the last row in id order. With no job on file the answer is 0, so the first
// job gets id 1.
long LastJobId(const vyioDataFile& master) {
  vyioCursor jobs(master, kMasterJobTable, kMasterJobsById);
  vyNum<long> id;
  if (jobs.FetchLast() != vyioStatus::Success || jobs.GetColumnData(QStringLiteral("JID"), id) != vyioStatus::Success)
    return 0;
  return id.Value();
}

// Expects the unformatted number, since that is what InsertJob puts in JNUM.
bool NumberOnFile(const vyioDataFile& master, const QString& stored) {
  vyioCursor jobs(master, kMasterJobTable, kMasterJobsByNumber);
  jobs.Initialize();
  (void)jobs.SetColumnData(QStringLiteral("JNUM"), vyAlpha(stored));
  return jobs.SeekEQ() == vyioStatus::Success;
}

// Sets the columns first and stops at the first that fails, so a partly filled row is never
// inserted. A DuplicateKey from Insert reaches the retry loop in SaveNewJob.
vyioStatus::Status InsertJob(const vyioDataFile& master, long id, const QString& stored, const QString& description,
                             const QString& name) {
  vyioCursor jobs(master, kMasterJobTable, kMasterJobsById);
  jobs.Initialize();
  // Held by pointer because the value types differ and SetColumnData takes them through their
  // base, vyData.
  const std::pair<const char*, std::unique_ptr<vyData>> columns[] = {
      {"JID", std::make_unique<vyNum<long>>(id)},
      {"JNUM", std::make_unique<vyAlpha>(stored)},
      {"JDESC", std::make_unique<vyAlpha>(description)},
      {"JNAME", std::make_unique<vyAlpha>(name)},
      {"JSTATUS", std::make_unique<vyNum<short>>(kOpenJob)},
      {"JCOMETH", std::make_unique<vyBool>(true)},
      {"JDUAL", std::make_unique<vyBool>(true)},
  };
  for (const auto& [column, value] : columns) {
    if (const auto status = jobs.SetColumnData(QLatin1String(column), *value); status != vyioStatus::Success)
      return status;
  }
  return jobs.Insert();
}

const vysuite::jc::Table& JobCostJobs() { return vysuite::jc::TableNamed(vysuite::jc::kJobs); }

// The longest job number that the job-cost file keeps.
int JobCostNumberLength() {
  const vysuite::jc::Column* number = JobCostJobs().Find(QStringLiteral("JobID"));
  // Without a JobID column in the table's declaration, the general limit of 12 applies.
  return number ? number->length : kLongestJobNumber;
}

// Sets the job up in the job-cost file, after its last job; a job of that
// number that job costing has already is kept as it is.
HRESULT SetUpInJobCost(const QString& folder, const vyioDataFile& jobCost, const QString& stored,
                       const QString& description) {
  const vysuite::jc::TableStore jobs(folder, JobCostJobs());
  HRESULT result = S_OK;
  const auto existing = jobs.Select(jobCost, {{QStringLiteral("JobID"), vyioValue::FromText(stored)}}, &result);
  // Returns a failed look-up as an error, and a job already there as success without writing.
  if (FAILED(result) || !existing.empty()) return result;
  const auto last = jobs.Last(jobCost, &result);
  if (FAILED(result)) return result;
  vysuite::jc::Row job;
  // A last index of 41 gives 42; an empty table starts at 1.
  job.SetInteger(QStringLiteral("JobIndex"), last ? last->Integer(QStringLiteral("JobIndex")) + 1 : 1);
  job.SetText(QStringLiteral("JobID"), stored);
  job.SetText(QStringLiteral("Name"), description);
  // Counterpart of JDUAL in the master row, so both files mark the job as dual.
  job.SetInteger(QStringLiteral("Dual"), 1);
  job.SetInteger(QStringLiteral("NewCOMethod"), 1);
  return jobs.Write(jobCost, job);
}

// The window: the job's number and description, and why a save failed.
class JobSetupWindow : public QDialog {
 public:
  JobSetupWindow(QWidget* parent, QString folder, const vysuite::NewJob& start)
      : QDialog(parent), folder_(std::move(folder)) {
    setObjectName(QStringLiteral("JobSetupWindow"));
    setWindowTitle(QStringLiteral("Job Setup"));
    number_ = new QLineEdit(start.number, this);
    number_->setObjectName(QStringLiteral("JobNumber"));
    description_ = new QLineEdit(start.description, this);
    description_->setObjectName(QStringLiteral("JobDescription"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->setStyleSheet(QStringLiteral("color: #b00020"));
    problem_->setWordWrap(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Job &number:"), number_);
    fields->addRow(QStringLiteral("&Description:"), description_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so Save runs the override below, which decides whether the
    // window closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(problem_);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumSize(360, 150);
    (start.number.isEmpty() ? number_ : description_)->setFocus();
  }

  // Saves; a job that cannot be saved keeps the window open with the reason.
  void accept() override {
    // Trimmed here, so a description of blanks alone is refused as missing.
    const QString problem =
        vysuite::SaveNewJob(folder_, {number_->text().trimmed(), description_->text().trimmed()}, &name_);
    // Set on success as well, which clears the reason left by an earlier try.
    problem_->setText(problem);
    if (problem.isEmpty()) QDialog::accept();
  }

  QString SavedName() const { return result() == QDialog::Accepted ? name_ : QString(); }

 private:
  QString folder_;
  // Owned by the window through Qt's parent link, like the other widgets, and so not deleted here.
  QLineEdit* number_;
  QLineEdit* description_;
  QLabel* problem_;
  QString name_;
};

}  // namespace

namespace vysuite {

// Input checks come before any file is opened. Inside the loop an early return needs no clean-up
// of its own: the destructor of GroupTransaction rolls back what the pass has written to either
// file.
QString SaveNewJob(const QString& folder, const NewJob& job, QString* name) {
  const xk_key_format format = xk_key_format::Of(kJobNumberCode);
  const QString stored = format.Unformat(job.number);
  if (stored.isEmpty()) return QStringLiteral("Enter the job number.");
  // The smallest limit wins: with limits of 12, 10 and 15 a number may have 10 characters. They
  // apply to the unformatted number.
  const int longest = std::min<int>({kLongestJobNumber, format.width, JobCostNumberLength()});
  if (stored.size() > longest) return QStringLiteral("A job number has at most %1 characters.").arg(longest);
  if (job.description.isEmpty()) return QStringLiteral("Enter the job's description.");
  // Both files and the transaction use the same group number, so one commit or rollback covers
  // both.
  FolderDataFile master(0, 0, 0, kJobSetupGroup);
  if (const auto status = OpenMasterFile(master, folder); status != vyioStatus::Success)
    return QStringLiteral("The master file cannot be opened (status %1).").arg(status);
  // Must come before OpenIn, which creates a missing job-cost file from its declared tables.
  jc::DeclareFiles();
  FolderDataFile jobCost(0, 0, 0, kJobSetupGroup);
  if (const auto status = jobCost.OpenIn(folder, QLatin1String(jc::kJobCostFile), true); status != vyioStatus::Success)
    return QStringLiteral("The job-cost file cannot be opened (status %1).").arg(status);
  const QString shown = format.Format(stored);
  // Description "Warehouse" and shown number "12-004" give "Warehouse (12-004)".
  const QString jobName = job.description + QStringLiteral(" (") + shown + QStringLiteral(")");
  // Starts as DuplicateKey only to enter the loop, since that status is what keeps it going.
  vyioStatus::Status status = vyioStatus::DuplicateKey;
  for (int attempt = 0; attempt < kSaveAttempts && status == vyioStatus::DuplicateKey; ++attempt) {
    // Made anew in each pass, so a failed pass is rolled back before the next one starts.
    GroupTransaction transaction(kJobSetupGroup);
    if (status = transaction.Start(); status != vyioStatus::Success) break;
    // Asked again in each pass, because another user may have added this number since the last
    // one.
    if (NumberOnFile(master, stored)) return QStringLiteral("Job %1 is on file already.").arg(shown);
    // With 87 as the highest id this tries 88. If 88 has been taken meanwhile, the next pass reads
    // the highest id again.
    status = InsertJob(master, LastJobId(master) + 1, stored, job.description, jobName);
    // Goes to the loop's condition: DuplicateKey leads to another pass while attempts remain, any
    // other status ends the loop.
    if (status != vyioStatus::Success) continue;
    // Not tried again: returning here also undoes the master row just inserted.
    if (const HRESULT hr = SetUpInJobCost(folder, jobCost, stored, job.description); FAILED(hr))
      return QStringLiteral("The job could not be set up in job costing (0x%1).")
          .arg(static_cast<unsigned>(hr), 8, 16, QChar(u'0'));
    status = transaction.Commit();
  }
  if (status != vyioStatus::Success) return QStringLiteral("The job could not be saved (status %1).").arg(status);
  // Written only after the commit, so the caller's text stays untouched when the save fails.
  if (name) *name = jobName;
  return {};
}

QString RunJobSetupWindow(QWidget* parent, const QString& folder, const NewJob& start) {
  JobSetupWindow window(parent, folder, start);
  (void)window.exec();
  // SavedName checks the dialog's result itself, so the value of exec is not needed.
  return window.SavedName();
}

}  // namespace vysuite

HRESULT CJCJobSetup::put_Description(BSTR description) {
  description_ = QStringFromBSTR(description);
  return S_OK;
}

// Kept as it comes; SetUpJob formats it for the window.
HRESULT CJCJobSetup::put_JobNumber(BSTR number) {
  number_ = QStringFromBSTR(number);
  return S_OK;
}

// The task and control ids are accepted and ignored, as the set-up uses neither.
HRESULT CJCJobSetup::put_TaskID(short) { return S_OK; }
HRESULT CJCJobSetup::put_ControlID(long) { return S_OK; }

HRESULT CJCJobSetup::Prepare() {
  // SetUpJob uses this remembered folder, so a changed data connection counts only after another
  // Prepare.
  folder_ = DataFolder();
  // Opened only as a test; SaveNewJob opens the file again for itself.
  vysuite::FolderDataFile master;
  prepared_ = !folder_.isEmpty() && vysuite::OpenMasterFile(master, folder_) == vyioStatus::Success;
  return prepared_ ? S_OK : E_FAIL;
}

HRESULT CJCJobSetup::CanSetUp() { return prepared_ ? S_OK : S_FALSE; }

HRESULT CJCJobSetup::get_AskFirst(short* ask) {
  if (!ask) return E_POINTER;
  *ask = kAskFirst;
  return S_OK;
}

HRESULT CJCJobSetup::SetUpJob() {
  if (!prepared_) return E_UNEXPECTED;
  const xk_key_format format = xk_key_format::Of(kJobNumberCode);
  // Replaced on each run, so cancelling also clears the name from an earlier save.
  newName_ = vysuite::RunJobSetupWindow(nullptr, folder_, {format.Format(number_), description_});
  return S_OK;
}

// The caller owns the returned string and frees it. It is empty until a job has been saved.
HRESULT CJCJobSetup::get_NewName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocStringFromQString(newName_);
  return S_OK;
}
