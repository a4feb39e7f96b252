// The totaller's and the change-event transaction handler's interfaces as
// the add-ons call them: the running totals by kind, recalculation and its
// suspension, and the recording of transaction rows.  The totaller and the
// handler themselves live beside the change event's other shared services.
#pragma once

#include "business/ChangeManagementEnums.h"
#include "com/dispatch.h"

// Report-total kinds that details and add-ons read and write.
enum EnumCETotalType : long {
  CETT_CE_TOTAL_PRICE = 1,
  CETT_CE_TOTAL_ESTIMATE = 2,
  CETT_CED_LABOR_AMOUNT = 5,
  CETT_CED_LABOR_COST = 6,
  CETT_CED_MATERIAL_AMOUNT = 7,
  CETT_CED_MATERIAL_COST = 8,
  CETT_CED_EQUIPMENT_AMOUNT = 9,
  CETT_CED_EQUIPMENT_COST = 10,
  CETT_CED_SUBCONTRACT_AMOUNT = 11,
  CETT_CED_SUBCONTRACT_COST = 12,
  CETT_CED_OVERHEAD_AMOUNT = 13,
  CETT_CED_OVERHEAD_COST = 14,
  CETT_CED_OTHER_AMOUNT = 15,
  CETT_CED_OTHER_COST = 16,
  CETT_CEA_SUBTOTAL_AMOUNT = 19,
  CETT_CEA_SUBTOTAL_COST = 20,
  CETT_CED_ACCUMULATOR_AMOUNT = 21,
  CETT_CED_ACCUMULATOR_COST = 22,
  CETT_CEA_ACCUMULATOR_AMOUNT = 23,
  CETT_CEA_ACCUMULATOR_COST = 24,
  CETT_ACCUMULATOR_AMOUNT = 25,
  CETT_ACCUMULATOR_COST = 26,
};

enum EnumCETotallerOriginator : long {
  CETO_OTHER = 1,
  CETO_CHANGEEVENTDETAIL = 2,
  CETO_ADDON = 3,
};

enum EnumTransactionItemType : long {
  TRAN_ITEMTYPE_ADDON = 1,
};

enum EnumTransactionPropertyType : long {
  TRAN_PROPTYPE_COST_CODE = 1,
  TRAN_PROPTYPE_CATEGORY = 2,
  TRAN_PROPTYPE_PRICE_AMOUNT = 3,
  TRAN_PROPTYPE_COST_AMOUNT = 4,
  TRAN_PROPTYPE_DESCRIPTION = 5,
  TRAN_PROPTYPE_EXTRA = 6,
  TRAN_PROPTYPE_CONTRACT_ITEM = 13,
  TRAN_PROPTYPE_EXCLUDE = 14,
};

enum EnumTransactionGroupType : long {
  TRAN_GROUPTYPE_ALL = 1,
  TRAN_GROUPTYPE_ADDON = 10,
};

struct ICETotals : IUnknown {
  virtual HRESULT GetTotal(LONG kind, double* value) = 0;
  virtual HRESULT GetInitialTotal(LONG kind, double* value) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT IncrementTotal(LONG kind, double value) = 0;
  virtual HRESULT SetTotal(LONG kind, double value) = 0;
};

struct ICETotaller : IDispatch {
  virtual HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
  virtual HRESULT SetContainerAccess(IUnknown* access) = 0;
  virtual HRESULT AddSink(IUnknown* sink) = 0;
  virtual HRESULT RemoveSink(IUnknown* sink) = 0;
  virtual HRESULT SetChangeEventID(LONG id) = 0;
  virtual HRESULT ReleaseContainers() = 0;
  virtual HRESULT UpdateInitialTotals() = 0;
  virtual HRESULT Suspend(VARIANT_BOOL suspend) = 0;
  virtual HRESULT SetJCJobID(BSTR job) = 0;
  virtual HRESULT IsSuspended(VARIANT_BOOL* suspended) = 0;
};

// The handler's operations that the add-ons use.
struct ICETransactionHandler : IDispatch {
  virtual HRESULT StoreTransactionData(LONG index, EnumTransactionItemType item, EnumTransactionPropertyType property,
                                       EnumTransactionGroupType group, VARIANT* oldValue, VARIANT* newValue) = 0;
  virtual HRESULT SetIgnoreOldData(LONG value) = 0;
  virtual HRESULT SetIgnoreNewData(LONG value) = 0;
  virtual HRESULT DeleteEstimateTransactions(LONG item) = 0;
  virtual HRESULT DeleteRevenueTransactions(LONG item) = 0;
};

template <> inline constexpr IID IIDOf<ICETotals> = MakeGuid("E741CBE4-A00B-4EE8-8051-1D9AC76BBA4C");
template <> inline constexpr IID IIDOf<ICETotaller> = MakeGuid("691F4E28-71FD-4CA2-AE83-8DC154874FA5");
template <> inline constexpr IID IIDOf<ICETransactionHandler> = MakeGuid("ED2D368D-44B9-4D20-AFAF-A213B68037E6");
inline constexpr CLSID CLSID_CETransactionHandler = MakeGuid("EA4315A8-5D07-4406-8481-CBA75F38D277");

// Holds a totaller suspended for a scope, so that the changes made inside
// it do not start a recalculation each.
class CSuppressTotaller {
 public:
  explicit CSuppressTotaller(ICETotaller* totaller) : totaller_(totaller) {
    if (totaller_) {
      totaller_->AddRef();
      (void)totaller_->Suspend(VARIANT_TRUE);
    }
  }
  ~CSuppressTotaller() {
    if (!totaller_) return;
    (void)totaller_->Suspend(VARIANT_FALSE);
    totaller_->Release();
  }
  CSuppressTotaller(const CSuppressTotaller&) = delete;
  CSuppressTotaller& operator=(const CSuppressTotaller&) = delete;

 private:
  ICETotaller* totaller_;
};
