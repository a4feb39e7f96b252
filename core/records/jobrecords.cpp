/*
 * Implements the job and job-contact rows of the master file with their key buffers and cursors,
 * and the check that guards a save against a job that was deleted or is locked. The record classes
 * bind their members through static column tables, which also drive copying. For a save,
 * ConcurrencyCheckStart reads and locks the job through the cursor, and ConcurrencyCheckEnd gives
 * the lock back; a start that fails with a status has already told the user. FormatAddress works
 * on the row in the cursor's buffer and reads nothing from the file.
 */
#include "core/records/jobrecords.h"

#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "hqm/terminology.h"
#include "mfc/datafailure.h"
#include "qzcolumns.h"
#include "qzfilespecs.h"

template <>
const vyChoiceItems* hqmVYEnumItems<JobData::JobStatusEnum>() {
  // The list is a function-local static, so the returned pointer stays valid after the call and
  // must not be deleted. The numbers are the enum's own values, for example 1 for "Open"; a new
  // status needs an entry both here and in the enum.
  static const vyChoiceItems items{{JobData::JobStatusOpen, QStringLiteral("Open")},
                                   {JobData::JobStatusInactive, QStringLiteral("Inactive")},
                                   {JobData::JobStatusClosed, QStringLiteral("Closed")}};
  return &items;
}

// ---- JobData

const qzColumnTable<JobData>& JobData::ColumnTable() {
  // The order of the entries is the order in which the columns are bound, and the declaration of
  // the JOB table is made from those bound columns.
  static const qzColumnTable<JobData> table{
      QZ_COLUMN_OF(JobData, JID),     QZ_COLUMN_OF(JobData, JNUM),    QZ_COLUMN_OF(JobData, JDESC),
      QZ_COLUMN_OF(JobData, JNAME),   QZ_COLUMN_OF(JobData, JSTATUS), QZ_COLUMN_OF(JobData, JSECID),
      QZ_COLUMN_OF(JobData, JTYPE),   QZ_COLUMN_OF(JobData, JSIZE),   QZ_COLUMN_OF(JobData, JMARKET),
      QZ_COLUMN_OF(JobData, JUDESC),  QZ_COLUMN_OF(JobData, JESTSDT), QZ_COLUMN_OF(JobData, JESTCDT),
      QZ_COLUMN_OF(JobData, JESTDUR), QZ_COLUMN_OF(JobData, JREVSDT), QZ_COLUMN_OF(JobData, JREVCDT),
      QZ_COLUMN_OF(JobData, JREVDUR), QZ_COLUMN_OF(JobData, JACTSDT), QZ_COLUMN_OF(JobData, JACTCDT),
      QZ_COLUMN_OF(JobData, JACTDUR), QZ_COLUMN_OF(JobData, JADDR1),  QZ_COLUMN_OF(JobData, JADDR2),
      QZ_COLUMN_OF(JobData, JCITY),   QZ_COLUMN_OF(JobData, JSTATE),  QZ_COLUMN_OF(JobData, JZIP),
      QZ_COLUMN_OF(JobData, JSPHN),   QZ_COLUMN_OF(JobData, JFPHN),   QZ_COLUMN_OF(JobData, JPHN),
      QZ_COLUMN_OF(JobData, JSCOPE),  QZ_COLUMN_OF(JobData, JCOMETH), QZ_COLUMN_OF(JobData, JSCSND),
      QZ_COLUMN_OF(JobData, JSCFWD),  QZ_COLUMN_OF(JobData, JSDEFCN), QZ_COLUMN_OF(JobData, JRDAYS),
      QZ_COLUMN_OF(JobData, JRDEFCN), QZ_COLUMN_OF(JobData, JCNTLST), QZ_COLUMN_OF(JobData, JDSTLST),
      QZ_COLUMN_OF(JobData, JDUAL)};
  return table;
}

// A new job is open unless the caller says otherwise. The members exist before the constructor
// body runs, so Bind meets finished values.
JobData::JobData() : qzData(qzMasterFileCode(), QZM_JOB, qzColumn::JID), JSTATUS(JobStatusOpen) {
  ColumnTable().Bind(*this);
}
JobData::JobData(const JobData& other) : JobData() { ColumnTable().Copy(*this, other); }
// Only JID comes from the key. The other fields keep their starting values, so JSTATUS reads as
// open until the row has been fetched.
JobData::JobData(const JobKeyData& key) : JobData() { JID = key.JID; }
JobData& JobData::operator=(const JobData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
JobData::~JobData() = default;

// ---- key buffers

const qzColumnTable<JobKeyData>& JobKeyData::ColumnTable() {
  static const qzColumnTable<JobKeyData> table{QZ_COLUMN_OF(JobKeyData, JID)};
  return table;
}
// Uses the same table number and id column as JobData, so this small buffer can stand for a job
// where only its id is known.
JobKeyData::JobKeyData(const vyNum<long>& id) : qzData(qzMasterFileCode(), QZM_JOB, qzColumn::JID), JID(id) {
  ColumnTable().Bind(*this);
}
JobKeyData::JobKeyData(const JobData& job) : JobKeyData(job.JID) {}
JobKeyData::JobKeyData(const JobKeyData& other) : JobKeyData(other.JID) {}
JobKeyData& JobKeyData::operator=(const JobKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

const qzColumnTable<JobCFKeyData>& JobCFKeyData::ColumnTable() {
  static const qzColumnTable<JobCFKeyData> table{QZ_COLUMN_OF(JobCFKeyData, JCFID)};
  return table;
}
JobCFKeyData::JobCFKeyData(const vyNum<long>& id)
    : qzData(qzMasterFileCode(), QZM_JOB_CUSTOM_FIELDS, qzColumn::JCFID), JCFID(id) {
  ColumnTable().Bind(*this);
}
// The custom-field record carries the id of its job: job 7 has its custom fields under JCFID 7.
JobCFKeyData::JobCFKeyData(const JobData& job) : JobCFKeyData(job.JID) {}
JobCFKeyData::JobCFKeyData(const JobCFKeyData& other) : JobCFKeyData(other.JCFID) {}
JobCFKeyData& JobCFKeyData::operator=(const JobCFKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

// ---- Job

Job::Job(const vyioDataFile& file, short indexId) : qzCursor<JobData>(file, QZM_JOB, indexId) {}

Job::~Job() = default;

namespace {

// Tells the user why the job could not be checked: messages 624 (deleted by
// another user) and 625 (locked by another user) of the message catalogue;
// any other failure in a box of its own.
void ShowJobCheckFailure(vyioStatus::Status status, const QString& name) {
  const QString documentName = vyString::InitCaps(name);
  if (status == vyioStatus::NotFound || status == vyioStatus::RecordLocked) {
    hqmRCString message("Phrasebank");
    const UINT id = status == vyioStatus::NotFound ? 624 : 625;
    message.AddString(id);
    message.AddReplacement(documentName);
    // Only the message for a deleted job is given help ids here; the one for a locked job is shown
    // without them.
    if (id == 624) {
      message.SetMajorHelpId(605);
      message.SetMinorHelpId(624);
    }
    message.Display(hqmStyleOK);
    return;
  }
  // The arg call with two strings fills %1 and %2 in one pass and leaves %3 for the status number.
  // The terminology code is replaced last, on the completed text.
  const QString text = hqmTerminology::Current()->Replace(
      QStringLiteral("Cannot save %1 because this <16> could not be read (%2, data-file status %3).")
          .arg(documentName, vyioStatus::Describe(status))
          .arg(static_cast<int>(status)));
  hqmMessageBox(text, QStringLiteral("Cannot Save Document"), hqmStyleOK);
}

}  // namespace

bool Job::ConcurrencyCheckStart(const QString& name) {
  // Has no starting value, but each path that reaches the test below has set it: from FetchEQ, or
  // in the catch block.
  vyioStatus::Status status;
  try {
    // Looks for the job whose JID is in the buffer, so the caller must set that first; true asks
    // for the lock.
    status = FetchEQ(true);
  } catch (const x_abort_exception& failure) {
    // A file that cannot be read is said by the window whose event met it,
    // naming the file and what stands in its way (mfc/datafailure.h).
    if (vyIsFileFailure(failure)) throw;
    // Any other abort is turned into a plain status, so it takes the same way out as a failed read
    // and ends in the general message box.
    status = vyioStatus::Failed;
  }
  if (status == vyioStatus::Success) return true;
  ShowJobCheckFailure(status, name);
  return false;
}

// Must follow each ConcurrencyCheckStart that answered true, also when the save itself fails, or
// the job stays locked for others.
void Job::ConcurrencyCheckEnd() { Unlock(); }

QString Job::FormatAddress() const {
  const JobData& job = Data();
  // Worked out beforehand because it decides whether a street line is followed by a line break;
  // the text must not end in an empty line.
  const bool cityStateZipEmpty = job.JCITY.IsNull() && job.JSTATE.IsNull() && job.JZIP.IsNull();
  QString text;
  if (!job.JADDR1.IsNull()) {
    text += job.JADDR1.Format();
    if (job.JADDR2.IsNull() && cityStateZipEmpty) return text;
    text += QStringLiteral("\r\n");
  }
  if (!job.JADDR2.IsNull()) {
    text += job.JADDR2.Format();
    if (cityStateZipEmpty) return text;
    text += QStringLiteral("\r\n");
  }
  // Remembers whether the zip code needs a blank before it. With city "Town", state "ST" and zip
  // "123" the line is "Town, ST 123"; with state and zip it is "ST 123"; with the zip alone,
  // "123".
  bool cityOrState = false;
  if (!job.JCITY.IsNull()) {
    text += job.JCITY.Format();
    if (!job.JSTATE.IsNull()) text += QStringLiteral(", ") + job.JSTATE.Format();
    cityOrState = true;
  } else if (!job.JSTATE.IsNull()) {
    text += job.JSTATE.Format();
    cityOrState = true;
  }
  // Without a zip code the line ends after city or state, with no trailing blank. A job with no
  // address at all gives an empty text.
  if (job.JZIP.IsNull()) return text;
  if (cityOrState) text += u' ';
  return text + job.JZIP.Format();
}

// ---- job contacts

const qzColumnTable<JobContactData>& JobContactData::ColumnTable() {
  static const qzColumnTable<JobContactData> table{
      QZ_COLUMN_OF(JobContactData, JCLJID),  QZ_COLUMN_OF(JobContactData, JCLID),
      QZ_COLUMN_OF(JobContactData, JCLCNID), QZ_COLUMN_OF(JobContactData, JCLTITL),
      QZ_COLUMN_OF(JobContactData, JCLROLE), QZ_COLUMN_OF(JobContactData, JCLPHN),
      QZ_COLUMN_OF(JobContactData, JCLMPHN), QZ_COLUMN_OF(JobContactData, JCLFAX),
      QZ_COLUMN_OF(JobContactData, JCLSS),   QZ_COLUMN_OF(JobContactData, JCLJNUM)};
  return table;
}

// A contact row is identified by job and contact id together, so the same JCLID can occur in the
// lists of two jobs.
JobContactData::JobContactData()
    : qzData(qzMasterFileCode(), QZM_JOB_CONTACT, qzColumn::JCLJID + u';' + qzColumn::JCLID) {
  ColumnTable().Bind(*this);
}
JobContactData::JobContactData(const JobContactData& other) : JobContactData() { ColumnTable().Copy(*this, other); }
// Sets both halves of the id; with only one of them the record would not name a single row.
JobContactData::JobContactData(const JobContactKeyData& key) : JobContactData() {
  JCLJID = key.JCLJID;
  JCLID = key.JCLID;
}
JobContactData& JobContactData::operator=(const JobContactData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}
JobContactData::~JobContactData() = default;

const qzColumnTable<JobContactKeyData>& JobContactKeyData::ColumnTable() {
  static const qzColumnTable<JobContactKeyData> table{QZ_COLUMN_OF(JobContactKeyData, JCLJID),
                                                      QZ_COLUMN_OF(JobContactKeyData, JCLID)};
  return table;
}
// Both parameters have the same type, so the compiler does not notice if they are swapped: the job
// id comes first.
JobContactKeyData::JobContactKeyData(const vyNum<long>& jobId, const vyNum<long>& contactId)
    : qzData(qzMasterFileCode(), QZM_JOB_CONTACT, qzColumn::JCLJID + u';' + qzColumn::JCLID),
      JCLJID(jobId),
      JCLID(contactId) {
  ColumnTable().Bind(*this);
}
JobContactKeyData::JobContactKeyData(const JobContactData& contact)
    : JobContactKeyData(contact.JCLJID, contact.JCLID) {}
JobContactKeyData::JobContactKeyData(const JobContactKeyData& other) : JobContactKeyData(other.JCLJID, other.JCLID) {}
JobContactKeyData& JobContactKeyData::operator=(const JobContactKeyData& other) {
  ColumnTable().Copy(*this, other);
  return *this;
}

JobContact::JobContact(const vyioDataFile& file, short indexId)
    : qzCursor<JobContactData>(file, QZM_JOB_CONTACT, indexId) {}

JobContact::~JobContact() = default;
