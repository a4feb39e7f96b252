// Row locks of a data source whose accessor is the locking adapter: lock the
// current row before editing it, test and release the lock, and choose the
// locking mode (0: the data source locks a row only while writing it; 1: the
// caller holds its row locks, and a new row stays locked after its insert).
//
// ISupportLockingImpl<T> hands each operation to T's accessor and answers
// what it answers.  The operations neither test that the data source is open
// nor touch its status text; without a cursor they answer E_FAIL.
#pragma once

#include "CMultiDispatch.h"

#include "dataaccess/framework/OperationGuard.h"
#include "vyDataAccess.h"

template <class T>
class ISupportLockingImpl : public CDualInterface<vyMiddleLayerDataAccess::ISupportLocking> {
  using ISupportLocking = vyMiddleLayerDataAccess::ISupportLocking;

 public:
  virtual ~ISupportLockingImpl() = default;

  HRESULT LockRow() override {
    return Guarded("ISupportLockingImpl::LockRow()", [](auto& accessor) { return accessor.LockRow(); });
  }
  HRESULT UnlockRow() override {
    return Guarded("ISupportLockingImpl::UnlockRow()", [](auto& accessor) { return accessor.UnlockRow(); });
  }
  // VARIANT_TRUE when the data-file layer answers that the row is locked.
  HRESULT IsLocked(VARIANT_BOOL* locked) override {
    return Guarded("ISupportLockingImpl::IsLocked()", [&](auto& accessor) { return accessor.IsLocked(locked); });
  }
  HRESULT get_LockingMode(long* mode) override {
    return Guarded("ISupportLockingImpl::get_LockingMode()",
                   [&](auto& accessor) { return accessor.GetLockingMode(mode); });
  }
  // Modes other than 0 and 1 are refused with E_INVALIDARG: they would let
  // a save of an existing row go without any lock.
  HRESULT put_LockingMode(long mode) override {
    return Guarded("ISupportLockingImpl::put_LockingMode()",
                   [&](auto& accessor) { return accessor.SetLockingMode(mode); });
  }

 private:
  template <class Operation>
  HRESULT Guarded(const char* method, Operation&& operation) {
    return vyDataSourceOperation::Guarded<ISupportLocking, T>(
        method, [&] { return operation(static_cast<T&>(*this).GetAccessor()); });
  }
};
