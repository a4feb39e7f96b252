/*
 * Writes numbers and dates as text for print; dates travel as YYYYMMDD numbers, which one function
 * makes and the other takes apart.
 */
#include "print/valuetext.h"

#include "vycommon/decimalround.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

short xe_edit_field(double value, short decimals, bool thousands, QString& text) {
  if (decimals < 0 || decimals > 9) return kEditBadDecimals;
  QString digits = vyDecimal::Fixed(std::fabs(value), decimals);
  // Judged on the rounded digits: -0.001 at two places is "0.00" and gets no minus.
  const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
  if (thousands) {
    const qsizetype point = digits.indexOf(u'.');
    // Goes from right to left, so a comma does not shift the places still to come: 1234567.89 gets
    // them at 4, then 1.
    for (qsizetype at = (point < 0 ? digits.size() : point) - 3; at > 0; at -= 3) digits.insert(at, u',');
  }
  text = negative ? u'-' + digits : digits;
  return kEditDone;
}

long xd_get_date() {
  const QDate today = QDate::currentDate();
  return today.year() * 10000L + today.month() * 100L + today.day();
}

QString xd_alpha_date(long date, short form) {
  (void)form;
  // 20261214 splits into 2026, 12 and 14.
  const QDate day(int(date / 10000), int(date / 100 % 100), int(date % 100));
  if (!day.isValid()) return QString();
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMMM d, yyyy"));
}
