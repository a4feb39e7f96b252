// The one data-file transaction around a memory set's update: every save
// and delete of the set's members is written together or not at all.  The
// transaction is the one of the data source's transaction group; when the
// caller opened that group's transaction already (a business object saving
// itself and its sets), the update joins it and the caller commits.
#pragma once

#include "com/types.h"

namespace vyMiddleLayerDataAccess {
struct IDataSource;
}

class CMemorySetTransaction {
 public:
  explicit CMemorySetTransaction(vyMiddleLayerDataAccess::IDataSource* dataSource);
  // Rolls back a transaction that this object started and did not commit.
  ~CMemorySetTransaction();
  CMemorySetTransaction(const CMemorySetTransaction&) = delete;
  CMemorySetTransaction& operator=(const CMemorySetTransaction&) = delete;

  // Starts the group's transaction, or joins the one open; E_FAIL when the
  // data layer cannot start one.
  [[nodiscard]] HRESULT Begin();
  // Commits the transaction this object started (nothing for one joined).
  [[nodiscard]] HRESULT Commit();
  // Undoes the transaction this object started (nothing for one joined:
  // the caller's failure path rolls it back).
  void Rollback();

  short Group() const { return group_; }

 private:
  short group_ = 0;
  bool started_ = false;
};
