// Scripted stand-ins for the change event's totaller and transaction
// handler, as an add-on and its set see them: totals kept by kind, every
// recalculation and suspension counted, every recorded row kept.
#pragma once

#include "business/addons/IAddon.h"
#include "com/atlbase.h"
#include "com/ptr.h"
#include "com/variant.h"

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <vector>

namespace addontest {

// Each double has a class id of its own, which its CComCoClass base takes by address.
inline constexpr CLSID CLSID_ScriptedTotaller = MakeGuid("1E6B3A94-52C7-4D08-9F3A-6B20C8D45E71");
inline constexpr CLSID CLSID_ScriptedHandler = MakeGuid("8A2F0C57-19D4-4E6B-A3C1-70D5B9E2F468");

// One object serves both ICETotaller and ICETotals, so a caller that queries from one to the other
// reaches the same totals. The single-thread model counts references without interlocking, so a
// double must stay on one thread.
class CScriptedTotaller : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CScriptedTotaller, &CLSID_ScriptedTotaller>,
                          public IDispatchImpl<ICETotaller>,
                          public ICETotals {
 public:
  VY_COM_INTERFACES(CScriptedTotaller, VY_COM_ENTRY(ICETotaller), VY_COM_ENTRY2(IDispatch, ICETotaller),
                    VY_COM_ENTRY(ICETotals))

  HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override;
  // The E_NOTIMPL stubs make a caller that depends on container access or sinks see a failure. The
  // S_OK stubs below accept the call and change nothing.
  HRESULT SetContainerAccess(IChangeEventDetailAccess*) override { return E_NOTIMPL; }
  HRESULT AddSink(ICETotalsSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSink(ICETotalsSink*) override { return E_NOTIMPL; }
  HRESULT SetChangeEventID(LONG) override { return S_OK; }
  HRESULT ReleaseContainers() override { return S_OK; }
  HRESULT UpdateInitialTotals() override { return S_OK; }
  HRESULT Suspend(VARIANT_BOOL suspend) override;
  HRESULT SetJCJobID(BSTR) override { return S_OK; }
  HRESULT IsSuspended(VARIANT_BOOL* suspended) override;

  HRESULT GetTotal(EnumCETotalType kind, double* value) override;
  // There is no separate initial value: after SetTotal(kind, 5.0) both getters answer 5.0, and
  // UpdateInitialTotals has no effect on either.
  HRESULT GetInitialTotal(EnumCETotalType kind, double* value) override { return GetTotal(kind, value); }
  HRESULT Refresh() override { return S_OK; }
  HRESULT IncrementTotal(EnumCETotalType kind, double value) override;
  HRESULT SetTotal(EnumCETotalType kind, double value) override;

  // Public, so a test can seed or read it directly. A kind without an entry reads as 0.0 through
  // GetTotal.
  std::map<EnumCETotalType, double> totals;
  // Each recalculation asked: (originator, the new-row value as given).
  std::vector<std::pair<long, int>> calculations;
  // Depth of nested suspensions; IsSuspended answers VARIANT_TRUE while it is above zero.
  int suspendCount = 0;
  // Highest depth reached. It does not fall on a resume, so a test can still see a suspension that
  // has already been lifted.
  int mostSuspended = 0;
};

// One recorded row.
struct Row {
  // The item type has no field here, because StoreTransactionData checks it against
  // TRAN_ITEMTYPE_ADDON and then drops it.
  LONG index;
  // Property and group are enum values widened to long.
  long property;
  long group;
  CComVariant oldValue;
  CComVariant newValue;
};

// Rows and logged calls go to separate lists, so the order between a stored row and a deletion is
// not recorded.
class CScriptedHandler : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CScriptedHandler, &CLSID_ScriptedHandler>,
                         public IDispatchImpl<ICETransactionHandler> {
 public:
  VY_COM_INTERFACES(CScriptedHandler, VY_COM_ENTRY(ICETransactionHandler),
                    VY_COM_ENTRY2(IDispatch, ICETransactionHandler))

  HRESULT StoreTransactionData(LONG index, EnumTransactionItemType item, EnumTransactionPropertyType property,
                               EnumTransactionGroupType group, VARIANT* oldValue, VARIANT* newValue) override;
  HRESULT SetIgnoreOldData(LONG value) override;
  HRESULT SetIgnoreNewData(LONG value) override;
  // Deletions are logged and nothing more: rows stored earlier remain in rows, so a test must look
  // in calls to see that a deletion was asked for.
  HRESULT DeleteEstimateTransactions(LONG item) override;
  HRESULT DeleteRevenueTransactions(LONG item) override;
  // Sending and the context are not the add-on's business.
  HRESULT SendEstimateTransactions(EnumCEEstimateStatusType, EnumCEEstimateStatusType, BSTR*) override { return E_NOTIMPL; }
  HRESULT SendRevenueTransactions(EnumCEStatusType, EnumCEStatusType, BSTR*) override { return E_NOTIMPL; }
  HRESULT get_TransactionDate(DATE*) override { return E_NOTIMPL; }
  HRESULT put_TransactionDate(DATE) override { return E_NOTIMPL; }
  HRESULT get_RequestIndex(LONG*) override { return E_NOTIMPL; }
  HRESULT put_RequestIndex(LONG) override { return E_NOTIMPL; }
  HRESULT get_ChangeOrderIndex(LONG*) override { return E_NOTIMPL; }
  HRESULT put_ChangeOrderIndex(LONG) override { return E_NOTIMPL; }
  HRESULT get_Job(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Job(BSTR) override { return E_NOTIMPL; }
  HRESULT SetTransactionManagers(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT SetContract(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT get_JCTransactionsSent(LONG*) override { return E_NOTIMPL; }
  HRESULT put_JCTransactionsSent(LONG) override { return E_NOTIMPL; }
  HRESULT get_BillingLevel(LONG*) override { return E_NOTIMPL; }
  HRESULT put_BillingLevel(LONG) override { return E_NOTIMPL; }
  HRESULT get_BillingMethod(LONG*) override { return E_NOTIMPL; }
  HRESULT put_BillingMethod(LONG) override { return E_NOTIMPL; }
  HRESULT get_CNTransactionsSent(LONG*) override { return E_NOTIMPL; }
  HRESULT put_CNTransactionsSent(LONG) override { return E_NOTIMPL; }
  HRESULT HasTransactionDataChanged(EnumCETransactionType, VARIANT_BOOL*) override { return E_NOTIMPL; }

  std::vector<Row> rows;
  // The calls of the ignore switches and deletions, as "name(value)".
  std::vector<QString> calls;
  // Holds the last value given, 0 before the first call; the full sequence of switches is in
  // calls.
  long ignoreOld = 0;
  long ignoreNew = 0;
  // What StoreTransactionData answers; a failure records nothing.
  HRESULT storeResult = S_OK;
};

// A new double, held by the returned reference.
template <class T>
CComPtr<IUnknown> MakeDouble(CComObject<T>** object) {
  // CreateInstance hands back an object whose reference count is zero, so this raw pointer owns
  // nothing.
  CComObject<T>* made = nullptr;
  EXPECT_EQ(S_OK, CComObject<T>::CreateInstance(&made));
  // Takes the first reference, raising the count from 0 to 1. The pointer handed out through
  // object adds none, so the caller must keep the returned reference for as long as it uses that
  // pointer.
  CComPtr<IUnknown> held(made->GetUnknown());
  *object = made;
  return held;
}

}  // namespace addontest

