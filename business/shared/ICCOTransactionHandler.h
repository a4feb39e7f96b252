// The commitment change-order transaction handler's interface: the detail
// set of a commitment change order hands it to its details, the details
// report their transaction values to it, and the set passes on the order's
// transaction statuses, date, vendors and job-cost transaction manager and
// sends each detail's commitment transactions through it.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/shared/ICETransactionHandler.h"
#include "business/shared/TransactionTypes.h"
#include "com/dispatch.h"

// The statuses under which commitment change-order transactions are sent
// (the first name is spelt as the type library spells it).
enum EnumCCOTransactionStatusType : long {
  // The values are spelt out because a caller through dispatch passes the bare number, so
  // renumbering one would change what existing callers ask for. Zero is also what a
  // zero-initialised status reads as.
  CCO_TRAN_STATUS_UNKNON = 0,
  CCO_TRAN_STATUS_NOT_ISSUED = 1,
  CCO_TRAN_STATUS_PENDING = 2,
  CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT = 3,
};

// Declaration order fixes the vtable slots, so a method inserted or moved here breaks callers
// built against the old order. The dispatch ids in the table below are set separately.
struct ICCOTransactionHandler : IDispatch {
  // The values travel as VARIANTs, so one signature serves text, numbers and dates. The index and
  // the three enums together say which value is meant.
  virtual HRESULT StoreTransactionData(LONG index, EnumTransactionItemType itemType,
                                       EnumTransactionPropertyType propertyType, EnumTransactionGroupType group,
                                       VARIANT* oldValue, VARIANT* newValue) = 0;
  // The warnings come back beside the HRESULT, so a caller looks at both; by COM convention it
  // frees the returned string.
  virtual HRESULT SendTransactions(BSTR* warnings) = 0;
  // DATE is a double underneath, hence the table's ResultAs(VT_DATE): without it a late-bound
  // caller could not tell the date from a plain number.
  virtual HRESULT get_TransactionDate(DATE* date) = 0;
  virtual HRESULT put_TransactionDate(DATE date) = 0;
  virtual HRESULT SetIgnoreOldData(LONG value) = 0;
  virtual HRESULT SetIgnoreNewData(LONG value) = 0;
  virtual HRESULT SetTransactionManagers(IUnknown* jobCostManager) = 0;
  virtual HRESULT DeleteTransactions(LONG itemId) = 0;
  virtual HRESULT get_TransactionsSent(LONG* sent) = 0;
  virtual HRESULT put_TransactionsSent(LONG sent) = 0;
  // VARIANT_BOOL is a short underneath, so the table names VT_BOOL as the result type.
  virtual HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) = 0;
  // Takes both ends of a change: an order going from pending to approved is (2, 3).
  virtual HRESULT SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                       EnumCCOTransactionStatusType newStatus) = 0;
  // Gives back one status although the setter takes two, so the pair cannot be read back here.
  virtual HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) = 0;
  virtual HRESULT SetVendor(BSTR oldVendor, BSTR newVendor) = 0;
  // Has two results, so the table leaves it out and its ids step from 12 to 14.
  virtual HRESULT GetCommitmentItemLink(LONG detailId, short* commitmentItem, LONG* itemIndex) = 0;
  virtual HRESULT CountNewCommitmentItems(LONG* count) = 0;
  virtual HRESULT SendTransaction(LONG detailId, BSTR* warnings) = 0;
  virtual HRESULT UpdateCommitmentChanges(DATE completionDate) = 0;
  // Left out of the table for the same reason, which leaves id 17 unused.
  virtual HRESULT GetNonCostedTax(LONG detailId, double* nonCostedTax, VARIANT_BOOL* sent) = 0;
  virtual HRESULT ClearNewTransactionData() = 0;
};

// The IID stands for this exact vtable layout.
template <> inline constexpr IID IIDOf<ICCOTransactionHandler> = MakeGuid("F7AAAEA5-22A9-411B-AC16-FDBE6B9B395A");
inline constexpr CLSID CLSID_CCOTransactionHandler = MakeGuid("AA575CA5-31F4-40C3-9F92-17F7E2B6E168");

namespace vycom::dispatch {
// Must stay ahead of the table, whose entries 10 and 11 have this enum in their signatures.
template <> struct DispType<EnumCCOTransactionStatusType> : EnumDispType<EnumCCOTransactionStatusType> {};
}  // namespace vycom::dispatch

// The methods with two results are called through the interface itself.
VY_DISPATCH_TABLE(ICCOTransactionHandler,
                  DispMethod<&ICCOTransactionHandler::StoreTransactionData>("StoreTransactionData", 1),
                  DispMethod<&ICCOTransactionHandler::SendTransactions>("SendTransactions", 2),
                  DispGet<&ICCOTransactionHandler::get_TransactionDate>("TransactionDate", 3).ResultAs(VT_DATE),
                  DispPut<&ICCOTransactionHandler::put_TransactionDate>("TransactionDate", 3),
                  DispMethod<&ICCOTransactionHandler::SetIgnoreOldData>("SetIgnoreOldData", 4),
                  DispMethod<&ICCOTransactionHandler::SetIgnoreNewData>("SetIgnoreNewData", 5),
                  DispMethod<&ICCOTransactionHandler::SetTransactionManagers>("SetTransactionManagers", 6),
                  DispMethod<&ICCOTransactionHandler::DeleteTransactions>("DeleteTransactions", 7),
                  DispGet<&ICCOTransactionHandler::get_TransactionsSent>("TransactionsSent", 8),
                  DispPut<&ICCOTransactionHandler::put_TransactionsSent>("TransactionsSent", 8),
                  DispMethod<&ICCOTransactionHandler::HasTransactionDataChanged>("HasTransactionDataChanged", 9)
                      .ResultAs(VT_BOOL),
                  DispMethod<&ICCOTransactionHandler::SetTransactionStatus>("SetTransactionStatus", 10),
                  DispMethod<&ICCOTransactionHandler::GetTransactionStatus>("GetTransactionStatus", 11),
                  DispMethod<&ICCOTransactionHandler::SetVendor>("SetVendor", 12),
                  DispMethod<&ICCOTransactionHandler::CountNewCommitmentItems>("CountNewCommitmentItems", 14),
                  DispMethod<&ICCOTransactionHandler::SendTransaction>("SendTransaction", 15),
                  DispMethod<&ICCOTransactionHandler::UpdateCommitmentChanges>("UpdateCommitmentChanges", 16),
                  DispMethod<&ICCOTransactionHandler::ClearNewTransactionData>("ClearNewTransactionData", 18))
