/*
 * Converts a choice's 16-bit number to and from item text, the transfer value and the stored form.
 * Items are searched in list order, so the first match wins where a number or text repeats.
 */
#include "vycommon/choice.h"

QString vyChoiceItems::TextOf(short value) const {
  for (const auto& [number, text] : items_)
    if (number == value) return text;
  return QString();
}

bool vyChoiceItems::ValueOf(const QString& text, short& value) const {
  for (const auto& [number, itemText] : items_) {
    if (itemText.compare(text, Qt::CaseInsensitive) == 0) {
      value = number;
      return true;
    }
  }
  return false;
}

void vyChoice::ConvertToXval(vyioXval& xval) const {
  xval.word = value_;
  xval.number = value_;
  xval.text = Format();
}

QString vyChoice::Format() const {
  if (items_) {
    const QString text = items_->TextOf(value_);
    // Null means no such item; an item with an empty but non-null text is shown as empty.
    if (!text.isNull()) return text;
  }
  return QString::number(value_);
}

bool vyChoice::SetVal(const QString& text, const vyFormatter* formatter) {
  const QString plain = (formatter ? formatter->Unformat(text) : text).trimmed();
  if (plain.isEmpty()) {
    value_ = 0;
    return true;
  }
  // Item texts go before digits: an item 5 labelled "2" makes the input "2" read as 5.
  short number = 0;
  if (items_ && items_->ValueOf(plain, number)) {
    value_ = number;
    return true;
  }
  bool ok = false;
  const int v = plain.toInt(&ok);
  if (!ok || v < -32768 || v > 32767) return false;
  value_ = static_cast<short>(v);
  return true;
}

bool vyChoice::SetVal(const vyioXval& xval) {
  value_ = xval.word != 0 ? xval.word : static_cast<short>(xval.number);
  return true;
}

void vyChoice::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Integer;
  stored.integer = value_;
}

void vyChoice::Load(const vyioValue& stored) {
  if (stored.kind == vyioValue::Kind::Text) {
    // A failed SetVal leaves value_ as it was, so the former value is cleared here.
    if (!SetVal(stored.text)) value_ = 0;
    return;
  }
  const qint64 v = stored.AsInteger();
  // Out of range gives 0 instead of wrapping: 40000 loads as 0, not -25536.
  value_ = v >= -32768 && v <= 32767 ? static_cast<short>(v) : short(0);
}
