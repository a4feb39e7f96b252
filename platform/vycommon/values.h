// Typed values: the value objects that records bind to their columns and that
// controls show.  Every value can tell whether it is empty (IsNull), show
// itself as text (Format), read itself from text, from another value and from
// the layer's value record (vyioXval), compare itself with another value and
// clone itself.
//
// Beside that public face each value knows its stored form (vyioValue): the
// data-file layer stores and loads values only through Store and Load.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QTextStream;
class vyData;

// Kinds of fields in a data file's dictionary (the field definition's data
// type).
enum class vyioFieldType : short {
  Alpha = 0,     // short text of a fixed greatest length
  Number = 1,    // integer or fixed-point number
  Bool = 2,      // check box
  Date = 3,
  Time = 4,
  Phone = 5,
  Text = 6,      // long text
  Choice = 7,    // one of a list of numbered items
  ItemList = 8,  // text chosen from a list of items
  SSNum = 9,     // social-security number
};

// A value as the storage engine holds it.
struct vyioValue {
  enum class Kind : unsigned char { Null, Integer, Real, Text };

  Kind kind = Kind::Null;
  qint64 integer = 0;
  double real = 0;
  QString text;

  static vyioValue FromInteger(qint64 v) {
    vyioValue value;
    value.kind = Kind::Integer;
    value.integer = v;
    return value;
  }
  static vyioValue FromReal(double v) {
    vyioValue value;
    value.kind = Kind::Real;
    value.real = v;
    return value;
  }
  static vyioValue FromText(const QString& v) {
    vyioValue value;
    value.kind = Kind::Text;
    value.text = v;
    return value;
  }

  bool IsNull() const { return kind == Kind::Null; }
  // The value read as a number (text is parsed; null and unreadable text give 0).
  double AsReal() const;
  qint64 AsInteger() const;
  // The value read as text (numbers in their plain decimal form).
  QString AsText() const;
};

// Orders two stored values: numbers numerically, text by UTF-16 code unit
// (case kept), null before everything, numbers before text.  <0, 0 or >0.
int vyioCompare(const vyioValue& a, const vyioValue& b);

// The layer's value record: one member for each kind of field, so that one
// record can carry a number and a text at the same time.  Which member a field
// reads is given by its kind.
struct x_date_def {
  short month = 0;
  short day = 0;
  short year = 0;
  friend bool operator==(const x_date_def&, const x_date_def&) = default;
};
struct x_time_def {
  short hour = 0;
  short minute = 0;
  short second = 0;
  short hundredth = 0;
  friend bool operator==(const x_time_def&, const x_time_def&) = default;
};
struct x_value_def {
  double number = 0;  // numbers (in stored units), and booleans and choices read as numbers
  short word = 0;     // booleans and choices
  QString text;       // alpha, text, phone, item lists
  x_date_def date;    // all parts 0: no date
  x_time_def time;    // all parts -1: the latest time; all 0 with no text: no time

  // Clears every member.
  void Clear() { *this = x_value_def(); }
  friend bool operator==(const x_value_def&, const x_value_def&) = default;
};

// The value record built from a value (vyData::ConvertToXval).
class vyioXval : public x_value_def {
 public:
  vyioXval() = default;
  explicit vyioXval(const vyData& value);
  explicit vyioXval(const x_value_def& value) : x_value_def(value) {}
  const QString& Text() const { return text; }
};

// Turns text typed by a user into the text a value reads, and back.
class vyFormatter {
 public:
  virtual ~vyFormatter() = default;
  virtual QString Format(const QString& text) const = 0;
  virtual QString Unformat(const QString& text) const = 0;
};

// Base of every value.
class vyData {
 public:
  virtual ~vyData() = default;

  virtual void ConvertToXval(vyioXval& xval) const = 0;
  virtual bool IsNull() const = 0;
  virtual bool Eq(const vyData& other) const;
  virtual bool Lt(const vyData& other) const;
  virtual bool Gt(const vyData& other) const;
  virtual std::unique_ptr<vyData> Clone() const = 0;
  virtual void Print(QTextStream& out) const;
  virtual QString Format() const = 0;
  // Reads the value from text (unformatted first when a formatter is given);
  // false, and the value unchanged, when the text does not read as one.
  virtual bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) = 0;
  virtual bool SetVal(const vyioXval& xval) = 0;
  // Takes the other value; a value of another kind is read through its text.
  virtual bool SetVal(const vyData& other);

  // The stored form, and the value read back from it.  Load never fails: a
  // stored value of another kind is converted as well as it can be.
  virtual void Store(vyioValue& stored) const = 0;
  virtual void Load(const vyioValue& stored) = 0;
  // Whether Load takes a stored value as it is, converting nothing away (a
  // short cannot hold 70000).
  virtual bool Holds(const vyioValue& stored) const;
  // Whether Store keeps this value exactly, so that Load gives it back (an
  // amount too large for its decimals does not).
  virtual bool Storable() const { return true; }
  // The kind of field this value fits.
  virtual vyioFieldType FieldType() const = 0;

  friend bool operator==(const vyData& a, const vyData& b) { return a.Eq(b); }
  friend bool operator!=(const vyData& a, const vyData& b) { return !a.Eq(b); }
  friend bool operator<(const vyData& a, const vyData& b) { return a.Lt(b); }
  friend bool operator>(const vyData& a, const vyData& b) { return a.Gt(b); }

 protected:
  vyData() = default;
  vyData(const vyData&) = default;
  vyData& operator=(const vyData&) = default;
};

// A whole number: vyNum<long>, vyNum<short> (and vyNum<int>).  Empty is 0.
template <class T>
class vyNum : public vyData {
 public:
  vyNum(T value = 0) : value_(value) {}  // NOLINT: numbers convert freely, as the records use them
  vyNum(const vyNum&) = default;
  vyNum& operator=(const vyNum&) = default;
  vyNum& operator=(T value) {
    value_ = value;
    return *this;
  }

  T Value() const { return value_; }
  void Set(T value) { value_ = value; }
  operator T() const { return value_; }  // NOLINT

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return value_ == 0; }
  bool Eq(const vyData& other) const override;
  bool Lt(const vyData& other) const override;
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyNum>(*this); }
  QString Format() const override { return QString::number(value_); }
  using vyData::SetVal;
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  bool SetVal(const vyData& other) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  bool Holds(const vyioValue& stored) const override;
  vyioFieldType FieldType() const override { return vyioFieldType::Number; }

 private:
  T value_;
};

extern template class vyNum<long>;
extern template class vyNum<short>;
extern template class vyNum<int>;

// A floating-point number shown with a number of decimal places.  In a data
// file it is stored in units of its last decimal place (123.45 with 2
// decimals is stored as 12345), and read back the same way, so a value read
// with 0 decimals gives the stored units.
class vyDouble : public vyData {
 public:
  vyDouble(double value = 0.0, short decimals = 0) : value_(value), decimals_(decimals) {}  // NOLINT
  vyDouble(const vyDouble&) = default;
  vyDouble& operator=(const vyDouble&) = default;
  vyDouble& operator=(double value) {
    value_ = value;
    return *this;
  }

  double Value() const { return value_; }
  void Set(double value) { value_ = value; }
  operator double() const { return value_; }  // NOLINT
  short Decimal() const { return decimals_; }
  void SetDecimal(short decimals);

  vyDouble& operator+=(double v) { value_ += v; return *this; }
  vyDouble& operator-=(double v) { value_ -= v; return *this; }
  vyDouble& operator*=(double v) { value_ *= v; return *this; }
  vyDouble& operator/=(double v) { value_ /= v; return *this; }

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return value_ == 0.0; }
  bool Eq(const vyData& other) const override;
  bool Lt(const vyData& other) const override;
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyDouble>(*this); }
  QString Format() const override;
  using vyData::SetVal;
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  bool SetVal(const vyData& other) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  bool Storable() const override;
  vyioFieldType FieldType() const override { return vyioFieldType::Number; }

 private:
  double Scale() const;
  // What is stored: the value in its smallest units, rounded (see Store).
  double Units() const;

  double value_;
  short decimals_;
};

// An amount of money: a vyDouble with two decimal places.
class vyCurrency : public vyDouble {
 public:
  vyCurrency(double value = 0.0) : vyDouble(value, 2) {}  // NOLINT
  vyCurrency& operator=(double value) {
    vyDouble::operator=(value);
    return *this;
  }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyCurrency>(*this); }
};

// Yes or no; empty is no.  Shows as "Yes" or "No".
class vyBool : public vyData {
 public:
  vyBool(bool value = false) : value_(value) {}  // NOLINT
  vyBool& operator=(bool value) {
    value_ = value;
    return *this;
  }

  bool Value() const { return value_; }
  void Set(bool value) { value_ = value; }
  operator bool() const { return value_; }  // NOLINT

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return !value_; }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyBool>(*this); }
  QString Format() const override;
  using vyData::SetVal;
  // Reads "Yes"/"No", "Y"/"N", "True"/"False" (any case), "1"/"0"; empty text is no.
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  vyioFieldType FieldType() const override { return vyioFieldType::Bool; }

 private:
  bool value_;
};
