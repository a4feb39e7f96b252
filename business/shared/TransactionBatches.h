// The job-cost and contract batches of one save.  Both managers are handed
// the save's transaction group first, so that the batches are written in
// the transaction the save has open: the event, its children, its totals
// and its cost transactions reach the files together or not at all.  A
// batch still open when the save stops is abandoned, so that the managers
// are ready for the next save.
#pragma once

#include "com/ptr.h"
#include "suite/Costledge.h"

class CTransactionBatches {
 public:
  // `jobCost` is required; `contracts` may be null.  `group` is the save's
  // transaction-group initializer.
  CTransactionBatches(IUnknown* jobCost, IUnknown* contracts, IUnknown* group);
  ~CTransactionBatches();
  CTransactionBatches(const CTransactionBatches&) = delete;
  CTransactionBatches& operator=(const CTransactionBatches&) = delete;

  // Joins the group and opens the job-cost batch, then the contract one.
  [[nodiscard]] HRESULT Open();
  // Writes the job-cost batch, then the contract one.
  [[nodiscard]] HRESULT Commit();

 private:
  CComQIPtr<Costledge::ITransactionBatch> jobCost_;
  CComQIPtr<Costledge::ITransactionBatch> contracts_;
  CComPtr<IUnknown> group_;
  bool jobCostOpen_ = false;
  bool contractsOpen_ = false;
};
