// A bookmark: a cursor's current record, to go back to later.
#pragma once

#include "vycommon/status.h"
#include "vycommon/values.h"

#include <QByteArray>
#include <memory>
#include <vector>

class vyioCursor;
class vyioKeyOrder;

class vyioBookmark {
 public:
  // Marks the cursor's current record.  withPrimaryKey keeps the record's
  // primary key too (PrimaryKey).
  vyioBookmark(const vyioCursor& cursor, bool withPrimaryKey = true);

  // Puts the cursor back on the marked record: 0 when it is there; 13 when
  // the record is gone and the cursor now stands on the record after it;
  // 12 when the record is gone and no record follows it; 15 when the cursor
  // or its file is gone; 14 when the bookmark marks no record.
  vyioStatus::Status GoTo() const;
  // The marked record's primary key as text: its values joined by ";".
  QByteArray PrimaryKey() const { return primaryKey_; }
  bool IsSet() const { return row_ != 0; }

  // The same record of the same table.
  friend bool operator==(const vyioBookmark& a, const vyioBookmark& b);
  // Orders marks of one index by key, as the index orders it (keyorder.h),
  // then by record.
  friend bool operator<(const vyioBookmark& a, const vyioBookmark& b);

 private:
  friend class vyioCursor;
  vyioCursor* cursor_;
  std::weak_ptr<int> alive_;
  short table_ = 0;
  qint64 row_ = 0;
  std::vector<vyioValue> key_;
  std::shared_ptr<const vyioKeyOrder> order_;  // of the cursor's index
  QByteArray primaryKey_;
};
