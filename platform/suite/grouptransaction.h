// One data-file transaction of a transaction group, rolled back when it goes
// away uncommitted, so that a failure or an exception between Start and
// Commit leaves the group's files as they were.
#pragma once

#include "vycommon/status.h"

namespace vysuite {

class GroupTransaction {
 public:
  explicit GroupTransaction(short group) : group_(group) {}
  ~GroupTransaction();
  GroupTransaction(const GroupTransaction&) = delete;
  GroupTransaction& operator=(const GroupTransaction&) = delete;

  // 19 when the group has a transaction open or another writer holds a file.
  [[nodiscard]] vyioStatus::Status Start();
  [[nodiscard]] vyioStatus::Status Commit();
  [[nodiscard]] vyioStatus::Status Rollback();

 private:
  short group_;
  bool open_ = false;
};

}  // namespace vysuite
