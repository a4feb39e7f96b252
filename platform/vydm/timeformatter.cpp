#include "vydm/timeformatter.h"

#include "vycommon/datetime.h"

#include <QRegularExpression>

// Hours and minutes with a colon or a point between them ("9:30", "9.30"),
// seconds after a second one, or run together as a person types them on
// the number pad ("930", "0930"); an hour alone is a time with AM or PM
// ("9 am").
QTime vyTimeEditFormatter::ReadTime(const QString& text) {
  static const QRegularExpression parts(
      QStringLiteral("^\\s*(\\d{1,4})(?:[:.](\\d{2})(?:[:.](\\d{2}))?)?\\s*([AaPp][Mm])?\\s*$"));
  const QRegularExpressionMatch match = parts.match(text);
  if (!match.hasMatch()) return {};
  const QString digits = match.captured(1);
  const bool separated = match.hasCaptured(2);
  const QString half = match.captured(4).toUpper();
  // Run together, the last two digits are the minutes.
  const bool runTogether = !separated && digits.size() > 2;
  if (separated && digits.size() > 2) return {};
  if (!separated && !runTogether && half.isEmpty()) return {};  // "9": an hour, or a time begun
  int hour = (runTogether ? digits.chopped(2) : digits).toInt();
  const int minute = runTogether ? digits.right(2).toInt() : match.captured(2).toInt();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12) return {};
    hour = hour % 12 + (half == u"PM" ? 12 : 0);
  }
  return QTime(hour, minute, match.captured(3).toInt());
}

bool vyTimeEditFormatter::IsValid(const QString& text) const {
  return text.trimmed().isEmpty() || ReadTime(text).isValid();
}

// The beginning of a time as ReadTime reads it: hours, then minutes and
// seconds after colons or points (or up to four digits run together), then
// AM or PM, each part typed so far.
bool vyTimeEditFormatter::Accepts(const QString& text) const {
  static const QRegularExpression kTimeLike(QStringLiteral(
      "^\\s*((\\d{3,4}|\\d{1,2}([:.](\\d{1,2}([:.]\\d{0,2})?)?)?)\\s*([AaPp][Mm]?)?)?\\s*$"));
  return kTimeLike.match(text).hasMatch();
}

QString vyTimeEditFormatter::Refusal(const QString& text) const {
  if (IsValid(text)) return {};
  return QStringLiteral("\"%1\" is not a time. Enter a time as H:MM with AM or PM, such as 9:30 AM.")
      .arg(text.trimmed());
}

QString vyTimeEditFormatter::Format(const QString& text) const {
  const QTime time = ReadTime(text);
  return time.isValid() ? vyTime::FromQTime(time).ClockText() : text;
}

QString vyTimeEditFormatter::Unformat(const QString& text) const {
  const QTime time = ReadTime(text);
  return time.isValid() ? vyTime::FromQTime(time).Format() : text;
}
