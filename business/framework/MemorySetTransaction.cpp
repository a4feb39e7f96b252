/*
 * Wraps the data layer's transaction calls for one group, which is fixed at construction. The flag
 * started_ is set only when Begin itself opens the transaction, and Commit and Rollback act only
 * while it is set. A joined transaction is therefore left to whoever opened it.
 */
#include "business/framework/MemorySetTransaction.h"

#include "com/ptr.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "vyDataAccess.h"
#include "vycommon/status.h"
#include "vycommon/xio.h"

namespace {

// The transaction group that the data source opened its files in; 0 when
// it was given none.
short GroupOf(vyMiddleLayerDataAccess::IDataSource* dataSource) {
  CComQIPtr<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> grouped(dataSource);
  CComPtr<IUnknown> given;
  // Group 0 also covers a null data source and a failed call, so construction reports no error.
  if (!grouped || FAILED(grouped->get_TransactionGroupInitializer(&given)) || !given) return 0;
  CComQIPtr<vyTransactionGroup::ITransactionGroupInitializer> initializer(given.p);
  short group = 0;
  if (!initializer || FAILED(initializer->get_TransactionGroup(&group))) return 0;
  return group;
}

}  // namespace

CMemorySetTransaction::CMemorySetTransaction(vyMiddleLayerDataAccess::IDataSource* dataSource)
    : group_(GroupOf(dataSource)) {}

CMemorySetTransaction::~CMemorySetTransaction() { Rollback(); }

HRESULT CMemorySetTransaction::Begin() {
  if (xio_in_transaction(group_)) return S_OK;
  if (xio_start_transaction(group_) != vyioStatus::Success) return E_FAIL;
  started_ = true;
  return S_OK;
}

HRESULT CMemorySetTransaction::Commit() {
  if (!started_) return S_OK;
  // Cleared before the commit, so the destructor's Rollback does nothing afterwards, even when the
  // commit fails and E_FAIL is returned.
  started_ = false;
  return xio_commit_transaction(group_) == vyioStatus::Success ? S_OK : E_FAIL;
}

void CMemorySetTransaction::Rollback() {
  if (!started_) return;
  started_ = false;
  (void)xio_rollback_transaction(group_);
}
