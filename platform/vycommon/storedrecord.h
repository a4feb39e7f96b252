// One record's stored values as a cursor reads them from a statement row.
//
// Numbers are taken at once; a text is kept as its stored UTF-8 bytes and
// turned into a QString only when its column is read, so that a scan whose
// caller reads one column does not pay for every text of every row.  Every
// read of a cell (const or not) gives the decoded value; Kind tells a
// cell's kind without decoding it.
#pragma once

#include "vycommon/values.h"

#include <utility>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

class vyioStoredRecord {
 public:
  vyioStoredRecord() = default;
  explicit vyioStoredRecord(std::vector<vyioValue> values);

  size_t size() const { return values_.size(); }
  // Sets the number of cells; new cells are null.
  void resize(size_t count) {
    if (count != values_.size()) Resize(count);
  }
  friend void swap(vyioStoredRecord& a, vyioStoredRecord& b) noexcept {
    a.values_.swap(b.values_);
    a.spans_.swap(b.spans_);
    std::swap(a.pending_, b.pending_);
    a.bytes_.swap(b.bytes_);
  }

  // Reads the statement row's columns from `firstColumn` on, one for each
  // cell; `blobs` gets the cells that held a blob (read as text).  The
  // texts of cells with a non-null entry in `decodeNow` (the columns that
  // values are bound to, which every fetch hands over) are decoded at once.
  void Read(sqlite3_stmt* stmt, int firstColumn, std::vector<size_t>& blobs,
            const std::vector<vyData*>* decodeNow = nullptr);

  vyioValue::Kind Kind(size_t cell) const { return values_[cell].kind; }
  const vyioValue& operator[](size_t cell) const {
    if (pending_ != 0 && spans_[cell].pending) Decode(cell);
    return values_[cell];
  }
  vyioValue& operator[](size_t cell) {
    if (pending_ != 0 && spans_[cell].pending) Decode(cell);
    return values_[cell];
  }

 private:
  // Where a text not yet decoded lies in bytes_.  A span is pending only
  // while pending_ counts it.
  struct Span {
    bool pending = false;
    bool nullText = false;  // SQLite gave no text (out of memory): an empty QString
    int offset = 0;
    int length = 0;
  };
  void Resize(size_t count);
  void Decode(size_t cell) const;
  void ReadText(size_t cell, sqlite3_value* stored, bool decodeNow);

  mutable std::vector<vyioValue> values_;
  mutable std::vector<Span> spans_;
  mutable size_t pending_ = 0;  // cells still to decode
  std::vector<char> bytes_;
};
