/*
 * Carries dates and times between their parts, their text, Qt's values, xvals and the single
 * integers that are stored. The constructors decide what is valid: parts out of range leave a new
 * object as no date or no time. Text, xvals, Qt values and stored numbers pass through them, so
 * the range checks stand in one place. SetVal builds a separate value and copies it over the
 * object only when it is valid, so a refused input leaves the old value standing. Load has no
 * result to answer with and clears the object instead.
 */
#include "vycommon/datetime.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

// ---- vyDate

namespace {

// The largest stored date, 12/31/9999, and the hundredths of a day (the
// largest stored time, 23:59:59.99, is stored as this number).
constexpr qint64 kLastStoredDate = 99991231;
constexpr qint64 kHundredthsADay = 24LL * 3600 * 100;

// Whether a month, day and year name a day of the calendar, in the years
// 1 to 9999 that a date holds.  (The check every date read goes through,
// so it is kept to a few compares.)
bool IsCalendarDate(int month, int day, int year) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day <= kDaysIn[month - 1]) return true;
  // Reached by days past the table's count, so February 29 is settled here: 2000 and 2024 are leap
  // years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && day == 29 && leap;
}

}  // namespace

vyDate::vyDate(int month, int day, int year) {
  // A refused date keeps the zero fields. Year 0 is what IsNull tests, which works because no
  // accepted year is below 1.
  if (IsCalendarDate(month, day, year)) {
    month_ = static_cast<short>(month);
    day_ = static_cast<short>(day);
    year_ = static_cast<short>(year);
  }
}

vyDate vyDate::Today() { return FromQDate(QDate::currentDate()); }

vyDate vyDate::FromQDate(const QDate& date) {
  return date.isValid() ? vyDate(date.month(), date.day(), date.year()) : vyDate();
}

QDate vyDate::ToQDate() const { return IsNull() ? QDate() : QDate(year_, month_, day_); }

void vyDate::ConvertToXval(vyioXval& xval) const {
  xval.date = x_date_def{month_, day_, year_};
  xval.text = Format();
}

QString vyDate::Format() const {
  if (IsNull()) return QString();
  return QStringLiteral("%1/%2/%3")
      .arg(month_, 2, 10, QLatin1Char('0'))
      .arg(day_, 2, 10, QLatin1Char('0'))
      .arg(year_, 4, 10, QLatin1Char('0'));
}

bool vyDate::SetVal(const QString& text, const vyFormatter* formatter) {
  // Trimmed after the formatter has run, so text left with nothing but blanks counts as empty and
  // clears the date.
  const QString plain = (formatter ? formatter->Unformat(text) : text).trimmed();
  if (plain.isEmpty()) {
    Clear();
    return true;
  }
  // The separators need not match each other, and the year needs four digits: "3-7/2024" is read,
  // "3/7/24" is refused.
  static const QRegularExpression us(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
  static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  int month = 0, day = 0, year = 0;
  if (auto m = iso.match(plain); m.hasMatch()) {
    year = m.captured(1).toInt();
    month = m.captured(2).toInt();
    day = m.captured(3).toInt();
  } else if (auto u = us.match(plain); u.hasMatch()) {
    month = u.captured(1).toInt();
    day = u.captured(2).toInt();
    year = u.captured(3).toInt();
  } else {
    return false;
  }
  const vyDate parsed(month, day, year);
  if (parsed.IsNull()) return false;
  *this = parsed;
  return true;
}

bool vyDate::SetVal(const vyioXval& xval) {
  // Three zero parts mean no date, as ConvertToXval writes them; the xval's text is not looked at.
  if (xval.date == x_date_def{}) {
    Clear();
    return true;
  }
  const vyDate parsed(xval.date.month, xval.date.day, xval.date.year);
  if (parsed.IsNull()) return false;
  *this = parsed;
  return true;
}

void vyDate::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Integer;
  // March 7, 2024 becomes 20240000 + 300 + 7 = 20240307.
  stored.integer = IsNull() ? 0 : qint64(year_) * 10000 + month_ * 100 + day_;
}

void vyDate::Load(const vyioValue& stored) {
  if (stored.kind == vyioValue::Kind::Text) {
    if (!SetVal(stored.text)) Clear();
    return;
  }
  // Year, month and day as the digits yyyymmdd; a larger number (a damaged
  // file may hold any) is no date, rather than a year cut to an int that
  // could name a real one.
  const qint64 v = stored.kind == vyioValue::Kind::Integer ? stored.integer : stored.AsInteger();
  *this = v <= 0 || v > kLastStoredDate ? vyDate() : vyDate(int(v / 100 % 100), int(v % 100), int(v / 10000));
}

// ---- vyTime

vyTime::vyTime(int hour, int minute, int second, int hundredth) {
  // Midnight is all zeros and yet a real time, so a flag and not the parts tells whether a time is
  // set.
  if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && hundredth >= 0 &&
      hundredth < 100) {
    set_ = true;
    hour_ = static_cast<short>(hour);
    minute_ = static_cast<short>(minute);
    second_ = static_cast<short>(second);
    hundredth_ = static_cast<short>(hundredth);
  }
}

vyTime vyTime::Now() { return FromQTime(QTime::currentTime()); }

vyTime vyTime::FromQTime(const QTime& time) {
  // The division drops the last digit of the milliseconds: 999 gives 99, never 100, which the
  // constructor would refuse.
  return time.isValid() ? vyTime(time.hour(), time.minute(), time.second(), time.msec() / 10) : vyTime();
}

QTime vyTime::ToQTime() const { return set_ ? QTime(hour_, minute_, second_, hundredth_ * 10) : QTime(); }

void vyTime::ConvertToXval(vyioXval& xval) const {
  // Midnight and no time give the same zero parts here; only the text, "00:00:00" or empty, tells
  // them apart.
  xval.time = x_time_def{hour_, minute_, second_, hundredth_};
  xval.text = Format();
}

// The hundredths are left out, so a time read back from this text has none.
QString vyTime::Format() const {
  if (!set_) return QString();
  return QStringLiteral("%1:%2:%3")
      .arg(hour_, 2, 10, QLatin1Char('0'))
      .arg(minute_, 2, 10, QLatin1Char('0'))
      .arg(second_, 2, 10, QLatin1Char('0'));
}

QString vyTime::ClockText() const {
  if (!set_) return QString();
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour = hour_ % 12 == 0 ? 12 : hour_ % 12;
  QString text = QStringLiteral("%1:%2").arg(hour).arg(minute_, 2, 10, QLatin1Char('0'));
  if (second_ != 0) text += QStringLiteral(":%1").arg(second_, 2, 10, QLatin1Char('0'));
  return text + (hour_ < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

bool vyTime::SetVal(const QString& text, const vyFormatter* formatter) {
  const QString plain = (formatter ? formatter->Unformat(text) : text).trimmed();
  if (plain.isEmpty()) {
    Clear();
    return true;
  }
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?$"));
  const auto m = pattern.match(plain);
  if (!m.hasMatch()) return false;
  int hour = m.captured(1).toInt();
  const QString half = m.captured(4).toUpper();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    hour = hour % 12 + (half == u"PM" ? 12 : 0);
  }
  const vyTime parsed(hour, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
  if (parsed.IsNull()) return false;
  *this = parsed;
  return true;
}

bool vyTime::SetVal(const vyioXval& xval) {
  // The text is tested only for being empty, to keep midnight from being taken for no time; the
  // value itself comes from the parts.
  if (xval.time == x_time_def{} && xval.text.isEmpty()) {
    Clear();
    return true;
  }
  const vyTime parsed(xval.time.hour, xval.time.minute, xval.time.second, xval.time.hundredth);
  if (parsed.IsNull()) return false;
  *this = parsed;
  return true;
}

void vyTime::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Integer;
  // 9:30:15.25 is 3421525 hundredths after midnight and is stored as 3421526. Midnight is stored
  // as 1, which leaves 0 for no time.
  stored.integer = set_ ? 1 + ((qint64(hour_) * 60 + minute_) * 60 + second_) * 100 + hundredth_ : 0;
}

void vyTime::Load(const vyioValue& stored) {
  if (stored.kind == vyioValue::Kind::Text) {
    if (!SetVal(stored.text)) Clear();
    return;
  }
  // Checked before the one is taken off: a damaged file may hold any
  // integer, and the smallest would overflow.
  const qint64 stamp = stored.AsInteger();
  if (stamp < 1 || stamp > kHundredthsADay) {
    Clear();
    return;
  }
  // Undoes Store: 3421525 gives 9 hours, 570 % 60 = 30 minutes, 34215 % 60 = 15 seconds and 25
  // hundredths.
  const qint64 v = stamp - 1;
  *this = vyTime(int(v / 360000), int(v / 6000 % 60), int(v / 100 % 60), int(v % 100));
}
