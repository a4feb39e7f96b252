/*
 * Adds contact ids to a job's contact list in the master file, skipping those already listed. A
 * job id above 0 must be set through put_JobID first. AddNewContacts then copies the collection
 * into a plain string list and hands it to AddToList, which checks the job, reads its present rows
 * and inserts the new ones within one write unit.
 */
#include "suite/contacts/JobContactList.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "suite/comerror.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/masterfile.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/openfile.h"
#include "vycommon/textvalues.h"

#include <QSet>

namespace {

constexpr short kJobTable = 1;
constexpr short kJobContactTable = 2;
// The transaction group of the list's own opens of the master file.
constexpr short kJobContactListGroup = 31556;

// The contact ids of a string collection, in order.
HRESULT ReadIds(vyComUtils::IStringCollection* collection, QStringList& ids) {
  // Stops at the first item that fails and returns its error; ids may then hold the items before
  // it, so callers must check the result before using the list.
  long count = 0;
  HRESULT hr = collection->get_Count(&count);
  for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
    CComBSTR id;
    hr = collection->Item(i, &id);
    if (SUCCEEDED(hr)) ids << id.ToQString();
  }
  return hr;
}

}  // namespace

HRESULT CJobContactList::Fail(HRESULT hr, const QString& text) const {
  return vysuite::ReportError(hr, QString::fromLatin1(vyJobContactList::kJobContactListProgId), text);
}

HRESULT CJobContactList::Initialize(long commandId) {
  commandId_ = commandId;
  return S_OK;
}

HRESULT CJobContactList::put_JobID(long jobId) {
  if (jobId <= 0) return Fail(E_INVALIDARG, QStringLiteral("A job id must be above 0."));
  jobId_ = jobId;
  return S_OK;
}

HRESULT CJobContactList::get_JobID(long* jobId) {
  if (!jobId) return E_POINTER;
  *jobId = jobId_;
  return S_OK;
}

HRESULT CJobContactList::AddNewContacts(vyComUtils::IStringCollection* contactIds) {
  if (!contactIds) return E_INVALIDARG;
  if (jobId_ <= 0) return Fail(E_FAIL, QStringLiteral("No job is set for the job contact list."));
  QStringList ids;
  if (const HRESULT hr = ReadIds(contactIds, ids); FAILED(hr)) return hr;
  // Aborts in the data file code are thrown; they are turned into an HRESULT here because no C++
  // exception may cross a COM method.
  try {
    return AddToList(ids);
  } catch (const x_abort_exception& error) {
    return Fail(VYIO_E_ABORT, vyioDescribeAbort(error));
  }
}

HRESULT CJobContactList::AddToList(const QStringList& contactIds) {
  vysuite::FolderDataFile file(0, 0, 0, kJobContactListGroup);
  auto status = vysuite::OpenMasterFile(file, DataFolder());
  if (status != vyioStatus::Success)
    return Fail(vyioStatus::ConvertToHRESULT(status), QStringLiteral("The master file could not be opened: %1.")
                                                         .arg(vyioStatus::Describe(status)));
  // Started before the job and its rows are read, so that the checks, the line numbering and the
  // inserts belong to one unit. Commit is reached only when no insert has failed.
  vyioWriteUnit unit(*file.OpenFile());
  if ((status = unit.StartStatus()) != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);

  vyNum<long> jobId(jobId_);
  vyioCursor jobs(file, kJobTable, 0);
  jobs.AttachColumn(QStringLiteral("JID"), jobId);
  if (jobs.FetchEQ(false) != vyioStatus::Success)
    return Fail(E_FAIL, QStringLiteral("Job %1 is not on file.").arg(jobId_));

  vyNum<long> listJob(jobId_), line;
  vyAlpha contact;
  vyioCursor list(file, kJobContactTable, 0);
  list.AttachColumn(QStringLiteral("JCLJID"), listJob);
  list.AttachColumn(QStringLiteral("JCLID"), line);
  list.AttachColumn(QStringLiteral("JCLCNID"), contact);
  QSet<QString> listed;
  long lastLine = 0;
  // Each fetch refills the attached listJob, line and contact; the walk ends at the first row of
  // another job.
  for (status = list.FetchGE(false); status == vyioStatus::Success && listJob.Value() == jobId_;
       status = list.FetchNext(false)) {
    listed.insert(contact.Value());
    lastLine = std::max(lastLine, line.Value());
  }
  status = vyioStatus::Success;
  for (const QString& id : contactIds) {
    if (id.isEmpty() || listed.contains(id)) continue;
    list.Initialize();
    listJob = jobId_;
    line = ++lastLine;
    contact = id;
    if ((status = list.Insert()) != vyioStatus::Success) break;
    // Noting the id at once keeps a repeat in the same call out: for "B", "B" only the first is
    // inserted.
    listed.insert(id);
  }
  if (status == vyioStatus::Success) status = unit.Commit();
  if (status != vyioStatus::Success)
    return Fail(vyioStatus::ConvertToHRESULT(status), QStringLiteral("The job contact list could not be written: %1.")
                                                         .arg(vyioStatus::Describe(status)));
  return S_OK;
}
