#include "suite/costledge/Batch.h"

#include "suite/folderfile.h"
#include "suite/grouptransaction.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/heldwait.h"
#include "vycommon/xio.h"

#include <QDir>

#include <optional>

namespace vysuite::costledge {
namespace {

bool matches(const jc::Row& row, const jc::Criteria& criteria) {
  for (const auto& [column, value] : criteria) {
    jc::Row wanted;
    wanted.Set(column, value);
    if (row.Text(column) != wanted.Text(column)) return false;
  }
  return true;
}

}  // namespace

void Batch::Open() {
  Abandon();
  open_ = true;
}

void Batch::Abandon() {
  open_ = false;
  rows_.clear();
  writes_.clear();
}

const jc::Row* Batch::PendingWrite(const jc::Table& table, const jc::Criteria& criteria) const {
  for (auto write = writes_.rbegin(); write != writes_.rend(); ++write)
    if (write->table == &table && matches(write->row, criteria)) return &write->row;
  return nullptr;
}

template <class WriteAll>
HRESULT Batch::InTransaction(const QString& folder, WriteAll writeAll) {
  // The open, every start and the commit wait for other programs' holds of
  // the file within one wait, however many tries are made.
  const vyioHeldWaitAct act;
  FolderDataFile file(0, 0, 0, group_);
  const vyioStatus::Status opened = file.OpenIn(folder, transactions_.fileCode, true);
  if (opened != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(opened);
  GroupTransaction transaction(group_);
  vyioStatus::Status started = transaction.Start();
  // The group's own open transaction: written in it, committed by its owner.
  if (started == vyioStatus::TransactionActive && xio_in_transaction(group_)) return writeAll(file);
  // Another writer holds the file: tried again while the act's wait lasts.
  while (started == vyioStatus::TransactionActive && vyioHeldWait::Step(file.Path())) started = transaction.Start();
  if (started != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(started);
  if (const HRESULT hr = writeAll(file); FAILED(hr)) return hr;  // rolled back by the guard
  return vyioStatus::ConvertToHRESULT(transaction.Commit());
}

HRESULT Batch::FlushWrites(const QString& folder, const jc::Table& table) {
  std::vector<Write> flushed, kept;
  for (Write& write : writes_) (write.table == &table ? flushed : kept).push_back(std::move(write));
  const HRESULT hr = InTransaction(folder, [&](const vyioDataFile& file) {
    for (const Write& write : flushed)
      if (const HRESULT written = jc::TableStore(folder, *write.table).Write(file, write.row); FAILED(written))
        return written;
    return S_OK;
  });
  if (FAILED(hr)) kept.insert(kept.end(), flushed.begin(), flushed.end());
  writes_ = std::move(kept);
  return hr;
}

HRESULT Batch::Commit(const QString& folder, long* batch) {
  const jc::TableStore store(folder, transactions_);
  long number = 0;
  const HRESULT hr = InTransaction(folder, [&](const vyioDataFile& file) {
    // The table is kept in batch order: its last row holds the largest
    // batch number, so every row of this batch has a new key.
    HRESULT read = S_OK;
    const std::optional<jc::Row> last = store.Last(file, &read);
    if (FAILED(read)) return read;
    number = (last ? last->Integer(QStringLiteral("Batch")) : 0) + 1;
    long sequence = 0;
    for (jc::Row row : rows_) {
      row.SetInteger(QStringLiteral("Batch"), number);
      row.SetInteger(QStringLiteral("Sequence"), ++sequence);
      if (const HRESULT written = store.Insert(file, row); FAILED(written)) return written;
    }
    for (const Write& write : writes_)
      if (const HRESULT written = jc::TableStore(folder, *write.table).Write(file, write.row); FAILED(written))
        return written;
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  Abandon();
  if (batch) *batch = number;
  return S_OK;
}

QString Batch::WhyNotWritten(const QString& folder, HRESULT hr) const {
  if (hr != vyioStatus::ConvertToHRESULT(vyioStatus::TransactionActive)) return {};
  return vyioWhyBusy(QDir(folder).filePath(vyioFileKinds::FileName(transactions_.fileCode)));
}

}  // namespace vysuite::costledge
