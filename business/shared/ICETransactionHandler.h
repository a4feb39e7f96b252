// The change-event transaction handler's interface: the detail and add-on
// memory sets hand it to their members, the members report their
// transaction values to it, and the change event sets its context and sends
// the estimate and revenue transactions through it.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/shared/TransactionTypes.h"
#include "com/dispatch.h"

// The declaration order of these methods is the vtable layout, so inserting, removing or moving
// one breaks every caller and implementer that is not rebuilt with it. The dispatch ids are a
// separate numbering: SendEstimateTransactions is second here but has id 4 in the table below.
struct ICETransactionHandler : IDispatch {
  // One call carries both sides of a single value: the index and the three enums together say
  // which value it is, and the old and new amounts travel side by side. Both are VARIANT pointers
  // of the same type, so the compiler does not catch a swap.
  virtual HRESULT StoreTransactionData(LONG index, EnumTransactionItemType itemType,
                                       EnumTransactionPropertyType propertyType, EnumTransactionGroupType group,
                                       VARIANT* oldValue, VARIANT* newValue) = 0;
  // Warnings come back apart from the HRESULT, so a caller that looks only at the result code
  // misses them. By COM convention the caller passes an empty BSTR and frees the returned text.
  virtual HRESULT SendEstimateTransactions(EnumCEEstimateStatusType reversalStatus,
                                           EnumCEEstimateStatusType newEntryStatus, BSTR* warnings) = 0;
  // This has the same shape as the estimate call but takes a different status enum, so a status of
  // the wrong family does not compile without a cast.
  virtual HRESULT SendRevenueTransactions(EnumCEStatusType reversalStatus, EnumCEStatusType newEntryStatus,
                                          BSTR* warnings) = 0;
  // A DATE is a double counting days, with the time of day as the fraction: 2.25 is 1 January
  // 1900, 06:00.
  virtual HRESULT get_TransactionDate(DATE* date) = 0;
  virtual HRESULT put_TransactionDate(DATE date) = 0;
  virtual HRESULT get_RequestIndex(LONG* index) = 0;
  virtual HRESULT put_RequestIndex(LONG index) = 0;
  virtual HRESULT get_ChangeOrderIndex(LONG* index) = 0;
  virtual HRESULT put_ChangeOrderIndex(LONG index) = 0;
  // The returned string belongs to the caller, who frees it; the one given to put_Job stays the
  // caller's too.
  virtual HRESULT get_Job(BSTR* job) = 0;
  virtual HRESULT put_Job(BSTR job) = 0;
  // The flag is a LONG, unlike the VARIANT_BOOL of HasTransactionDataChanged, whose true value is
  // -1 rather than 1.
  virtual HRESULT SetIgnoreOldData(LONG value) = 0;
  virtual HRESULT SetIgnoreNewData(LONG value) = 0;
  // Both managers arrive as bare IUnknown, so an implementation has to query each for the
  // interface it needs, and exchanged arguments still compile.
  virtual HRESULT SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) = 0;
  // The new contract comes first here, the reverse of StoreTransactionData, where the old value
  // leads; both are BSTRs, so the order has to be checked by eye.
  virtual HRESULT SetContract(BSTR newContract, BSTR oldContract) = 0;
  // The item is named by its id here, while StoreTransactionData takes an index; both are plain
  // LONGs and nothing in the types keeps them apart.
  virtual HRESULT DeleteEstimateTransactions(LONG itemId) = 0;
  virtual HRESULT DeleteRevenueTransactions(LONG itemId) = 0;
  virtual HRESULT get_JCTransactionsSent(LONG* sent) = 0;
  virtual HRESULT put_JCTransactionsSent(LONG sent) = 0;
  virtual HRESULT get_BillingLevel(LONG* level) = 0;
  virtual HRESULT put_BillingLevel(LONG level) = 0;
  virtual HRESULT get_BillingMethod(LONG* method) = 0;
  virtual HRESULT put_BillingMethod(LONG method) = 0;
  virtual HRESULT get_CNTransactionsSent(LONG* sent) = 0;
  virtual HRESULT put_CNTransactionsSent(LONG sent) = 0;
  virtual HRESULT HasTransactionDataChanged(EnumCETransactionType type, VARIANT_BOOL* modified) = 0;
};

// Declared by the type library; the handler never calls it.
struct ICETransactionHandlerSink : IUnknown {
  // It derives from IUnknown and has no dispatch table, so it can be reached only through its
  // vtable.
  virtual HRESULT OnTransactionDataChange(ICETransactionHandler* handler) = 0;
};

// An IID stands for one exact set of methods and signatures; under COM's rules a changed interface
// needs a new IID, or old clients would call through the wrong slots.
template <> inline constexpr IID IIDOf<ICETransactionHandler> = MakeGuid("ED2D368D-44B9-4D20-AFAF-A213B68037E6");
template <> inline constexpr IID IIDOf<ICETransactionHandlerSink> = MakeGuid("8921ECD2-CC2E-4585-874B-1C8D363085E3");
inline constexpr CLSID CLSID_CETransactionHandler = MakeGuid("EA4315A8-5D07-4406-8481-CBA75F38D277");

namespace vycom::dispatch {
// These specializations let the enums pass as by-name arguments, and they must stand before the
// table, which instantiates them.
template <> struct DispType<EnumTransactionItemType> : EnumDispType<EnumTransactionItemType> {};
template <> struct DispType<EnumTransactionPropertyType> : EnumDispType<EnumTransactionPropertyType> {};
template <> struct DispType<EnumTransactionGroupType> : EnumDispType<EnumTransactionGroupType> {};
template <> struct DispType<EnumCETransactionType> : EnumDispType<EnumCETransactionType> {};
}  // namespace vycom::dispatch

// The get and put of a property share one id, and the kind of invocation tells them apart. Clients
// may hold on to ids, so existing numbers must stay as they are. ResultAs is needed where the C++
// type says too little: a DATE is just a double and a VARIANT_BOOL just a short.
VY_DISPATCH_TABLE(ICETransactionHandler,
                  DispMethod<&ICETransactionHandler::StoreTransactionData>("StoreTransactionData", 1),
                  DispMethod<&ICETransactionHandler::SendEstimateTransactions>("SendEstimateTransactions", 4),
                  DispMethod<&ICETransactionHandler::SendRevenueTransactions>("SendRevenueTransactions", 5),
                  DispGet<&ICETransactionHandler::get_TransactionDate>("TransactionDate", 6).ResultAs(VT_DATE),
                  DispPut<&ICETransactionHandler::put_TransactionDate>("TransactionDate", 6),
                  DispGet<&ICETransactionHandler::get_RequestIndex>("RequestIndex", 7),
                  DispPut<&ICETransactionHandler::put_RequestIndex>("RequestIndex", 7),
                  DispGet<&ICETransactionHandler::get_ChangeOrderIndex>("ChangeOrderIndex", 8),
                  DispPut<&ICETransactionHandler::put_ChangeOrderIndex>("ChangeOrderIndex", 8),
                  DispGet<&ICETransactionHandler::get_Job>("Job", 9),
                  DispPut<&ICETransactionHandler::put_Job>("Job", 9),
                  DispMethod<&ICETransactionHandler::SetIgnoreOldData>("SetIgnoreOldData", 10),
                  DispMethod<&ICETransactionHandler::SetIgnoreNewData>("SetIgnoreNewData", 11),
                  DispMethod<&ICETransactionHandler::SetTransactionManagers>("SetTransactionManagers", 12),
                  DispMethod<&ICETransactionHandler::SetContract>("SetContract", 13),
                  DispMethod<&ICETransactionHandler::DeleteEstimateTransactions>("DeleteEstimateTransactions", 14),
                  DispMethod<&ICETransactionHandler::DeleteRevenueTransactions>("DeleteRevenueTransactions", 15),
                  DispGet<&ICETransactionHandler::get_JCTransactionsSent>("JCTransactionsSent", 16),
                  DispPut<&ICETransactionHandler::put_JCTransactionsSent>("JCTransactionsSent", 16),
                  DispGet<&ICETransactionHandler::get_BillingLevel>("BillingLevel", 17),
                  DispPut<&ICETransactionHandler::put_BillingLevel>("BillingLevel", 17),
                  DispGet<&ICETransactionHandler::get_BillingMethod>("BillingMethod", 18),
                  DispPut<&ICETransactionHandler::put_BillingMethod>("BillingMethod", 18),
                  DispGet<&ICETransactionHandler::get_CNTransactionsSent>("CNTransactionsSent", 19),
                  DispPut<&ICETransactionHandler::put_CNTransactionsSent>("CNTransactionsSent", 19),
                  DispMethod<&ICETransactionHandler::HasTransactionDataChanged>("HasTransactionDataChanged", 20)
                      .ResultAs(VT_BOOL))
