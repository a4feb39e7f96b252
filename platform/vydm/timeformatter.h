// A time of day typed as hours, minutes and seconds ("H:MM", "H.MM",
// "H:MM:SS", "HMM", "HHMM", with "AM" or "PM" on a 12-hour clock), shown as
// a person reads it ("9:30 AM") and kept as "HH:MM:SS".  Only what a time
// is written with is typed: digits, colons, points, blanks and the letters
// of AM and PM.
#pragma once

#include "vydm/vywin.h"

#include <QTime>

class vyTimeEditFormatter : public vyEditFormatter {
 public:
  explicit vyTimeEditFormatter(int = 0) {}
  bool IsValid(const QString& text) const override;
  bool Accepts(const QString& text) const override;
  QString Refusal(const QString& text) const override;
  // The clock's form of a time ("9:30 AM"); a text that is no time as it is.
  QString Format(const QString& text) const override;
  // The kept form of a time ("09:30:00"); a text that is no time as it is.
  QString Unformat(const QString& text) const override;
  // The time a text stands for; invalid when none.
  static QTime ReadTime(const QString& text);
};
