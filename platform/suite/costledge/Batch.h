// A batch of writes to the job-cost file: transactions, numbered when the
// batch is committed, and other rows that go in with them.  Commit writes
// everything in one data-file transaction, so that a batch is in the file
// whole or not at all, also when the process dies on the way.
#pragma once

#include "suite/jobcostdata/store.h"

#include <vector>

namespace vysuite::costledge {

class Batch {
 public:
  // `transactions`: the table the transactions go to; `group`: the
  // transaction group of the batch's own opens of the file.
  Batch(const jc::Table& transactions, short group) : transactions_(transactions), group_(group) {}

  bool IsOpen() const { return open_; }
  // Writes the batch in another transaction group: a transaction that a
  // writer has open in that group (a save the batch belongs to) is joined,
  // and its owner commits or rolls back the batch with its own writes.
  void JoinGroup(short group) { group_ = group; }
  void Open();
  void Abandon();
  void AddTransaction(jc::Row row) { rows_.push_back(std::move(row)); }
  // A row of another table written with the batch (replacing the row of its
  // key); a later write of the same key wins.
  void AddWrite(const jc::Table& table, jc::Row row) { writes_.push_back({&table, std::move(row)}); }
  long PendingCount() const { return static_cast<long>(rows_.size()); }

  // The last pending write of a table whose columns hold the criteria.
  const jc::Row* PendingWrite(const jc::Table& table, const jc::Criteria& criteria) const;
  // Writes the pending writes of one table now (in a transaction of their
  // own) and forgets them.
  [[nodiscard]] HRESULT FlushWrites(const QString& folder, const jc::Table& table);
  // Writes the batch (its number: one above the largest on file) and
  // closes it; on failure nothing is written and the batch stays open.
  [[nodiscard]] HRESULT Commit(const QString& folder, long* batch);
  // What a commit or flush in `folder` that answered `hr` met, for the
  // person: another program holding the job-cost file (named, with whose
  // program it is where the system can tell); empty when `hr` tells no
  // more than itself.
  QString WhyNotWritten(const QString& folder, HRESULT hr) const;

 private:
  struct Write {
    const jc::Table* table;
    jc::Row row;
  };
  // Runs `write` on the open file inside one transaction of the group,
  // waiting for other programs' holds of the file one busy wait at most in
  // all (vycommon/heldwait.h), and none once the program was asked to end;
  // inside the group's open transaction when it has one.
  template <class WriteAll>
  HRESULT InTransaction(const QString& folder, WriteAll writeAll);

  const jc::Table& transactions_;
  short group_;
  bool open_ = false;
  std::vector<jc::Row> rows_;
  std::vector<Write> writes_;
};

}  // namespace vysuite::costledge
