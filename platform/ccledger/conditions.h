// Record conditions built from fields and values:
//
//   ccConditions c = ccCondField(file, 18, "CESTAT") == 1.0;
//   c.Add(ccCondField(file, 18, "CEJOBID") == 42.0, 1);   // 1 and, 2 or
//   xc_put_conditions(handle, c);
#pragma once

#include "vycommon/conditions.h"

class vyioDataFile;

class ccConditions : public vyioConditionList {
 public:
  ccConditions() = default;
  ccConditions(const vyioConditionList& list) : vyioConditionList(list) {}  // NOLINT

  // Joins conditions with a logical operator: 1 and, 2 or.
  ccConditions& Add(const ccConditions& conditions, short logicalOperator) {
    vyioConditionList::Add(conditions, logicalOperator == 2 ? XC_OR : XC_AND);
    return *this;
  }
  // Joins a raw condition definition (with "and").
  ccConditions& Add(const xc_cond_def& definition) {
    vyioConditionList::Add(definition);
    return *this;
  }

  friend ccConditions operator&&(const ccConditions& a, const ccConditions& b) {
    ccConditions joined(a);
    return joined.Add(b, 1);
  }
};

// A column of a table, compared with a value to give a condition.
class ccCondField {
 public:
  ccCondField(const vyioDataFile& file, short table, const QString& column);
  ccCondField(short /*fileNum*/, short table, const QString& column) : table_(table), column_(column) {}

  ccConditions operator==(double value) const { return Compare(XC_EQ, vyioValue::FromReal(value)); }
  ccConditions operator!=(double value) const { return Compare(XC_NE, vyioValue::FromReal(value)); }
  ccConditions operator==(const QString& value) const { return Compare(XC_EQ, vyioValue::FromText(value)); }
  ccConditions operator!=(const QString& value) const { return Compare(XC_NE, vyioValue::FromText(value)); }
  ccConditions operator==(const char* value) const { return *this == QString::fromUtf8(value); }
  ccConditions operator!=(const char* value) const { return *this != QString::fromUtf8(value); }

 private:
  ccConditions Compare(short op, const vyioValue& value) const {
    return ccConditions(vyioConditionList(table_, column_, op, value));
  }

  short table_;
  QString column_;
};
