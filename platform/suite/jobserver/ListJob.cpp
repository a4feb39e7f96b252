/*
 * Answers requests for the jobs of a data folder from its master file. Each call opens the file
 * itself and reads through a JobRows cursor, so no state is kept between calls. GetJobList walks
 * the whole table by job id into a collection of pairs, id as key and display text as value;
 * GetJobName fetches a single job.
 */
#include "suite/jobserver/ListJob.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/masterfile.h"
#include "vycommon/controlfile.h"
#include "vycommon/cursor.h"
#include "vycommon/textvalues.h"

namespace {

// The module's jobs: the job table of its master file, by job id.
constexpr short kJobTable = 1;
constexpr short kJobsById = 0;
constexpr short kJobNumberCode = 16;
// The same code that RowLock::Take gives for a row that does not exist.
constexpr HRESULT kNoSuchJob = static_cast<HRESULT>(0x8044033C);

// A job's columns as the list shows them, bound to a cursor on the job table.
class JobRows {
 public:
  // The attached members receive the columns of each fetched row, so Id and DisplayText describe
  // the latest successful fetch and mean nothing before one.
  explicit JobRows(const vyioDataFile& master) : cursor_(master, kJobTable, kJobsById) {
    (void)cursor_.AttachColumn(QStringLiteral("JID"), id_);
    (void)cursor_.AttachColumn(QStringLiteral("JNUM"), number_);
    (void)cursor_.AttachColumn(QStringLiteral("JDESC"), description_);
  }

  vyioStatus::Status First() { return cursor_.FetchFirst(false); }
  vyioStatus::Status Next() { return cursor_.FetchNext(false); }
  vyioStatus::Status Find(long id) {
    // The bound id doubles as the search key, so it has to be set before the fetch.
    id_ = id;
    return cursor_.FetchEQ(false);
  }

  long Id() const { return id_.Value(); }
  // "number - description", the number as the company shows job numbers.
  QString DisplayText() const {
    // Both texts go in with one call, so a description that itself contains "%1" is left as it is.
    return QStringLiteral("%1 - %2").arg(xk_key_format::Of(kJobNumberCode).Format(number_.Value()),
                                        description_.Value());
  }

 private:
  vyioCursor cursor_;
  vyNum<long> id_;
  vyAlpha number_;
  vyAlpha description_;
};

}  // namespace

HRESULT CqzListJob::GetJobList(vyComUtils::IPairCollection** jobs) {
  if (!jobs) return E_POINTER;
  *jobs = nullptr;
  vysuite::FolderDataFile master;
  if (const auto status = vysuite::OpenMasterFile(master, DataFolder()); status != vyioStatus::Success)
    return vyioStatus::ConvertToHRESULT(status);
  // The list stays in a local pointer until it is complete: an early return releases it and the
  // caller's pointer remains null.
  CComPtr<vyComUtils::IPairCollection> list;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_INPROC_SERVER, &list);
  if (FAILED(hr)) return hr;
  // Declared after the file it reads, so the cursor is destroyed first.
  JobRows job(master);
  // With no jobs the loop body never runs, and the caller gets an empty collection with S_OK.
  for (auto status = job.First(); status == vyioStatus::Success; status = job.Next()) {
    CComPtr<vyComUtils::IPair> pair;
    hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_INPROC_SERVER, &pair);
    if (FAILED(hr)) return hr;
    pair->put_Key(CComBSTR(QString::number(job.Id())));
    pair->put_Value(CComVariant(job.DisplayText()));
    long index = -1;
    hr = list->Add(pair, &index);
    if (FAILED(hr)) return hr;
  }
  *jobs = list.Detach();
  return S_OK;
}

// On success the caller owns the string and frees it with SysFreeString; on failure it is null.
HRESULT CqzListJob::GetJobName(long jobId, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  vysuite::FolderDataFile master;
  if (const auto status = vysuite::OpenMasterFile(master, DataFolder()); status != vyioStatus::Success)
    return vyioStatus::ConvertToHRESULT(status);
  JobRows job(master);
  if (job.Find(jobId) != vyioStatus::Success) return kNoSuchJob;
  *name = SysAllocStringFromQString(job.DisplayText());
  return S_OK;
}
