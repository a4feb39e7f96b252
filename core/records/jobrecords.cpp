#include "core/records/jobrecords.h"

#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "hqm/terminology.h"
#include "qzcolumns.h"
#include "qzfilespecs.h"

namespace {

// Not a namespace-scope constant: records may be made while the library loads.
QString MasterFile() { return QStringLiteral("QZM"); }

}  // namespace

template <>
const vyChoiceItems* hqmVYEnumItems<JobData::JobStatusEnum>() {
  static const vyChoiceItems items{{JobData::JobStatusOpen, QStringLiteral("Open")},
                                   {JobData::JobStatusInactive, QStringLiteral("Inactive")},
                                   {JobData::JobStatusClosed, QStringLiteral("Closed")}};
  return &items;
}

// ---- JobData

JobData::JobData() : qzData(MasterFile(), QZM_JOB, qzColumn::JID), JSTATUS(JobStatusOpen) { AddColumns(); }

JobData::JobData(const JobData& other)
    : qzData(other.FileCode(), other.TableID(), other.IdColumns()),
      JID(other.JID), JNUM(other.JNUM), JDESC(other.JDESC), JNAME(other.JNAME), JSTATUS(other.JSTATUS),
      JSECID(other.JSECID), JTYPE(other.JTYPE), JSIZE(other.JSIZE), JMARKET(other.JMARKET), JUDESC(other.JUDESC),
      JESTSDT(other.JESTSDT), JESTCDT(other.JESTCDT), JESTDUR(other.JESTDUR), JREVSDT(other.JREVSDT),
      JREVCDT(other.JREVCDT), JREVDUR(other.JREVDUR), JACTSDT(other.JACTSDT), JACTCDT(other.JACTCDT),
      JACTDUR(other.JACTDUR), JADDR1(other.JADDR1), JADDR2(other.JADDR2), JCITY(other.JCITY), JSTATE(other.JSTATE),
      JZIP(other.JZIP), JSPHN(other.JSPHN), JFPHN(other.JFPHN), JPHN(other.JPHN), JSCOPE(other.JSCOPE),
      JCOMETH(other.JCOMETH), JSCSND(other.JSCSND), JSCFWD(other.JSCFWD), JSDEFCN(other.JSDEFCN),
      JRDAYS(other.JRDAYS), JRDEFCN(other.JRDEFCN), JCNTLST(other.JCNTLST), JDSTLST(other.JDSTLST),
      JDUAL(other.JDUAL) {
  AddColumns();
}

JobData::JobData(const JobKeyData& key) : JobData() { JID = key.JID; }

JobData::~JobData() = default;

void JobData::AddColumns() {
  const std::pair<const QString&, vyData*> columns[] = {
      {qzColumn::JID, &JID},         {qzColumn::JNUM, &JNUM},       {qzColumn::JDESC, &JDESC},     {qzColumn::JNAME, &JNAME},
      {qzColumn::JSTATUS, &JSTATUS}, {qzColumn::JSECID, &JSECID},   {qzColumn::JTYPE, &JTYPE},     {qzColumn::JSIZE, &JSIZE},
      {qzColumn::JMARKET, &JMARKET}, {qzColumn::JUDESC, &JUDESC},   {qzColumn::JESTSDT, &JESTSDT}, {qzColumn::JESTCDT, &JESTCDT},
      {qzColumn::JESTDUR, &JESTDUR}, {qzColumn::JREVSDT, &JREVSDT}, {qzColumn::JREVCDT, &JREVCDT}, {qzColumn::JREVDUR, &JREVDUR},
      {qzColumn::JACTSDT, &JACTSDT}, {qzColumn::JACTCDT, &JACTCDT}, {qzColumn::JACTDUR, &JACTDUR}, {qzColumn::JADDR1, &JADDR1},
      {qzColumn::JADDR2, &JADDR2},   {qzColumn::JCITY, &JCITY},     {qzColumn::JSTATE, &JSTATE},   {qzColumn::JZIP, &JZIP},
      {qzColumn::JSPHN, &JSPHN},     {qzColumn::JFPHN, &JFPHN},     {qzColumn::JPHN, &JPHN},       {qzColumn::JSCOPE, &JSCOPE},
      {qzColumn::JCOMETH, &JCOMETH}, {qzColumn::JSCSND, &JSCSND},   {qzColumn::JSCFWD, &JSCFWD},   {qzColumn::JSDEFCN, &JSDEFCN},
      {qzColumn::JRDAYS, &JRDAYS},   {qzColumn::JRDEFCN, &JRDEFCN}, {qzColumn::JCNTLST, &JCNTLST}, {qzColumn::JDSTLST, &JDSTLST},
      {qzColumn::JDUAL, &JDUAL}};
  for (const auto& [id, value] : columns) AddColumn(id, value);
}

// ---- key buffers

JobKeyData::JobKeyData(const vyNum<long>& id) : qzData(MasterFile(), QZM_JOB, qzColumn::JID), JID(id) {
  AddColumns();
}
JobKeyData::JobKeyData(const JobData& job) : JobKeyData(job.JID) {}
JobKeyData::JobKeyData(const JobKeyData& other) : JobKeyData(other.JID) {}
void JobKeyData::AddColumns() { AddColumn(qzColumn::JID, &JID); }

JobCFKeyData::JobCFKeyData(const vyNum<long>& id)
    : qzData(MasterFile(), QZM_JOB_CUSTOM_FIELDS, qzColumn::JCFID), JCFID(id) {
  AddColumns();
}
JobCFKeyData::JobCFKeyData(const JobData& job) : JobCFKeyData(job.JID) {}
JobCFKeyData::JobCFKeyData(const JobCFKeyData& other) : JobCFKeyData(other.JCFID) {}
void JobCFKeyData::AddColumns() { AddColumn(qzColumn::JCFID, &JCFID); }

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
    if (id == 624) {
      message.SetMajorHelpId(605);
      message.SetMinorHelpId(624);
    }
    message.Display(hqmStyleOK);
    return;
  }
  const QString text = hqmTerminology::Current()->Replace(
      QStringLiteral("Cannot save %1 because this <16> could not be read (%2, data-file status %3).")
          .arg(documentName, vyioStatus::Describe(status))
          .arg(static_cast<int>(status)));
  hqmMessageBox(text, QStringLiteral("Cannot Save Document"), hqmStyleOK);
}

}  // namespace

bool Job::ConcurrencyCheckStart(const QString& name) {
  vyioStatus::Status status;
  try {
    status = FetchEQ(true);
  } catch (const x_abort_exception&) {
    status = vyioStatus::Failed;
  }
  if (status == vyioStatus::Success) return true;
  ShowJobCheckFailure(status, name);
  return false;
}

void Job::ConcurrencyCheckEnd() { Unlock(); }

QString Job::FormatAddress() const {
  const JobData& job = Data();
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
  bool cityOrState = false;
  if (!job.JCITY.IsNull()) {
    text += job.JCITY.Format();
    if (!job.JSTATE.IsNull()) text += QStringLiteral(", ") + job.JSTATE.Format();
    cityOrState = true;
  } else if (!job.JSTATE.IsNull()) {
    text += job.JSTATE.Format();
    cityOrState = true;
  }
  if (job.JZIP.IsNull()) return text;
  if (cityOrState) text += u' ';
  return text + job.JZIP.Format();
}

// ---- job contacts

JobContactData::JobContactData() : qzData(MasterFile(), QZM_JOB_CONTACT, qzColumn::JCLJID + u';' + qzColumn::JCLID) {
  AddColumns();
}

JobContactData::JobContactData(const JobContactData& other)
    : qzData(other.FileCode(), other.TableID(), other.IdColumns()),
      JCLJID(other.JCLJID), JCLID(other.JCLID), JCLCNID(other.JCLCNID), JCLTITL(other.JCLTITL),
      JCLROLE(other.JCLROLE), JCLPHN(other.JCLPHN), JCLMPHN(other.JCLMPHN), JCLFAX(other.JCLFAX),
      JCLSS(other.JCLSS), JCLJNUM(other.JCLJNUM) {
  AddColumns();
}

JobContactData::JobContactData(const JobContactKeyData& key) : JobContactData() {
  JCLJID = key.JCLJID;
  JCLID = key.JCLID;
}

JobContactData::~JobContactData() = default;

void JobContactData::AddColumns() {
  AddColumn(qzColumn::JCLJID, &JCLJID);
  AddColumn(qzColumn::JCLID, &JCLID);
  AddColumn(qzColumn::JCLCNID, &JCLCNID);
  AddColumn(qzColumn::JCLTITL, &JCLTITL);
  AddColumn(qzColumn::JCLROLE, &JCLROLE);
  AddColumn(qzColumn::JCLPHN, &JCLPHN);
  AddColumn(qzColumn::JCLMPHN, &JCLMPHN);
  AddColumn(qzColumn::JCLFAX, &JCLFAX);
  AddColumn(qzColumn::JCLSS, &JCLSS);
  AddColumn(qzColumn::JCLJNUM, &JCLJNUM);
}

JobContactKeyData::JobContactKeyData(const vyNum<long>& jobId, const vyNum<long>& contactId)
    : qzData(MasterFile(), QZM_JOB_CONTACT, qzColumn::JCLJID + u';' + qzColumn::JCLID),
      JCLJID(jobId),
      JCLID(contactId) {
  AddColumns();
}
JobContactKeyData::JobContactKeyData(const JobContactData& contact)
    : JobContactKeyData(contact.JCLJID, contact.JCLID) {}
JobContactKeyData::JobContactKeyData(const JobContactKeyData& other) : JobContactKeyData(other.JCLJID, other.JCLID) {}

void JobContactKeyData::AddColumns() {
  AddColumn(qzColumn::JCLJID, &JCLJID);
  AddColumn(qzColumn::JCLID, &JCLID);
}

JobContact::JobContact(const vyioDataFile& file, short indexId)
    : qzCursor<JobContactData>(file, QZM_JOB_CONTACT, indexId) {}

JobContact::~JobContact() = default;
