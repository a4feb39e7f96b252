// The job-cost and contracts transaction managers (see suite/Costledge.h).
// Each works in the data folder of its data connection (the process's data
// folder without one).
#pragma once

#include "com/atlbase.h"
#include "suite/Costledge.h"
#include "suite/costledge/Batch.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"

#include <memory>

// The batch operations of a manager over its Batch; T gives Fail(hr, text)
// and TakeTransaction(data, row).  Given a transaction group (as every
// object that opens data files takes one), the manager writes its batches
// in that group, inside the transaction a save has open there.
template <class T, class I>
class TransactionBatchImpl
    : public IDispatchImpl<I>,
      public IDispatchImpl<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> {
 public:
  // Gives back the object last accepted by the put, with a reference that the caller releases.
  HRESULT get_TransactionGroupInitializer(IUnknown** initializer) override {
    if (!initializer) return E_POINTER;
    return groupInitializer_.CopyTo(initializer);
  }
  // The group number is read once, here; a later change inside the initializer does not reach the
  // batch. An object that gives no group is refused, and the earlier initializer and group stay in
  // place.
  HRESULT put_TransactionGroupInitializer(IUnknown* initializer) override {
    CComQIPtr<vyTransactionGroup::ITransactionGroupInitializer> groups(initializer);
    short group = 0;
    if (!groups || FAILED(groups->get_TransactionGroup(&group))) return E_INVALIDARG;
    groupInitializer_ = initializer;
    batch_.JoinGroup(group);
    return S_OK;
  }

  // An open batch is refused because Batch::Open begins by discarding the pending rows.
  HRESULT OpenBatch() override {
    if (batch_.IsOpen()) return Self().Fail(E_FAIL, QStringLiteral("A batch is open already."));
    batch_.Open();
    return S_OK;
  }
  // Success stores the new number, unless batch is null, and closes the batch, so the next one
  // starts with OpenBatch. After a failure the batch stays open with its rows, to be committed
  // again or abandoned.
  HRESULT CommitBatch(long* batch) override {
    if (!batch_.IsOpen()) return Self().Fail(E_FAIL, QStringLiteral("No batch is open."));
    const HRESULT hr = batch_.Commit(Self().DataFolder(), batch);
    return FAILED(hr) ? Self().Fail(hr, NotWritten(QStringLiteral("The batch"), hr)) : S_OK;
  }
  HRESULT AbandonBatch() override {
    // Read before Abandon clears it; S_FALSE then tells the caller that there was no batch to
    // drop.
    const bool open = batch_.IsOpen();
    batch_.Abandon();
    return open ? S_OK : S_FALSE;
  }
  // Only queues the row, so trouble with the file shows at CommitBatch and not here. The warnings
  // pointer is optional and is cleared first, so that a failed call leaves no stale string in it.
  HRESULT ProcessTransaction(IUnknown* data, BSTR* warnings) override {
    if (warnings) *warnings = nullptr;
    if (!batch_.IsOpen()) return Self().Fail(E_FAIL, QStringLiteral("No batch is open."));
    vysuite::jc::Row row;
    if (const HRESULT hr = Self().TakeTransaction(data, &row); FAILED(hr)) return hr;
    batch_.AddTransaction(std::move(row));
    if (warnings) *warnings = SysAllocStringFromQString(QString());
    return S_OK;
  }
  // Counts transactions only: after two ProcessTransaction calls and one put_CompletionDate the
  // answer is 2, although three rows are waiting.
  HRESULT get_PendingCount(long* count) override {
    if (!count) return E_POINTER;
    *count = batch_.PendingCount();
    return S_OK;
  }

 protected:
  // Batch keeps a reference to the table and tells the tables of pending writes apart by address,
  // so TableNamed must answer the same lasting object for a name each time.
  TransactionBatchImpl(const char* transactionTable, short group)
      : batch_(vysuite::jc::TableNamed(transactionTable), group) {}
  // Open to the derived managers, so that the job-cost manager can queue rows of other tables
  // beside the transactions.
  vysuite::costledge::Batch batch_;

  // "<what> could not be written", with what the write met where it tells.
  QString NotWritten(const QString& what, HRESULT hr) {
    // The reason is empty unless the file was held by another transaction; the text is then just
    // "The batch could not be written.", and otherwise the reason follows a colon.
    const QString why = batch_.WhyNotWritten(Self().DataFolder(), hr);
    return why.isEmpty() ? QStringLiteral("%1 could not be written.").arg(what)
                         : QStringLiteral("%1 could not be written: %2.").arg(what, why);
  }

 private:
  // Kept for the get accessor; the batch itself works from the group number.
  CComPtr<IUnknown> groupInitializer_;
  // Valid only when T derives from this template with itself as the argument. T must also offer
  // DataFolder, beside Fail and TakeTransaction.
  T& Self() { return static_cast<T&>(*this); }
};

// Adds to the shared batch operations the item and job changes that travel with the transactions,
// and a lock on one commitment. Two of its bases are IDispatchImpl, so the interface map names
// IJCTransactionManager as the path to IDispatch.
class CJCTransactionManager
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CJCTransactionManager, &Costledge::CLSID_JCTransactionManager>,
      public TransactionBatchImpl<CJCTransactionManager, Costledge::IJCTransactionManager>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costledge::CLSID_JCTransactionManager, Costledge::kJCTransactionManagerProgId,
                              "Job Cost Transaction Manager")
  VY_COM_INTERFACES(CJCTransactionManager, VY_COM_ENTRY(Costledge::IJCTransactionManager),
                    VY_COM_ENTRY2(Costledge::ITransactionBatch, Costledge::IJCTransactionManager),
                    VY_COM_ENTRY2(IDispatch, Costledge::IJCTransactionManager),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization))

  CJCTransactionManager();
  ~CJCTransactionManager();

  HRESULT CloseTransactions() override;
  HRESULT UpdateCommitmentItemCCOIndexes(long statusBits, IUnknown* data, long* index) override;
  HRESULT ApplyCommitmentChanges() override;
  HRESULT get_CompletionDate(BSTR job, DATE* date) override;
  HRESULT put_CompletionDate(BSTR job, DATE date) override;
  HRESULT LockCommitment(BSTR commitment, long* inUse) override;
  HRESULT UnlockCommitment() override;

  // This and TakeTransaction are public because the base template calls them through Self().
  HRESULT Fail(HRESULT hr, const QString& text) const;
  HRESULT TakeTransaction(IUnknown* data, vysuite::jc::Row* row) const;

 private:
  // The commitment item as the batch would leave it; nothing when none.
  std::optional<vysuite::jc::Row> CommitmentItem(const QString& commitment, long number) const;
  // Takes pending items into account, so that two new items of one batch get different numbers.
  long LargestItemNumber(const QString& commitment) const;
  // The job as the batch would leave it: the pending row, else the one on file, else nothing.
  std::optional<vysuite::jc::Row> Job(const QString& job) const;

  // Null while no commitment is locked. Committing or abandoning the batch does not release it.
  std::unique_ptr<vysuite::jc::RowLock> lock_;
};

// Supplies just its own table, group, error source and transaction check; the batch operations are
// those of the shared template.
class CCNTransactionManager
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCNTransactionManager, &Costledge::CLSID_CNTransactionManager>,
      public TransactionBatchImpl<CCNTransactionManager, Costledge::ICNTransactionManager>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costledge::CLSID_CNTransactionManager, Costledge::kCNTransactionManagerProgId,
                              "Contract Transaction Manager")
  VY_COM_INTERFACES(CCNTransactionManager, VY_COM_ENTRY(Costledge::ICNTransactionManager),
                    VY_COM_ENTRY2(Costledge::ITransactionBatch, Costledge::ICNTransactionManager),
                    VY_COM_ENTRY2(IDispatch, Costledge::ICNTransactionManager),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization))

  CCNTransactionManager();

  HRESULT Fail(HRESULT hr, const QString& text) const;
  HRESULT TakeTransaction(IUnknown* data, vysuite::jc::Row* row) const;
};
