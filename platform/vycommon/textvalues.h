// Text values: vyAlpha (short text), vyText (long text), vyPhone, vySSNum,
// and the text helpers of vyString.
#pragma once

#include "vycommon/values.h"

namespace vyString {
// Each word's first letter in upper case; the other letters stay as they are.
QString InitCaps(const QString& text);
}  // namespace vyString

// Base of the values that hold text.  Empty text is null; comparison keeps case.
class vyStringValue : public vyData {
 public:
  const QString& Value() const { return text_; }
  void Set(const QString& text) { text_ = text; }
  operator const QString&() const { return text_; }  // NOLINT
  bool IsEmpty() const { return text_.isEmpty(); }

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return text_.isEmpty(); }
  bool Eq(const vyData& other) const override;
  bool Lt(const vyData& other) const override;
  QString Format() const override { return text_; }
  using vyData::SetVal;
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;

 protected:
  explicit vyStringValue(const QString& text) : text_(text) {}
  vyStringValue(const vyStringValue&) = default;
  vyStringValue& operator=(const vyStringValue&) = default;

  QString text_;
};

class vyAlpha : public vyStringValue {
 public:
  vyAlpha(const QString& text = QString()) : vyStringValue(text) {}  // NOLINT
  vyAlpha(const char* text) : vyStringValue(QString::fromUtf8(text)) {}  // NOLINT
  vyAlpha& operator=(const QString& text) {
    text_ = text;
    return *this;
  }
  vyAlpha& operator=(const char* text) {
    text_ = QString::fromUtf8(text);
    return *this;
  }
  // This text with each word's first letter in upper case.
  vyAlpha InitCaps() const { return vyAlpha(vyString::InitCaps(text_)); }

  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyAlpha>(*this); }
  vyioFieldType FieldType() const override { return vyioFieldType::Alpha; }
};

class vyText : public vyStringValue {
 public:
  vyText(const QString& text = QString()) : vyStringValue(text) {}  // NOLINT
  vyText(const char* text) : vyStringValue(QString::fromUtf8(text)) {}  // NOLINT
  vyText& operator=(const QString& text) {
    text_ = text;
    return *this;
  }
  vyText& operator=(const char* text) {
    text_ = QString::fromUtf8(text);
    return *this;
  }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyText>(*this); }
  vyioFieldType FieldType() const override { return vyioFieldType::Text; }
};

// A telephone number.  Text made only of digits and the marks "()-. " that
// holds 7 or 10 digits is kept as those digits and shown as "555-1234" or
// "(555) 555-1234"; any other text is kept and shown as typed.
class vyPhone : public vyStringValue {
 public:
  vyPhone(const QString& text = QString()) : vyStringValue(Normalise(text)) {}  // NOLINT
  vyPhone& operator=(const QString& text) {
    text_ = Normalise(text);
    return *this;
  }
  vyPhone& operator=(const char* text) { return *this = QString::fromUtf8(text); }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyPhone>(*this); }
  QString Format() const override;
  using vyData::SetVal;
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  vyioFieldType FieldType() const override { return vyioFieldType::Phone; }

  static QString Normalise(const QString& text);
  // A local number has 7 digits, one with its area code 10.
  static constexpr qsizetype kLocalDigits = 7;
  static constexpr qsizetype kMostDigits = 10;
  // The characters a phone number is written with: digits, and the marks
  // "()-. " between them.
  static bool IsDigit(QChar c);
  static bool IsMark(QChar c);
};

// A social-security number held as a number (0 is empty), shown as
// "123-45-6789".
class vySSNum : public vyData {
 public:
  vySSNum(qint64 value = 0) : value_(value) {}  // NOLINT
  qint64 Value() const { return value_; }
  void Set(qint64 value) { value_ = value; }

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return value_ == 0; }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vySSNum>(*this); }
  QString Format() const override;
  using vyData::SetVal;
  // Reads nine digits, with or without the dashes; empty text is empty.
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  vyioFieldType FieldType() const override { return vyioFieldType::SSNum; }

 private:
  qint64 value_;
};
