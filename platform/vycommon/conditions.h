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
  // The record's text holds the value's text, ASCII letters compared
  // without regard to case (other characters as they are).
  XC_CONTAINS = 7,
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

// The kind of value a condition's item holds (xc_item_def::type), which
// decides how its value is read.
enum xc_item_type : short {
  XC_ITEM_ALPHA = 0,  // text
  XC_ITEM_NUMBER = 1, // floating point
  XC_ITEM_SHORT = 2,  // 16-bit whole number (check boxes, choices)
  XC_ITEM_DATE = 3,   // month, day, year
  XC_ITEM_TIME = 4,   // hour, minute, second
  XC_ITEM_TEXT = 5,   // long text
};
// The item type of a data-file field type.
short xc_item_type_of(vyioFieldType type);

// One side of a condition as the condition dialog names it: a field of a
// data file, or (class type 0) a value typed by the user.
struct xc_item_def {
  short classType = 0;  // XC_CLASS_CONSTANT or XC_CLASS_FIELD
  short classNum = 0;
  QString itemName;     // the field's column id
  short itemNum = 0;    // the field's number in its file
  QString applAbbr;     // the file's code
  qint8 fileType = 0;
  short fileNum = 0;
  short recType = 0;    // the table
  short type = XC_ITEM_ALPHA;
  short section = 0;
};
inline constexpr short XC_CLASS_CONSTANT = 0;
inline constexpr short XC_CLASS_FIELD = 1;

// The value a chosen condition compares with, read by its compare item's
// type: the text (alpha, long text), the whole number, the three parts of a
// date (month, day, year) or a time (hour, minute, second), or the number.
struct xc_value_def {
  QString text;
  short whole = 0;
  short parts[3] = {0, 0, 0};
  double real = 0;
};

// A condition definition.  A raw condition (ccConditions::Add) is a column
// (or the call-back's text) compared with a value; a condition chosen in the
// condition dialog (xc_get_condition) is a compare item, an operation and a
// value item with the value and the text the user typed, joined to the
// condition before it by a connector, inside `open` and `close` parentheses.
struct xc_cond_def {
  short source = XC_SOURCE_COLUMN;
  QString column;
  short compare = XC_EQ;
  short fieldType = 0;  // the field's data type (xio_fld_def::type); numbers compare as numbers
  QString text;         // value to compare with, for text fields
  double number = 0;    // value to compare with, for number fields

  xc_item_def compareItem;
  xc_item_def valueItem;
  xc_value_def value;
  QString valueText;
  short operation = XC_EQ;
  short connector = XC_FIRST;
  short protect = 0;
  short open = 0;
  short close = 0;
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

// The conditions chosen for a set in the condition dialog, read one by one.
// The file number and table of a set; 0, or 1 for an unknown set.
short xc_get_cond_file_rec(short handle, short& file, short& record);
// 1 when the set of `file` holds chosen conditions, else 0 (the flag is
// kept for the suite's callers).
short xc_conditions_exist(short handle, short file, short flag);
// Reading starts again at the first chosen condition; 0, or 1 for an
// unknown set.
short xc_reset_conditions(short handle);
// Hands out the next chosen condition: 1, or 0 when there is none left.
short xc_get_condition(short handle, xc_cond_def& definition);
// Replaces the chosen conditions of a set (what the dialog stores); 0, or 1
// for an unknown set.
short xc_set_chosen_conditions(short handle, const std::vector<xc_cond_def>& conditions);
// The chosen conditions of a set; empty for an unknown set.
std::vector<xc_cond_def> xc_chosen_conditions(short handle);

// Whether a record passes a set (true for an unknown or empty set).
bool vyioConditionSetPasses(short handle, const vyioConditionList::Row& row);
// A set's conditions and whether it has a call-back; false for an unknown set.
bool vyioConditionSetOf(short handle, vyioConditionList& list, bool& hasCallback);
// Grows whenever a set is set up, given conditions or ended, so that what was
// built from the sets can tell when it is out of date.
quint64 vyioConditionSetsVersion();
