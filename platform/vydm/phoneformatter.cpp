/*
 * Checks, shows and strips phone numbers for an edit field, with vyPhone deciding what counts as a
 * digit or a mark. Accepts is the looser test, which a half-typed number passes; IsValid adds the
 * exact digit count, and Refusal words what IsValid turns down.
 */
#include "vydm/phoneformatter.h"

#include "vycommon/textvalues.h"

#include <algorithm>

QString vyPhoneEditFormatter::Format(const QString& text) const { return vyPhone(text.trimmed()).Format(); }

QString vyPhoneEditFormatter::Unformat(const QString& text) const { return vyPhone::Normalise(text.trimmed()); }

bool vyPhoneEditFormatter::IsValid(const QString& text) const {
  const QString plain = text.trimmed();
  if (plain.isEmpty()) return true;
  const auto digits = std::count_if(plain.begin(), plain.end(), vyPhone::IsDigit);
  // "555-0142" has 7 digits and is valid; "555-01" has 5, so Accepts takes it but this does not.
  return Accepts(plain) && (digits == vyPhone::kLocalDigits || digits == vyPhone::kMostDigits);
}

bool vyPhoneEditFormatter::Accepts(const QString& text) const {
  if (!std::all_of(text.begin(), text.end(), [](QChar c) { return vyPhone::IsDigit(c) || vyPhone::IsMark(c); }))
    return false;
  return std::count_if(text.begin(), text.end(), vyPhone::IsDigit) <= vyPhone::kMostDigits;
}

QString vyPhoneEditFormatter::Refusal(const QString& text) const {
  if (IsValid(text)) return {};
  return QStringLiteral("\"%1\" is not a phone number. Enter its 7 or 10 digits, such as (555) 555-0142.")
      .arg(text.trimmed());
}
