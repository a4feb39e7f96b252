// A time of day typed as hours, minutes and seconds ("H:MM", "H:MM:SS",
// with "AM" or "PM" on a 12-hour clock), shown as "HH:MM:SS".
#pragma once

#include "vydm/vywin.h"

#include <QTime>

class vyTimeEditFormatter : public vyEditFormatter {
 public:
  explicit vyTimeEditFormatter(int = 0) {}
  bool IsValid(const QString& text) const override;
  QString Format(const QString& text) const override;
  QString Unformat(const QString& text) const override { return Format(text); }
  // The time a text stands for; invalid when none.
  static QTime ReadTime(const QString& text);
};
