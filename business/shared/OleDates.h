// Dates as the business objects hold them: OLE dates, days since
// 30 December 1899 (the day of no date), local time.
#pragma once

#include "com/types.h"

#include <QDateTime>
#include <QTimeZone>

namespace oledate {

inline DATE Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), now.timeZone());
  return static_cast<double>(epoch.msecsTo(now)) / 86400000.0;
}

// Whether a date falls on 30 December 1899.
inline bool IsZeroDate(DATE date) { return static_cast<long long>(date) == 0; }

}  // namespace oledate
