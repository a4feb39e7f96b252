/*
 * Moves text, phone numbers and social-security numbers between typed text, vyioXval, the stored
 * vyioValue and the text shown. Typed text is reduced to a plain form on the way in, and Format
 * puts the punctuation back on the way out. Phones share the plain text code and add their own
 * step when set, while a social-security number is kept as an integer.
 */
#include "vycommon/textvalues.h"

QString vyString::InitCaps(const QString& text) {
  QString result = text;
  bool startOfWord = true;
  for (QChar& c : result) {
    if (c.isLetter()) {
      if (startOfWord) c = c.toUpper();
      startOfWord = false;
    } else {
      // A digit or an apostrophe does not start a new word, any other non-letter does: "o'neil
      // 3rd-ave" becomes "O'neil 3rd-Ave".
      startOfWord = !c.isDigit() && c != u'\'';
    }
  }
  return result;
}

// ---- vyStringValue

void vyStringValue::ConvertToXval(vyioXval& xval) const { xval.text = text_; }

bool vyStringValue::Eq(const vyData& other) const {
  // Two text values compare by what they hold, so a phone counts as its bare digits here; any
  // other value compares by its shown text.
  if (auto* s = dynamic_cast<const vyStringValue*>(&other)) return text_ == s->text_;
  return text_ == other.Format();
}

bool vyStringValue::Lt(const vyData& other) const {
  if (auto* s = dynamic_cast<const vyStringValue*>(&other)) return text_ < s->text_;
  return text_ < other.Format();
}

bool vyStringValue::SetVal(const QString& text, const vyFormatter* formatter) {
  text_ = formatter ? formatter->Unformat(text) : text;
  return true;
}

// Goes through the virtual text overload, so a vyPhone set this way is normalised too.
bool vyStringValue::SetVal(const vyioXval& xval) { return SetVal(xval.text, nullptr); }

void vyStringValue::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Text;
  stored.text = text_;
}

void vyStringValue::Load(const vyioValue& stored) {
  if (stored.kind == vyioValue::Kind::Text)
    text_ = stored.text;
  else
    text_ = stored.AsText();
}

// ---- vyPhone

bool vyPhone::IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool vyPhone::IsMark(QChar c) { return c == u'(' || c == u')' || c == u'-' || c == u'.' || c == u' '; }

QString vyPhone::Normalise(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (IsDigit(c))
      digits += c;
    else if (!IsMark(c))
      return text;
  }
  // "(555) 555-1234" gives ten digits and is reduced; eight digits fit neither length, so the text
  // stays as typed, marks included.
  return digits.size() == kLocalDigits || digits.size() == kMostDigits ? digits : text;
}

QString vyPhone::Format() const {
  // The digits are checked again because Load takes stored text without normalising it. Empty text
  // passes this check but has neither length.
  const bool allDigits = std::all_of(text_.begin(), text_.end(), [](QChar c) { return c.isDigit(); });
  if (allDigits && text_.size() == 10)
    return QStringLiteral("(%1) %2-%3").arg(text_.left(3), text_.mid(3, 3), text_.mid(6));
  if (allDigits && text_.size() == 7) return QStringLiteral("%1-%2").arg(text_.left(3), text_.mid(3));
  return text_;
}

bool vyPhone::SetVal(const QString& text, const vyFormatter* formatter) {
  text_ = Normalise(formatter ? formatter->Unformat(text) : text);
  return true;
}

// ---- vySSNum

void vySSNum::ConvertToXval(vyioXval& xval) const {
  xval.number = static_cast<double>(value_);
  xval.text = Format();
}

QString vySSNum::Format() const {
  if (value_ == 0) return QString();
  // Padding to nine digits keeps the leading zeros the integer lost: 12345678 is shown as
  // 012-34-5678.
  const QString digits = QStringLiteral("%1").arg(value_, 9, 10, QLatin1Char('0'));
  return QStringLiteral("%1-%2-%3").arg(digits.left(3), digits.mid(3, 2), digits.mid(5));
}

bool vySSNum::SetVal(const QString& text, const vyFormatter* formatter) {
  QString plain = (formatter ? formatter->Unformat(text) : text).trimmed();
  if (plain.isEmpty()) {
    value_ = 0;
    return true;
  }
  plain.remove(QLatin1Char('-'));
  // Counted after the dashes are gone, wherever they stood. A refusal leaves the old value in
  // place.
  if (plain.size() != 9) return false;
  bool ok = false;
  const qint64 v = plain.toLongLong(&ok);
  if (!ok || v < 0) return false;
  value_ = v;
  return true;
}

bool vySSNum::SetVal(const vyioXval& xval) {
  // The range is checked before the cast, which cuts off any fraction.
  if (xval.number < 0 || xval.number > 999999999) return false;
  value_ = static_cast<qint64>(xval.number);
  return true;
}

void vySSNum::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Integer;
  stored.integer = value_;
}

void vySSNum::Load(const vyioValue& stored) {
  const qint64 v = stored.AsInteger();
  // A stored number outside nine digits loads as 0, which is the empty value, with no error
  // reported.
  value_ = v >= 0 && v <= 999999999 ? v : 0;
}
