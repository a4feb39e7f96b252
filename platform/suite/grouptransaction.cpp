/*
 * Tracks in one flag whether a transaction is still to be ended, so that Commit, Rollback and the
 * destructor do not end it twice.
 */
#include "suite/grouptransaction.h"

#include "vycommon/xio.h"

namespace vysuite {

GroupTransaction::~GroupTransaction() {
  if (open_) xio_rollback_transaction(group_);
}

vyioStatus::Status GroupTransaction::Start() {
  const auto status = vyioStatus::Convert(xio_start_transaction(group_));
  open_ = status == vyioStatus::Success;
  return status;
}

vyioStatus::Status GroupTransaction::Commit() {
  if (!open_) return vyioStatus::NoTransaction;
  // Cleared before the commit runs, so the destructor attempts no rollback after a failed commit.
  open_ = false;
  return vyioStatus::Convert(xio_commit_transaction(group_));
}

vyioStatus::Status GroupTransaction::Rollback() {
  if (!open_) return vyioStatus::NoTransaction;
  open_ = false;
  return vyioStatus::Convert(xio_rollback_transaction(group_));
}

}  // namespace vysuite
