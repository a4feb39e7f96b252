// The change event's totaller as its details and add-ons reach it: the
// report-total kinds, who asked for a recalculation, the totals a member adds
// into (ICETotals) and the totaller that walks the members (ICETotaller).
#pragma once

#include "com/types.h"
#include "com/unknwn.h"

struct IChangeEventDetailAccess;
struct ICETotalsSink;

// The kinds of total that reports read, indexed from 0 to CETT_LAST.
enum EnumCETotalType : long {
  CETT_UNKNOWN = 0,
  CETT_CE_TOTAL_PRICE = 1,
  CETT_CE_TOTAL_ESTIMATE = 2,
  CETT_CED_LUMP_SUM_PRICE = 3,
  CETT_CED_LUMP_SUM_COST = 4,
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
  CETT_CED_SUBTOTAL_AMOUNT = 17,
  CETT_CED_SUBTOTAL_COST = 18,
  CETT_CEA_SUBTOTAL_AMOUNT = 19,
  CETT_CEA_SUBTOTAL_COST = 20,
  CETT_CED_ACCUMULATOR_AMOUNT = 21,
  CETT_CED_ACCUMULATOR_COST = 22,
  CETT_CEA_ACCUMULATOR_AMOUNT = 23,
  CETT_CEA_ACCUMULATOR_COST = 24,
  CETT_ACCUMULATOR_AMOUNT = 25,
  CETT_ACCUMULATOR_COST = 26,
  CETT_LAST = 27,
};

// Who asked the totaller to recalculate.
enum EnumCETotallerOriginator : long {
  CETO_OTHER = 1,
  CETO_CHANGEEVENTDETAIL = 2,
  CETO_ADDON = 3,
};

// The totals that the members of a change event add into.
struct ICETotals : IUnknown {
  virtual HRESULT GetTotal(EnumCETotalType kind, double* total) = 0;
  virtual HRESULT GetInitialTotal(EnumCETotalType kind, double* total) = 0;
  virtual HRESULT IncrementTotal(EnumCETotalType kind, double amount) = 0;
  virtual HRESULT SetTotal(EnumCETotalType kind, double total) = 0;
  virtual HRESULT Refresh() = 0;
};

// The totaller of one change event; its suspension is counted.
struct ICETotaller : IUnknown {
  virtual HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
  virtual HRESULT Suspend(VARIANT_BOOL suspend) = 0;
  virtual HRESULT IsSuspended(VARIANT_BOOL* suspended) = 0;
  virtual HRESULT SetContainerAccess(IChangeEventDetailAccess* access) = 0;
  virtual HRESULT ReleaseContainers() = 0;
  virtual HRESULT AddSink(ICETotalsSink* sink) = 0;
  virtual HRESULT RemoveSink(ICETotalsSink* sink) = 0;
  virtual HRESULT SetChangeEventID(long id) = 0;
  virtual HRESULT SetJCJobID(BSTR jcJob) = 0;
  virtual HRESULT UpdateInitialTotals() = 0;
};

template <> inline constexpr IID IIDOf<ICETotaller> = MakeGuid("691F4E28-71FD-4CA2-AE83-8DC154874FA5");
template <> inline constexpr IID IIDOf<ICETotals> = MakeGuid("E741CBE4-A00B-4EE8-8051-1D9AC76BBA4C");
