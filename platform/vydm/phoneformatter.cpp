#include "vydm/phoneformatter.h"

#include "vycommon/textvalues.h"

#include <algorithm>

namespace {

// A local number has 7 digits, one with its area code 10.
constexpr qsizetype kMostDigits = 10;

bool IsPhoneMark(QChar c) { return c == u'(' || c == u')' || c == u'-' || c == u'.' || c == u' '; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString vyPhoneEditFormatter::Format(const QString& text) const { return vyPhone(text.trimmed()).Format(); }

QString vyPhoneEditFormatter::Unformat(const QString& text) const { return vyPhone::Normalise(text.trimmed()); }

bool vyPhoneEditFormatter::IsValid(const QString& text) const {
  const QString plain = text.trimmed();
  if (plain.isEmpty()) return true;
  const auto digits = std::count_if(plain.begin(), plain.end(), IsDigit);
  return Accepts(plain) && (digits == 7 || digits == kMostDigits);
}

bool vyPhoneEditFormatter::Accepts(const QString& text) const {
  if (!std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigit(c) || IsPhoneMark(c); })) return false;
  return std::count_if(text.begin(), text.end(), IsDigit) <= kMostDigits;
}

QString vyPhoneEditFormatter::Refusal(const QString& text) const {
  if (IsValid(text)) return {};
  return QStringLiteral("\"%1\" is not a phone number. Enter its 7 or 10 digits, such as (555) 555-0142.")
      .arg(text.trimmed());
}
