// Key ranges: bounds on key fields that limit which records a cursor sees.
//
//   xr_setup_def setup;                        // file number, table, index, field names
//   short h = xr_init_ranges(setup);
//   xr_range_def range;
//   xr_put_field(h, range.from, field, low);   // field: xio_num(...)
//   xr_put_field(h, range.to, field, high);
//   range.defined = 1;
//   xr_put_range(h, range);
//   cursor.AttachRange(h);
//   ...
//   xr_term_ranges(h);
//
// Each field put into both keys must lie between its two values (both
// included); a field put into one key only is bounded on that side; fields
// not put are open.  The value record's member that a field reads is given
// by the field's kind.
#pragma once

#include "vycommon/values.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

struct xr_setup_def {
  short commandId = 0;
  short fileNum = 0;
  short table = 0;
  short index = 0;   // 0: none
  QString fields;    // the key fields' names, joined by ","
  QString text;
};

// A key image: the values put for some fields, by field number.
struct xr_key_def {
  std::map<short, vyioValue> fields;
  void Clear() { fields.clear(); }
};

struct xr_range_def {
  xr_key_def from;
  xr_key_def to;
  short defined = 0;  // 1 once a field has been put
};

// A new range; its handle, 0 when the set-up names no open file or table.
short xr_init_ranges(const xr_setup_def& setup);
short xr_set_level(short handle, short level);
// Puts a field's value, converted for the field's kind, into a key image; 0
// or 1 (unknown handle or field).
short xr_put_field(short handle, xr_key_def& key, short field, const x_value_def& value);
// Applies a range definition to the handle (a range without defined fields
// limits nothing).
short xr_put_range(short handle, const xr_range_def& range);
short xr_term_ranges(short handle);

// What a range asks of a cursor: per column id, the lowest and highest value.
struct vyioRangeBounds {
  struct Bound {
    QString column;
    bool hasLow = false;
    bool hasHigh = false;
    vyioValue low;
    vyioValue high;
  };
  short table = 0;
  std::vector<Bound> bounds;
  quint64 version = 0;  // changes whenever the range is put again
};
// The bounds of a range handle; false for an unknown handle.
bool vyioRangeBoundsOf(short handle, vyioRangeBounds& bounds);
