/*
 * Copies a cursor's row number, index key and key order when the mark is made, so that the mark
 * can later send that cursor back or be compared with other marks. The cursor itself is held by
 * plain pointer; a weak reference to its alive_ token tells whether that pointer may still be
 * used.
 */
#include "vycommon/bookmark.h"

#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/keyorder.h"
#include "vycommon/openfile.h"

namespace {

// A stored value's text (vyioValue::AsText) added as UTF-8; a whole number
// is written without a text in between.
void AppendUtf8(const vyioValue& value, QByteArray& out) {
  if (value.kind == vyioValue::Kind::Integer) {
    out += QByteArray::number(value.integer);
  } else {
    out += value.AsText().toUtf8();
  }
}

}  // namespace

vyioBookmark::vyioBookmark(const vyioCursor& cursor, bool withPrimaryKey)
    : cursor_(const_cast<vyioCursor*>(&cursor)),
      alive_(cursor.alive_),
      table_(cursor.tableId_) {
  // Nothing to mark: row_ stays 0, which IsSet and GoTo read as no record.
  if (!cursor.hasCurrent_) return;
  row_ = cursor.row_;
  key_ = cursor.key_;
  order_ = cursor.order_;
  if (!withPrimaryKey || !cursor.table_) return;
  const vyioIndexInfo* primary = cursor.table_->Index(0) ? cursor.table_->Index(0) : cursor.index_;
  const std::vector<int>& positions = primary->positions;
  for (size_t each = 0; each < positions.size(); ++each) {
    if (each > 0) primaryKey_ += ';';
    AppendUtf8(cursor.buffer_[static_cast<size_t>(positions[each])], primaryKey_);
  }
}

vyioStatus::Status vyioBookmark::GoTo() const {
  // Must come before cursor_ is used, as the pointer dangles once the cursor is gone.
  if (alive_.expired()) return vyioStatus::FileNotOpen;
  if (row_ == 0) return vyioStatus::NoCurrentRecord;
  return cursor_->GoTo(row_, key_);
}

bool operator==(const vyioBookmark& a, const vyioBookmark& b) { return a.table_ == b.table_ && a.row_ == b.row_; }

bool operator<(const vyioBookmark& a, const vyioBookmark& b) {
  if (a.order_) {
    if (const int order = a.order_->Compare(a.key_, b.key_)) return order < 0;
    return a.row_ < b.row_;
  }
  const size_t n = std::min(a.key_.size(), b.key_.size());
  for (size_t i = 0; i < n; ++i) {
    const int order = vyioCompare(a.key_[i], b.key_[i]);
    if (order != 0) return order < 0;
  }
  // With all shared parts equal the shorter key sorts first: (5) before (5, 1).
  if (a.key_.size() != b.key_.size()) return a.key_.size() < b.key_.size();
  return a.row_ < b.row_;
}
