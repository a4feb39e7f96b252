// Record conditions: sets of tests on a record's columns that a cursor
// applies to every record it fetches (records that fail are skipped).
//
//   xc_init_def setup;                    // file number, table, cursor, call-back
//   short h = xc_init_conditions(setup, true);
//   xc_put_conditions(h, conditions);     // a vyioConditionList (ccConditions)
//   cursor.AttachCondition(h, true, false, vyioCursor::ConditionAnd);
//   ...
//   xc_term_conditions(h, true);
//
// A condition list is read from left to right: each term joins the result
// so far with its connector (1 and, 2 or), so "a or b and c" reads
// "(a or b) and c".
#pragma once

#include "vycommon/values.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class vyioCursor;

enum vyioCompareOp : short {
  XC_EQ = 1,
  XC_NE = 2,
  XC_LT = 3,
  XC_LE = 4,
  XC_GT = 5,
  XC_GE = 6,
};

enum vyioConnector : short {
  XC_FIRST = 0,  // the first term of a list
  XC_AND = 1,
  XC_OR = 2,
};

// Where the left side of a raw condition comes from.
enum vyioConditionSource : short {
  XC_SOURCE_COLUMN = 0,    // the record's column
  XC_SOURCE_CALLBACK = 5,  // the text that the set's call-back supplies for the record
};

// A raw condition definition: a column (or the call-back's text) compared
// with a value.
struct xc_cond_def {
  short source = XC_SOURCE_COLUMN;
  QString column;
  short compare = XC_EQ;
  short fieldType = 0;  // the field's data type (xio_fld_def::type); numbers compare as numbers
  QString text;         // value to compare with, for text fields
  double number = 0;    // value to compare with, for number fields
};

// One term of a condition list.
struct vyioConditionTerm {
  short connector = XC_FIRST;
  short table = 0;  // 0: the cursor's table
  QString column;
  short compare = XC_EQ;
  vyioValue value;  // a number (Real) or a text
  bool raw = false;
  xc_cond_def def;  // when raw
};

class vyioConditionList {
 public:
  vyioConditionList() = default;
  // A list of one comparison.
  vyioConditionList(short table, const QString& column, short compare, const vyioValue& value);

  // Joins another list (all its terms, as one group) with a connector.
  vyioConditionList& Add(const vyioConditionList& other, short connector);
  // Joins a raw definition with "and".
  vyioConditionList& Add(const xc_cond_def& def);
  bool IsEmpty() const { return items_.empty(); }

  // How a record's values are reached while a list is tested.
  class Row {
   public:
    virtual ~Row() = default;
    virtual bool Value(const QString& column, vyioValue& value) const = 0;
    virtual vyioCursor* Cursor() const = 0;
  };
  using Callback = std::function<int(vyioCursor* cursor, QString& text)>;
  bool Passes(const Row& row, const Callback& callback) const;

 private:
  friend class vyioConditionSql;  // reads the terms to test them in SQL as Passes does

  // A term, or a whole list joined as one operand.
  struct Item {
    short connector = XC_FIRST;
    vyioConditionTerm term;
    std::shared_ptr<const vyioConditionList> group;
  };
  std::vector<Item> items_;
};

// The set-up of a condition set.
struct xc_init_def {
  short commandId = 0;
  short fileNum = 0;
  short table = 0;
  short flags = 0;
  vyioCursor* cursor = nullptr;
  vyioConditionList::Callback callback;  // supplies the text of XC_SOURCE_CALLBACK conditions; may be empty
};

// A new condition set; its handle, 0 when the set-up names no open file.
short xc_init_conditions(const xc_init_def& setup, bool keep);
// Stores the conditions of a set (replacing those stored before); 0 or 1.
short xc_put_conditions(short handle, const vyioConditionList& conditions);
// Ends a set; cursors that still have it attached stop applying it.
short xc_term_conditions(short handle, bool keep);

// Whether a record passes a set (true for an unknown or empty set).
bool vyioConditionSetPasses(short handle, const vyioConditionList::Row& row);
// A set's conditions and whether it has a call-back; false for an unknown set.
bool vyioConditionSetOf(short handle, vyioConditionList& list, bool& hasCallback);
// Grows whenever a set is set up, given conditions or ended, so that what was
// built from the sets can tell when it is out of date.
quint64 vyioConditionSetsVersion();
