// The report-totals records of the document file: one row per change event
// (table 21, id "CETID") and one per change order (table 23, id "COTID").
// Each record binds only its id; the amount columns are read and written by
// name through the cursor.
#pragma once

#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"

// A totals record of one table: the id is its only bound column.
template <short Table, const char* IdColumn>
class TotalsData : public qzData {
 public:
  static constexpr short kTable = Table;
  static QString IdColumnName() { return QString::fromLatin1(IdColumn); }

  TotalsData() : qzData(QStringLiteral("QZD"), Table, IdColumnName()) { AddColumn(IdColumnName(), &id); }
  TotalsData(const TotalsData& other) : TotalsData() { id = other.id; }
  TotalsData& operator=(const TotalsData& other) {
    id = other.id;
    return *this;
  }
  ~TotalsData() override = default;

  vyNum<long> id;
};

inline constexpr char kChangeEventTotalsId[] = "CETID";
inline constexpr char kChangeOrderTotalsId[] = "COTID";

using ChangeEventTotalsData = TotalsData<21, kChangeEventTotalsId>;
using ChangeOrderTotalsData = TotalsData<23, kChangeOrderTotalsId>;

class ChangeEventTotals : public qzCursor<ChangeEventTotalsData> {
 public:
  using qzCursor::qzCursor;
};

class ChangeOrderTotals : public qzCursor<ChangeOrderTotalsData> {
 public:
  using qzCursor::qzCursor;
};
