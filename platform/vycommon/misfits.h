// Stored values that do not fit their columns: a blob, text in a number
// column, a fraction in a column of whole numbers, a number too large for
// the value bound to the column.  Such a value is read as the column's type
// (converted as well as it can be), and an update of the record leaves it
// as it is stored unless the value was changed: an update never writes back
// a converted value that was not there.
#pragma once

#include "vycommon/storedrecord.h"
#include "vycommon/values.h"

#include <QtGlobal>
#include <vector>

struct vyioFieldInfo;

class vyioMisfits {
 public:
  // Loads a record's cells into the values bound to them (`bound`, by
  // column) and puts in `misfits` the columns whose stored values do not
  // fit, in column order; `numberColumns` are the places of the fields that are numbers,
  // `blobs` the columns that held a blob (in column order).  Each bound
  // value is checked as it is loaded, so that a record is gone over once.
  static void Load(const std::vector<vyioFieldInfo>& fields, const std::vector<size_t>& numberColumns,
                   const vyioStoredRecord& values, const std::vector<size_t>& blobs, const std::vector<vyData*>& bound,
                   std::vector<size_t>& misfits);

  // Remembers, for the record `row` now in the buffer, how each of its
  // misfits was read.
  void Keep(qint64 row, const std::vector<size_t>& columns, const vyioStoredRecord& buffer,
            const std::vector<vyData*>& bound) {
    row_ = row;
    kept_.clear();
    if (!columns.empty()) KeepEach(columns, buffer, bound);  // a record without misfits, the usual one, is done
  }
  // Which columns an update of `row` leaves as they are stored: its misfits
  // whose values are still the ones read.  Empty when there are none.
  std::vector<bool> Unchanged(qint64 row, const vyioStoredRecord& buffer) const;

 private:
  void KeepEach(const std::vector<size_t>& columns, const vyioStoredRecord& buffer, const std::vector<vyData*>& bound);

  struct Kept {
    size_t column;
    vyioValue readAs;
  };
  qint64 row_ = 0;
  std::vector<Kept> kept_;
};
