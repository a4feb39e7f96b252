/*
 * Carries the guard's state through the group's transaction calls. The commit and rollback calls
 * are reached from Started alone, and the state is Idle before either runs, so the destructor
 * never ends a transaction a second time.
 */
#include "core/datafiles/qzfiletransaction.h"

#include "vycommon/xio.h"

qzFileTransaction::~qzFileTransaction() { Rollback(); }

vyioStatus::Status qzFileTransaction::Start() {
  if (state_ == Started) return vyioStatus::Success;
  const auto status = vyioStatus::Convert(xio_start_transaction(group_));
  state_ = status == vyioStatus::Success ? Started : status == vyioStatus::TransactionActive ? Waiting : Idle;
  return status;
}

vyioStatus::Status qzFileTransaction::Commit() {
  if (state_ != Started) return vyioStatus::Success;
  state_ = Idle;
  return vyioStatus::Convert(xio_commit_transaction(group_));
}

vyioStatus::Status qzFileTransaction::Rollback() {
  if (state_ != Started) return vyioStatus::Success;
  state_ = Idle;
  return vyioStatus::Convert(xio_rollback_transaction(group_));
}
