// How a commitment change order becomes writable: the user's rights, the
// lock of its row (held by a data source of its own), and the lock of its
// commitment in job costing, so that no other user changes the commitment
// while the order is edited.
#include "business/commitments/CommitmentCO.h"

#include "business/commitments/CommitmentCOPolicies.h"
#include "business/framework/RowLockAnswer.h"
#include "suite/Costledge.h"

namespace {

using vyRowLock::HeldByAnotherUser;
using vyRowLock::kHoldRowLocks;

}  // namespace

HRESULT CCommitmentCO::EnableObjectForWrites(VARIANT_BOOL lock, IUnknown* transactionManager,
                                             QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CCommitmentCO::EnableObjectForWrites()";
  if (!status) return ReportMiddleLayerError<ICommitmentCO>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *status = qzcorosNOT_READONLY;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    bool rowLocked = false;
    if (readOnlyByRights_) {
      *status = qzcorosREADONLY_FUNCTION_SECURITY;
    } else {
      SetReadOnly(false);
      if (lock == VARIANT_TRUE) {
        if (GetPersisted() && !writeDataSource_) ThrowIfFailed(LockRowForWrites(status, &rowLocked));
        enabledForWrites_ = true;
      }
    }
    if (transactionManager) ThrowIfFailed(LockCommitmentFor(transactionManager, status));
    if (rowLocked) {
      CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking> locking(writeDataSource_.p);
      // The row stays locked while the order is writable, with or without a
      // transaction manager; an order that ends read-only (its commitment
      // in use) lets it go.
      if (!GetReadOnly()) {
        (void)locking->put_LockingMode(kHoldRowLocks);
        SetReadOnly(false);
      } else {
        (void)locking->UnlockRow();
        (void)writeDataSource_->Close();
        writeDataSource_.Release();
      }
    }
    if (!GetReadOnly()) ThrowIfFailed(RefreshProperties());
    return S_OK;
  });
}

// Opens a data source of its own on the order's row and locks it.  A row
// held by another user, or a lock that fails otherwise, leaves the order
// read-only; the call itself still succeeds.
HRESULT CCommitmentCO::LockRowForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status, bool* rowLocked) {
  static constexpr char kMethod[] = "CCommitmentCO::EnableObjectForWrites()";
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return ReportMiddleLayerError<ICommitmentCO>(E_FAIL, vyMiddleLayerMessage::kDataSourceNotCreated, kMethod);
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source;
  ThrowIfFailed(factory->CreateObject(CLSID_CommitmentCODataSource, IIDOf<vyMiddleLayerDataAccess::IDataSource>,
                                      reinterpret_cast<void**>(&source)));
  LONG id = 0;
  ThrowIfFailed(get_ID(&id));
  ThrowIfFailed(source->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  ThrowIfFailed(source->FindRowEQ(CComVariant(id), &found));
  if (found != VARIANT_TRUE) return ReportMiddleLayerError<ICommitmentCO>(E_FAIL, vyMiddleLayerMessage::kNoRowForKey, kMethod);
  CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking> locking(source.p);
  const HRESULT locked = locking ? locking->LockRow() : E_NOINTERFACE;
  if (SUCCEEDED(locked)) {
    writeDataSource_ = source;
    *status = qzcorosNOT_READONLY;
    *rowLocked = true;
    return S_OK;
  }
  *status = HeldByAnotherUser(locked) || detailsLocked_ ? qzcorosREADONLY_RECORD_IN_USE : qzcorosREADONLY_OTHER;
  return _SetObjectandPropertiesReadOnly();
}

// Locks the order's commitment for the transaction manager (or lets the
// manager's lock go when the order names none).  A commitment in use
// elsewhere, or a lock that fails, leaves the order read-only.
HRESULT CCommitmentCO::LockCommitmentFor(IUnknown* transactionManager,
                                         QZChangeManagementObjectReadOnlyStatusEnum* status) {
  static constexpr char kMethod[] = "CCommitmentCO::EnableObjectForWrites()";
  CComQIPtr<Costledge::IJCTransactionManager> manager(transactionManager);
  if (!manager) return ReportError<ICommitmentCO>(E_INVALIDARG, QStringLiteral("Not a job-cost transaction manager."), kMethod);
  CComBSTR commitment;
  ThrowIfFailed(changeevents::StoredValue<commitmentco::Text>(*this, "Commitment", &commitment));
  bool inUse = true;
  if (commitment.Length() != 0) {
    long answer = Costledge::CommitmentInUse;
    if (FAILED(manager->LockCommitment(commitment, &answer))) {
      (void)ReportError<ICommitmentCO>(E_FAIL, QStringLiteral("CCommitmentCO::EnableObjectForWrites() -- LockCommitment() failed"),
                                       kMethod);
    } else {
      inUse = answer != Costledge::CommitmentLockedForCaller;
      if (!GetPersisted()) {
        const HRESULT hr = LockDownCommitment();
        if (FAILED(hr))
          return ReportError<ICommitmentCO>(
              hr, QStringLiteral("CCommitmentCO::EnableObjectForWrites() -- LockDownCommitment() failed"), kMethod);
      }
    }
  } else if (FAILED(manager->UnlockCommitment())) {
    (void)ReportError<ICommitmentCO>(E_FAIL, QStringLiteral("CCommitmentCO::EnableObjectForWrites() -- UnlockCommitment() failed"),
                                     kMethod);
  } else {
    inUse = false;
  }
  if (inUse && *status != qzcorosREADONLY_RECORD_IN_USE) {
    *status = qzcorosREADONLY_RECORD_IN_USE;
    return _SetObjectandPropertiesReadOnly();
  }
  return S_OK;
}
