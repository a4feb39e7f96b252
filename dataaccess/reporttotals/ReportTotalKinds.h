// The kinds of report totals (EnumCETotalType) and the amount column of each
// kind in the change-event totals (table 21) and the change-order totals
// (table 23) of the document file.
#pragma once

#include <QString>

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

// Which totals table a column is asked for.
enum class TotalsTable { ChangeEvent, ChangeOrder };

// The amount column of a kind; empty for the kinds that are not stored
// (and for any value outside the enumeration).
QString TotalColumn(long kind, TotalsTable table);
