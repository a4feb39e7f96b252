/*
 * Runs the two batches as a pair, with one flag per manager recording whether its batch is still
 * open. Open sets the flags, Commit clears each one as its batch is written, and the destructor
 * abandons whatever is still flagged.
 */
#include "business/shared/TransactionBatches.h"

#include "suite/dataaccess/vyTransactionGroup.h"

namespace {

// A manager that takes no transaction group writes in its own.
HRESULT JoinGroup(IUnknown* manager, IUnknown* group) {
  CComQIPtr<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> taker(manager);
  if (!taker || !group) return S_OK;
  return taker->put_TransactionGroupInitializer(group);
}

}  // namespace

CTransactionBatches::CTransactionBatches(IUnknown* jobCost, IUnknown* contracts, IUnknown* group)
    : jobCost_(jobCost), contracts_(contracts), group_(group) {}

CTransactionBatches::~CTransactionBatches() {
  if (contractsOpen_) (void)contracts_->AbandonBatch();
  if (jobCostOpen_) (void)jobCost_->AbandonBatch();
}

HRESULT CTransactionBatches::Open() {
  if (!jobCost_) return E_INVALIDARG;
  HRESULT hr = JoinGroup(jobCost_, group_);
  if (SUCCEEDED(hr) && contracts_) hr = JoinGroup(contracts_, group_);
  if (SUCCEEDED(hr)) hr = jobCost_->OpenBatch();
  jobCostOpen_ = SUCCEEDED(hr);
  if (FAILED(hr) || !contracts_) return hr;
  hr = contracts_->OpenBatch();
  contractsOpen_ = SUCCEEDED(hr);
  return hr;
}

HRESULT CTransactionBatches::Commit() {
  long batch = 0;
  // A failure here leaves both flags as they were, so the destructor abandons the contract batch
  // along with this one. If the contract batch fails later, only that batch is left to abandon.
  HRESULT hr = jobCostOpen_ ? jobCost_->CommitBatch(&batch) : S_OK;
  if (FAILED(hr)) return hr;
  jobCostOpen_ = false;
  if (!contractsOpen_) return S_OK;
  hr = contracts_->CommitBatch(&batch);
  if (SUCCEEDED(hr)) contractsOpen_ = false;
  return hr;
}
