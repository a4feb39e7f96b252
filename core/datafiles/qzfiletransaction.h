// qzFileTransaction: the guard of one data-file transaction on a transaction
// group.  Start begins it, Commit makes it lasting, Rollback undoes it, and a
// guard that goes away while its transaction is open rolls it back, so that a
// failure or an exception between Start and Commit leaves the files as they
// were.
//
// A start answered 19 (the group has a transaction open already, or another
// writer holds a file) leaves the guard waiting: it takes no part -- its
// Commit and Rollback do nothing -- and a later Start tries again.
#pragma once

#include "vycommon/status.h"

class qzFileTransaction {
 public:
  enum State : long { Idle = 0, Started = 1, Waiting = 2 };

  explicit qzFileTransaction(short group) : group_(group) {}
  ~qzFileTransaction();
  qzFileTransaction(const qzFileTransaction&) = delete;
  qzFileTransaction& operator=(const qzFileTransaction&) = delete;

  // 0 without a call when started already; otherwise the status of the start.
  vyioStatus::Status Start();
  // Only when started: ends the transaction and answers its status; 0 otherwise.
  vyioStatus::Status Commit();
  vyioStatus::Status Rollback();

  State GetState() const { return state_; }
  short Group() const { return group_; }

 private:
  State state_ = Idle;
  short group_;
};
