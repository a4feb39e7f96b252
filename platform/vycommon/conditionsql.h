// The condition sets attached to a cursor as SQL, so that SQLite skips the
// records that fail them instead of handing every record to the C++ check.
//
// vyioConditionList::Passes stays the one meaning of a condition.  The SQL
// gives two tests: MayPass is true for every record that passes (and maybe
// for some that fail), MayFail for every record that fails.  A term is
// written out only where SQLite compares exactly as Passes does; where it
// cannot (a call-back's text, a number stored in a form whose text or value
// SQLite reads otherwise, an order among texts beyond U+D7FF) both tests
// say "maybe", and the cursor asks Passes.  A record that MayPass lets
// through and MayFail does not is known to pass.
#pragma once

#include "vycommon/values.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class vyioConditionList;
struct vyioConditionTerm;

// A condition set as a cursor holds it.
struct vyioAttachedCondition {
  short handle;
  bool apply;
  bool invert;
  short connector;  // XC_AND or XC_OR
};

// An SQL truth value with the values bound to its parameters, in order.
struct vyioSqlTest {
  QByteArray sql;
  std::vector<vyioValue> values;

  static vyioSqlTest Always() { return {"1", {}}; }
  static vyioSqlTest Never() { return {"0", {}}; }
  bool IsAlways() const { return sql == "1"; }
  bool IsNever() const { return sql == "0"; }
};

class vyioConditionSql {
 public:
  // The quoted SQL name of a column of the cursor's table, empty when the
  // table has no such column.
  using ColumnOf = std::function<QByteArray(const QString& column)>;

  // No set: every record passes.
  vyioConditionSql() : vyioConditionSql(vyioSqlTest::Always(), vyioSqlTest::Never(), false) {}

  // The tests for the sets a cursor has attached, joined as the cursor joins
  // their results.
  static vyioConditionSql Of(const std::vector<vyioAttachedCondition>& attached, const ColumnOf& columnOf);
  // The tests for one list; hasCallback tells whether its set has a call-back.
  static vyioConditionSql OfList(const vyioConditionList& list, bool hasCallback, const ColumnOf& columnOf);

  // Whether any set applies: without one every record passes.
  bool Active() const { return active_; }
  const vyioSqlTest& MayPass() const { return mayPass_; }
  const vyioSqlTest& MayFail() const { return mayFail_; }

 private:
  vyioConditionSql(vyioSqlTest mayPass, vyioSqlTest mayFail, bool active = true)
      : mayPass_(std::move(mayPass)), mayFail_(std::move(mayFail)), active_(active) {}
  static vyioConditionSql Passing() { return {vyioSqlTest::Always(), vyioSqlTest::Never()}; }
  static vyioConditionSql Failing() { return {vyioSqlTest::Never(), vyioSqlTest::Always()}; }
  static vyioConditionSql Unknown() { return {vyioSqlTest::Always(), vyioSqlTest::Always()}; }
  static vyioConditionSql OfTerm(const vyioConditionTerm& term, bool hasCallback, const ColumnOf& columnOf);
  static vyioConditionSql Compare(const QByteArray& column, short op, const vyioValue& right);
  vyioConditionSql Inverted() const { return {mayFail_, mayPass_, active_}; }
  // The result so far joined with the next (XC_OR or, anything else and).
  vyioConditionSql Joined(short connector, const vyioConditionSql& next) const;

  vyioSqlTest mayPass_;
  vyioSqlTest mayFail_;
  bool active_;
};
