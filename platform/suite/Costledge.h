// The job-cost transaction objects: the job-cost and contract transaction
// data that the business objects fill field by field, and the transaction
// managers that take them in batches.  A batch is opened, receives
// transactions, and is committed (every transaction written to the job-cost
// file in one data-file transaction) or abandoned (nothing written).  The
// job-cost manager also locks a commitment for its caller (another user
// hears "in use"), re-indexes and creates commitment items for commitment
// changes, and keeps a job's revised completion date.
#pragma once

#include "com/dispatch.h"

// The fields of a job-cost transaction, by kind: X(name).
#define COSTLEDGE_JC_TEXT_FIELDS(X)                                                                          \
  X(Job) X(Extra) X(CostCode) X(Category) X(Description) X(UnitDescription) X(Reference1) X(Reference2) \
      X(APVendor) X(Commitment) X(TaxGroupID)
#define COSTLEDGE_JC_REAL_FIELDS(X) X(TransactionDate) X(Units) X(UnitCost) X(Amount) X(NonCostedTax) X(TaxAmount)
#define COSTLEDGE_JC_LONG_FIELDS(X) \
  X(RequestIndex) X(DetailID) X(AddonID) X(ChangeOrderIndex) X(TransactionType) X(CCODocumentID) X(CCODDocumentID)
#define COSTLEDGE_JC_SHORT_FIELDS(X) X(CommitmentItem)
// The fields of a contract transaction.
#define COSTLEDGE_CN_TEXT_FIELDS(X) X(Contract) X(ContractItem)
#define COSTLEDGE_CN_REAL_FIELDS(X)                                                                        \
  X(Amount) X(LaborAmount) X(MaterialAmount) X(SubcontractAmount) X(EquipmentAmount) X(OverheadAmount) \
      X(OtherAmount) X(Retainage) X(Quantity)

#define COSTLEDGE_TEXT_PROPERTY(name)              \
  virtual HRESULT get_##name(BSTR* value) = 0;     \
  virtual HRESULT put_##name(BSTR value) = 0;
#define COSTLEDGE_REAL_PROPERTY(name)              \
  virtual HRESULT get_##name(double* value) = 0;   \
  virtual HRESULT put_##name(double value) = 0;
#define COSTLEDGE_LONG_PROPERTY(name)              \
  virtual HRESULT get_##name(long* value) = 0;     \
  virtual HRESULT put_##name(long value) = 0;
#define COSTLEDGE_SHORT_PROPERTY(name)             \
  virtual HRESULT get_##name(short* value) = 0;    \
  virtual HRESULT put_##name(short value) = 0;

namespace Costledge {

struct IJCTransactionData : IDispatch {
  COSTLEDGE_JC_TEXT_FIELDS(COSTLEDGE_TEXT_PROPERTY)
  COSTLEDGE_JC_REAL_FIELDS(COSTLEDGE_REAL_PROPERTY)
  COSTLEDGE_JC_LONG_FIELDS(COSTLEDGE_LONG_PROPERTY)
  COSTLEDGE_JC_SHORT_FIELDS(COSTLEDGE_SHORT_PROPERTY)
  // Every field back to empty.
  virtual HRESULT Reset() = 0;
};

struct ICNTransactionData : IDispatch {
  COSTLEDGE_CN_TEXT_FIELDS(COSTLEDGE_TEXT_PROPERTY)
  COSTLEDGE_CN_REAL_FIELDS(COSTLEDGE_REAL_PROPERTY)
  virtual HRESULT Reset() = 0;
};

// Status bits of a commitment change for UpdateCommitmentItemCCOIndexes.
enum CommitmentChangeBits : long {
  CommitmentChangeCreateItem = 1,  // a change with no item of the commitment makes one
  CommitmentChangePending = 2,
  CommitmentChangeApproved = 4,
  CommitmentChangeReindex = 8,     // the item takes the change's detail as its change-order index
};

// What LockCommitment answers in `inUse`.
enum CommitmentLockAnswer : long { CommitmentLockedForCaller = 0, CommitmentInUse = 1 };

struct ITransactionBatch : IDispatch {
  // E_FAIL when a batch is open already.
  virtual HRESULT OpenBatch() = 0;
  // Writes the batch in one data-file transaction and answers its number;
  // E_FAIL without an open batch.  On failure nothing is written and the
  // batch stays open (to be committed again or abandoned).
  virtual HRESULT CommitBatch(long* batch) = 0;
  // Forgets the open batch; S_FALSE when none is open.
  virtual HRESULT AbandonBatch() = 0;
  // Takes one transaction data object into the open batch (a copy of its
  // fields as they are now).  `warnings` gets the warnings of the
  // transaction (none: an empty text).  E_FAIL without an open batch;
  // E_INVALIDARG for a transaction that is not of this manager's kind or
  // lacks its job (contract).
  virtual HRESULT ProcessTransaction(IUnknown* data, BSTR* warnings) = 0;
  // The transactions the open batch holds.
  virtual HRESULT get_PendingCount(long* count) = 0;
};

struct IJCTransactionManager : ITransactionBatch {
  // Ends one send of transactions; E_FAIL without an open batch.
  virtual HRESULT CloseTransactions() = 0;
  // For a commitment change (its data's commitment, commitment item and
  // commitment change-order detail): `index` gets the item's number; with
  // bit 8 the item takes the detail as its change-order index; a change
  // whose item number is 0 makes a new item from the data, whatever the
  // bits.  The item changes go in with the batch (or with
  // ApplyCommitmentChanges).
  virtual HRESULT UpdateCommitmentItemCCOIndexes(long statusBits, IUnknown* data, long* index) = 0;
  // Writes the commitment-item changes of the open batch at once, in one
  // data-file transaction.
  virtual HRESULT ApplyCommitmentChanges() = 0;
  // A job's revised completion date; a put goes in with the batch.
  virtual HRESULT get_CompletionDate(BSTR job, DATE* date) = 0;
  virtual HRESULT put_CompletionDate(BSTR job, DATE date) = 0;
  // Locks a commitment for this manager until UnlockCommitment (or the
  // manager goes away): `inUse` 0 when locked, 1 when another user holds
  // it.  0x8044033C for an unknown commitment.  A manager holds one lock.
  virtual HRESULT LockCommitment(BSTR commitment, long* inUse) = 0;
  virtual HRESULT UnlockCommitment() = 0;
};

struct ICNTransactionManager : ITransactionBatch {};

}  // namespace Costledge

template <> inline constexpr IID IIDOf<Costledge::IJCTransactionData> = MakeGuid("5A747070-5963-437C-88B4-ACEB570ED38A");
template <> inline constexpr IID IIDOf<Costledge::ICNTransactionData> = MakeGuid("929D434C-5B15-4837-8249-4D498FD3ACB6");
template <> inline constexpr IID IIDOf<Costledge::ITransactionBatch> = MakeGuid("A0AF801B-67A6-4189-8579-2F8995DA3191");
template <> inline constexpr IID IIDOf<Costledge::IJCTransactionManager> = MakeGuid("8902E9F2-D274-420E-A254-50CF9FA3AD4F");
template <> inline constexpr IID IIDOf<Costledge::ICNTransactionManager> = MakeGuid("9FD609CF-32B4-4477-AD8F-37072E85CFC7");

namespace Costledge {
inline constexpr CLSID CLSID_JCTransactionData = MakeGuid("6B4E3BEB-7EE1-491D-B87A-7714331F497C");
inline constexpr CLSID CLSID_CNTransactionData = MakeGuid("B4DAC8F7-A63B-4641-9473-6CEF94FE5691");
inline constexpr CLSID CLSID_JCTransactionManager = MakeGuid("195D7DA2-D4E9-46DD-B1F6-E617705D0470");
inline constexpr CLSID CLSID_CNTransactionManager = MakeGuid("69BE86C8-0E0B-4A43-B0A3-4CE248DD5922");
inline constexpr char kJCTransactionDataProgId[] = "Costledge.JCTransactionData";
inline constexpr char kCNTransactionDataProgId[] = "Costledge.CNTransactionData";
inline constexpr char kJCTransactionManagerProgId[] = "Costledge.JCTransactionManager";
inline constexpr char kCNTransactionManagerProgId[] = "Costledge.CNTransactionManager";
}  // namespace Costledge

VY_DISPATCH_TABLE(Costledge::IJCTransactionData, DispMethod<&Costledge::IJCTransactionData::Reset>("Reset", 1))
VY_DISPATCH_TABLE(Costledge::ICNTransactionData, DispMethod<&Costledge::ICNTransactionData::Reset>("Reset", 1))

#define COSTLEDGE_BATCH_MEMBERS(I)                                        \
  DispMethod<&I::OpenBatch>("OpenBatch", 1), DispMethod<&I::CommitBatch>("CommitBatch", 2), \
      DispMethod<&I::AbandonBatch>("AbandonBatch", 3), DispGet<&I::get_PendingCount>("PendingCount", 5)
VY_DISPATCH_TABLE(Costledge::ITransactionBatch, COSTLEDGE_BATCH_MEMBERS(Costledge::ITransactionBatch))
VY_DISPATCH_TABLE(Costledge::IJCTransactionManager, COSTLEDGE_BATCH_MEMBERS(Costledge::IJCTransactionManager),
                  DispMethod<&Costledge::IJCTransactionManager::CloseTransactions>("CloseTransactions", 6),
                  DispMethod<&Costledge::IJCTransactionManager::ApplyCommitmentChanges>("ApplyCommitmentChanges", 8),
                  DispMethod<&Costledge::IJCTransactionManager::UnlockCommitment>("UnlockCommitment", 12))
VY_DISPATCH_TABLE(Costledge::ICNTransactionManager, COSTLEDGE_BATCH_MEMBERS(Costledge::ICNTransactionManager))
#undef COSTLEDGE_BATCH_MEMBERS
