#include "vydm/timeformatter.h"

#include "vycommon/datetime.h"

#include <QRegularExpression>

QTime vyTimeEditFormatter::ReadTime(const QString& text) {
  static const QRegularExpression parts(
      QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?\\s*$"));
  const QRegularExpressionMatch match = parts.match(text);
  if (!match.hasMatch()) return {};
  int hour = match.captured(1).toInt();
  const QString half = match.captured(4).toUpper();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12) return {};
    hour = hour % 12 + (half == u"PM" ? 12 : 0);
  }
  return QTime(hour, match.captured(2).toInt(), match.captured(3).toInt());
}

bool vyTimeEditFormatter::IsValid(const QString& text) const {
  return text.trimmed().isEmpty() || ReadTime(text).isValid();
}

// The beginning of a time as ReadTime reads it: hours, then minutes and
// seconds after colons, then AM or PM, each part typed so far.
bool vyTimeEditFormatter::Accepts(const QString& text) const {
  static const QRegularExpression kTimeLike(
      QStringLiteral("^\\s*(\\d{1,2}(:(\\d{1,2}(:\\d{0,2})?)?)?\\s*([AaPp][Mm]?)?)?\\s*$"));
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
