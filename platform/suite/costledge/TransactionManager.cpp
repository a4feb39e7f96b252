/*
 * Checks what callers hand to the job-cost and contract managers and turns it into pending rows of
 * their batch. A change to a commitment item or a job looks for the row among the pending writes
 * first and then in the file, alters a copy and adds the whole row to the batch, so that several
 * changes to one key build on each other. The rows reach the file when the batch is committed, or
 * earlier for commitment items when ApplyCommitmentChanges flushes them. The lock on a commitment
 * is kept apart from the batch.
 */
#include "suite/costledge/TransactionManager.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "suite/comerror.h"
#include "suite/costledge/TransactionData.h"

namespace {

using vysuite::jc::Row;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

// The transaction groups of the managers' own opens of the job-cost file.
constexpr short kJobCostBatchGroup = 31558;
// Like the group above, it applies until put_TransactionGroupInitializer gives the manager another
// one.
constexpr short kContractBatchGroup = 31559;

// Compared in LockCommitment, where a lock held elsewhere is an answer and not a failure.
const HRESULT kRecordLocked = vyioStatus::ConvertToHRESULT(vyioStatus::RecordLocked);

vyioValue text(const QString& value) { return vyioValue::FromText(value); }

// A commitment item made for a commitment change, from its transaction data.
Row newCommitmentItem(const Row& fields, const QString& commitment, long number) {
  Row item;
  item.SetText(QStringLiteral("CommitmentID"), commitment);
  item.SetInteger(QStringLiteral("ItemNumber"), number);
  // Pairs of item column and transaction field: the item's JobID comes from the field Job, for
  // example.
  const std::pair<const char*, const char*> copied[] = {
      {"JobID", "Job"},           {"ExtraID", "Extra"},         {"CostCodeID", "CostCode"},
      {"CategoryID", "Category"}, {"Description", "Description"}, {"TaxGroup", "TaxGroupID"},
      {"UnitCost", "UnitCost"},   {"UnitDescription", "UnitDescription"}};
  // A field without a value in the transaction leaves its column unset in the new item.
  for (const auto& [column, field] : copied)
    if (const vyioValue* value = fields.Value(QString::fromLatin1(field))) item.Set(QString::fromLatin1(column), *value);
  return item;
}

}  // namespace

// ---- job-cost manager

CJCTransactionManager::CJCTransactionManager()
    : TransactionBatchImpl(vysuite::jc::kTransactions, kJobCostBatchGroup) {}

// Destroys lock_, so a commitment still locked is given up just as UnlockCommitment would do it.
CJCTransactionManager::~CJCTransactionManager() = default;

HRESULT CJCTransactionManager::Fail(HRESULT hr, const QString& text) const {
  return vysuite::ReportError(hr, QString::fromLatin1(Costledge::kJCTransactionManagerProgId), text);
}

// ProcessTransaction adds the row only after this succeeds, so a refused transaction leaves the
// batch as it was.
HRESULT CJCTransactionManager::TakeTransaction(IUnknown* data, Row* row) const {
  CComQIPtr<Costledge::IJCTransactionData> transaction(data);
  if (!transaction) return Fail(E_INVALIDARG, QStringLiteral("This is not a job-cost transaction."));
  *row = vysuite::costledge::FieldsOf(transaction);
  if (row->Text(QStringLiteral("Job")).isEmpty())
    return Fail(E_INVALIDARG, QStringLiteral("A job-cost transaction needs its job."));
  return S_OK;
}

// Writes nothing and leaves the batch open; the rows go to the file with CommitBatch.
HRESULT CJCTransactionManager::CloseTransactions() {
  return batch_.IsOpen() ? S_OK : Fail(E_FAIL, QStringLiteral("No batch is open."));
}

std::optional<Row> CJCTransactionManager::CommitmentItem(const QString& commitment, long number) const {
  const vysuite::jc::Criteria key{{QStringLiteral("CommitmentID"), text(commitment)},
                                  {QStringLiteral("ItemNumber"), vyioValue::FromInteger(number)}};
  const auto& items = TableNamed(vysuite::jc::kCommitmentItems);
  // The pending row goes before the one on file, because it will replace that row when it is
  // written.
  if (const Row* pending = batch_.PendingWrite(items, key)) return *pending;
  return TableStore(DataFolder(), items).Find(key);
}

// Starts at the largest number on file and steps over pending items that follow it without a gap.
// With 3 on file and 4 and 5 pending, it finds 4 and 5, misses 6 and answers 5. New items are
// numbered one above the answer, which makes them follow on.
long CJCTransactionManager::LargestItemNumber(const QString& commitment) const {
  const auto& items = TableNamed(vysuite::jc::kCommitmentItems);
  long largest = vysuite::jc::LargestValue(DataFolder(), items, QStringLiteral("ItemNumber"),
                                           {{QStringLiteral("CommitmentID"), text(commitment)}});
  while (batch_.PendingWrite(items, {{QStringLiteral("CommitmentID"), text(commitment)},
                                     {QStringLiteral("ItemNumber"), vyioValue::FromInteger(largest + 1)}}))
    ++largest;
  return largest;
}

// CommitmentItem 0 asks for a new item; another number must name an item that is pending or on
// file. The row only joins the batch here, and index receives its item number, not its CCOIndex.
HRESULT CJCTransactionManager::UpdateCommitmentItemCCOIndexes(long statusBits, IUnknown* data, long* index) {
  if (!index) return E_POINTER;
  *index = 0;
  if (!batch_.IsOpen()) return Fail(E_FAIL, QStringLiteral("No batch is open."));
  CComQIPtr<Costledge::IJCTransactionData> transaction(data);
  if (!transaction) return Fail(E_INVALIDARG, QStringLiteral("This is not a job-cost transaction."));
  const Row fields = vysuite::costledge::FieldsOf(transaction);
  const QString commitment = fields.Text(QStringLiteral("Commitment"));
  HRESULT hr = S_OK;
  if (!TableStore(DataFolder(), TableNamed(vysuite::jc::kCommitments))
           .Find({{QStringLiteral("CommitmentID"), text(commitment)}}, &hr))
    return Fail(hr, QStringLiteral("There is no commitment \"%1\".").arg(commitment));
  const long number = fields.Integer(QStringLiteral("CommitmentItem"));
  std::optional<Row> item;
  if (number != 0) {
    item = CommitmentItem(commitment, number);
    if (!item) return Fail(VYIO_E_NO_SUCH_ROW, QStringLiteral("The commitment has no item %1.").arg(number));
  } else {
    item = newCommitmentItem(fields, commitment, LargestItemNumber(commitment) + 1);
  }
  // A new item takes the document ID whatever the status bits say; an existing item keeps its
  // CCOIndex unless CommitmentChangeReindex is set.
  if (number == 0 || (statusBits & Costledge::CommitmentChangeReindex))
    item->SetInteger(QStringLiteral("CCOIndex"), fields.Integer(QStringLiteral("CCODDocumentID")));
  *index = item->Integer(QStringLiteral("ItemNumber"));
  batch_.AddWrite(TableNamed(vysuite::jc::kCommitmentItems), std::move(*item));
  return S_OK;
}

// Sends the pending commitment items to the file ahead of the batch; transactions and job rows
// stay pending. After success AbandonBatch no longer drops the items; after a failure they are
// still pending and can be applied again.
HRESULT CJCTransactionManager::ApplyCommitmentChanges() {
  if (!batch_.IsOpen()) return Fail(E_FAIL, QStringLiteral("No batch is open."));
  const HRESULT hr = batch_.FlushWrites(DataFolder(), TableNamed(vysuite::jc::kCommitmentItems));
  return FAILED(hr) ? Fail(hr, NotWritten(QStringLiteral("The commitment changes"), hr)) : S_OK;
}

std::optional<Row> CJCTransactionManager::Job(const QString& job) const {
  const vysuite::jc::Criteria criteria{{QStringLiteral("JobID"), text(job)}};
  const auto& jobs = TableNamed(vysuite::jc::kJobs);
  // Looking here first lets get_CompletionDate answer a date that was put in the same batch and is
  // not yet committed.
  if (const Row* pending = batch_.PendingWrite(jobs, criteria)) return *pending;
  return TableStore(DataFolder(), jobs).Find(criteria);
}

// Needs no open batch, unlike the put; the job then comes from the file.
HRESULT CJCTransactionManager::get_CompletionDate(BSTR job, DATE* date) {
  if (!date) return E_POINTER;
  *date = 0;
  const auto row = Job(QStringFromBSTR(job));
  if (!row) return Fail(VYIO_E_NO_SUCH_ROW, QStringLiteral("There is no job \"%1\".").arg(QStringFromBSTR(job)));
  *date = row->Real(QStringLiteral("RevisedCompletionDate"));
  return S_OK;
}

// Carries the whole job row with one column changed, because the write replaces the row of its
// key: a row with the date alone would lose the other columns.
HRESULT CJCTransactionManager::put_CompletionDate(BSTR job, DATE date) {
  if (!batch_.IsOpen()) return Fail(E_FAIL, QStringLiteral("No batch is open."));
  auto row = Job(QStringFromBSTR(job));
  if (!row) return Fail(VYIO_E_NO_SUCH_ROW, QStringLiteral("There is no job \"%1\".").arg(QStringFromBSTR(job)));
  row->SetReal(QStringLiteral("RevisedCompletionDate"), date);
  batch_.AddWrite(TableNamed(vysuite::jc::kJobs), std::move(*row));
  return S_OK;
}

HRESULT CJCTransactionManager::LockCommitment(BSTR commitment, long* inUse) {
  if (!inUse) return E_POINTER;
  *inUse = Costledge::CommitmentInUse;
  // The earlier lock goes first, whether or not the new one is obtained, so a manager holds one
  // commitment at most.
  lock_.reset();
  Row key;
  key.SetText(QStringLiteral("CommitmentID"), QStringFromBSTR(commitment));
  const HRESULT hr =
      vysuite::jc::RowLock::Take(DataFolder(), TableNamed(vysuite::jc::kCommitments), key, &lock_);
  // A commitment locked elsewhere gives S_OK with CommitmentInUse, so callers must look at inUse
  // and not just at the result.
  if (hr == kRecordLocked) return S_OK;
  if (FAILED(hr))
    return Fail(hr, QStringLiteral("The commitment \"%1\" cannot be locked.").arg(QStringFromBSTR(commitment)));
  *inUse = Costledge::CommitmentLockedForCaller;
  return S_OK;
}

// S_FALSE tells that there was no lock to release; it still passes SUCCEEDED.
HRESULT CJCTransactionManager::UnlockCommitment() {
  const bool held = lock_ != nullptr;
  lock_.reset();
  return held ? S_OK : S_FALSE;
}

// ---- contracts manager

CCNTransactionManager::CCNTransactionManager()
    : TransactionBatchImpl(vysuite::jc::kContractTransactions, kContractBatchGroup) {}

HRESULT CCNTransactionManager::Fail(HRESULT hr, const QString& text) const {
  return vysuite::ReportError(hr, QString::fromLatin1(Costledge::kCNTransactionManagerProgId), text);
}

// Follows the job-cost steps, with Contract as the field that must not be empty.
HRESULT CCNTransactionManager::TakeTransaction(IUnknown* data, Row* row) const {
  CComQIPtr<Costledge::ICNTransactionData> transaction(data);
  if (!transaction) return Fail(E_INVALIDARG, QStringLiteral("This is not a contract transaction."));
  *row = vysuite::costledge::FieldsOf(transaction);
  if (row->Text(QStringLiteral("Contract")).isEmpty())
    return Fail(E_INVALIDARG, QStringLiteral("A contract transaction needs its contract."));
  return S_OK;
}
