/*
 * Converts typed fields to and from their stored form (vyioValue), their exchange form (vyioXval)
 * and text, and compares them. Store and Load are the way to the file and back, ConvertToXval and
 * SetVal the way between fields and callers. A vyDouble with decimals is held as a plain number
 * but leaves as a count of its smallest units, so 1.50 with two decimals goes out as 150; code
 * that mixes the forms must know which one it has. The setters that can refuse a value return
 * false and leave the old one in place.
 */
#include "vycommon/values.h"

#include "vycommon/decimalround.h"

#include <QTextStream>
#include <cmath>
#include <limits>

// ---- stored values

double vyioValue::AsReal() const {
  switch (kind) {
    case Kind::Integer: return static_cast<double>(integer);
    case Kind::Real: return real;
    case Kind::Text: return text.trimmed().toDouble();
    case Kind::Null: break;
  }
  return 0;
}

// Null, and a real that is not finite or too large, give 0. Halves round away from zero: 2.5 gives
// 3 and -2.5 gives -3.
qint64 vyioValue::AsInteger() const {
  switch (kind) {
    case Kind::Integer: return integer;
    case Kind::Real: {
      if (!std::isfinite(real)) return 0;
      const double r = std::round(real);
      // The limit lies just below 2^63 (about 9.223e18), as casting a double outside the range of
      // qint64 is undefined.
      if (r >= 9.2e18 || r <= -9.2e18) return 0;
      return static_cast<qint64>(r);
    }
    case Kind::Text: {
      bool ok = false;
      // Whole numbers are read as integers first, since a double would lose digits above 2^53;
      // text such as "12.6" takes the second way and gives 13.
      const qint64 v = text.trimmed().toLongLong(&ok);
      return ok ? v : static_cast<qint64>(std::llround(text.trimmed().toDouble()));
    }
    case Kind::Null: break;
  }
  return 0;
}

QString vyioValue::AsText() const {
  switch (kind) {
    case Kind::Integer: return QString::number(integer);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3".
    case Kind::Real: return QString::number(real, 'g', 15);
    case Kind::Text: return text;
    case Kind::Null: break;
  }
  return QString();
}

// Orders Null before numbers and numbers before text, whatever their contents. Callers should test
// only the sign, as the text comparison may return values other than -1 and 1.
int vyioCompare(const vyioValue& a, const vyioValue& b) {
  using Kind = vyioValue::Kind;
  auto rank = [](Kind k) { return k == Kind::Null ? 0 : k == Kind::Text ? 2 : 1; };
  const int ra = rank(a.kind);
  const int rb = rank(b.kind);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 2) return a.text.compare(b.text, Qt::CaseSensitive);
  // Two integers are not compared as doubles, which cannot tell 2^53 from 2^53 + 1.
  if (a.kind == Kind::Integer && b.kind == Kind::Integer)
    return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
  const double x = a.AsReal();
  const double y = b.AsReal();
  return x < y ? -1 : x > y ? 1 : 0;
}

vyioXval::vyioXval(const vyData& value) { value.ConvertToXval(*this); }

// ---- vyData

bool vyData::Eq(const vyData& other) const {
  vyioValue a, b;
  Store(a);
  other.Store(b);
  return vyioCompare(a, b) == 0;
}

bool vyData::Lt(const vyData& other) const {
  vyioValue a, b;
  Store(a);
  other.Store(b);
  return vyioCompare(a, b) < 0;
}

bool vyData::Gt(const vyData& other) const { return !Lt(other) && !Eq(other); }

void vyData::Print(QTextStream& out) const { out << Format(); }

// Goes through the other value's formatted text, so it succeeds only when this type can read that
// text.
bool vyData::SetVal(const vyData& other) { return SetVal(other.Format(), nullptr); }

bool vyData::Holds(const vyioValue&) const { return true; }

// ---- vyNum

namespace {

template <class T>
bool FitsIn(qint64 v) {
  return v >= static_cast<qint64>(std::numeric_limits<T>::min()) &&
         v <= static_cast<qint64>(std::numeric_limits<T>::max());
}

// The numeric value of another value, when it has one.
bool NumberOf(const vyData& other, double& number) {
  if (auto* d = dynamic_cast<const vyDouble*>(&other)) {
    number = d->Value();
    return true;
  }
  if (auto* n = dynamic_cast<const vyNum<long>*>(&other)) {
    number = static_cast<double>(n->Value());
    return true;
  }
  if (auto* n = dynamic_cast<const vyNum<int>*>(&other)) {
    number = n->Value();
    return true;
  }
  if (auto* n = dynamic_cast<const vyNum<short>*>(&other)) {
    number = n->Value();
    return true;
  }
  return false;
}

}  // namespace

template <class T>
void vyNum<T>::ConvertToXval(vyioXval& xval) const {
  xval.number = static_cast<double>(value_);
  // The word keeps only the low 16 bits: 70000 gives 4464. The full value is in number, which
  // SetVal reads back.
  xval.word = static_cast<short>(value_);
  xval.text = Format();
}

// Through stored forms the integer 150 would equal a vyDouble of 1.50 with two decimals; plain
// values keep them apart.
template <class T>
bool vyNum<T>::Eq(const vyData& other) const {
  double number = 0;
  if (NumberOf(other, number)) return static_cast<double>(value_) == number;
  return vyData::Eq(other);
}

template <class T>
bool vyNum<T>::Lt(const vyData& other) const {
  double number = 0;
  if (NumberOf(other, number)) return static_cast<double>(value_) < number;
  return vyData::Lt(other);
}

// Empty text means 0, and commas are dropped, so "1,234" gives 1234. "12.5" is refused, as is
// "70000" for a short.
template <class T>
bool vyNum<T>::SetVal(const QString& text, const vyFormatter* formatter) {
  const QString plain = (formatter ? formatter->Unformat(text) : text).trimmed();
  if (plain.isEmpty()) {
    value_ = 0;
    return true;
  }
  bool ok = false;
  const qint64 v = QString(plain).remove(QLatin1Char(',')).toLongLong(&ok);
  if (!ok || !FitsIn<T>(v)) return false;
  value_ = static_cast<T>(v);
  return true;
}

// Takes number as it stands, so the 150 that a vyDouble of 1.50 exports arrives as 150, while
// SetVal from the vyDouble itself rounds 1.5 to 2.
template <class T>
bool vyNum<T>::SetVal(const vyioXval& xval) {
  const double v = std::round(xval.number);
  // NaN needs its own test, since it is neither below the minimum nor above the maximum.
  if (!std::isfinite(v) || v < static_cast<double>(std::numeric_limits<T>::min()) ||
      v > static_cast<double>(std::numeric_limits<T>::max()))
    return false;
  value_ = static_cast<T>(v);
  return true;
}

template <class T>
bool vyNum<T>::SetVal(const vyData& other) {
  double number = 0;
  if (!NumberOf(other, number)) return vyData::SetVal(other);
  const double v = std::round(number);
  if (v < static_cast<double>(std::numeric_limits<T>::min()) ||
      v > static_cast<double>(std::numeric_limits<T>::max()))
    return false;
  value_ = static_cast<T>(v);
  return true;
}

template <class T>
void vyNum<T>::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Integer;
  stored.integer = value_;
}

// A value outside T's range becomes 0 without a sign of it: 40000 loaded into a short gives 0.
// Holds tells beforehand whether a stored integer fits.
template <class T>
void vyNum<T>::Load(const vyioValue& stored) {
  const qint64 v = stored.kind == vyioValue::Kind::Integer ? stored.integer : stored.AsInteger();
  value_ = FitsIn<T>(v) ? static_cast<T>(v) : T(0);
}

template <class T>
bool vyNum<T>::Holds(const vyioValue& stored) const {
  return stored.kind != vyioValue::Kind::Integer || FitsIn<T>(stored.integer);
}

// The members are defined in this file, so a further T needs its line here to link, and a branch
// in NumberOf to count as a number.
template class vyNum<long>;
template class vyNum<short>;
template class vyNum<int>;

// ---- vyDouble

void vyDouble::SetDecimal(short decimals) { decimals_ = decimals < 0 ? 0 : decimals > 15 ? 15 : decimals; }

// Ten to the power of the decimals, 100 for two; the index is held to the table's 0 to 15.
double vyDouble::Scale() const {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return kPowers[decimals_ < 0 ? 0 : decimals_ > 15 ? 15 : decimals_];
}

void vyDouble::ConvertToXval(vyioXval& xval) const {
  xval.number = Units();
  xval.text = Format();
}

// Compares the doubles exactly, without regard to decimals: 1.001 and 1.004 differ even where both
// are stored as 100 units.
bool vyDouble::Eq(const vyData& other) const {
  double number = 0;
  if (NumberOf(other, number)) return value_ == number;
  return vyData::Eq(other);
}

bool vyDouble::Lt(const vyData& other) const {
  double number = 0;
  if (NumberOf(other, number)) return value_ < number;
  return vyData::Lt(other);
}

QString vyDouble::Format() const { return vyDecimal::Fixed(value_, decimals_); }

// Commas and dollar signs are dropped: "$1,234.50" gives 1234.5. The value is not rounded to the
// decimals here; that happens when it is stored or formatted.
bool vyDouble::SetVal(const QString& text, const vyFormatter* formatter) {
  const QString plain = (formatter ? formatter->Unformat(text) : text).trimmed();
  if (plain.isEmpty()) {
    value_ = 0;
    return true;
  }
  bool ok = false;
  const double v = QString(plain).remove(QLatin1Char(',')).remove(QLatin1Char('$')).toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  value_ = v;
  return true;
}

// The reverse of ConvertToXval: 150 with two decimals gives 1.5. The decimals must be set before
// this call.
bool vyDouble::SetVal(const vyioXval& xval) {
  if (!std::isfinite(xval.number)) return false;
  value_ = xval.number / Scale();
  return true;
}

bool vyDouble::SetVal(const vyData& other) {
  double number = 0;
  if (!NumberOf(other, number)) return vyData::SetVal(other);
  value_ = number;
  return true;
}

// A value with decimals is a whole number of its smallest units, rounded as
// the decimal the value stands for (1.005 is 101 cents, not the 100.4999...
// its binary product gives); without decimals it is the double itself.
double vyDouble::Units() const { return decimals_ > 0 ? vyDecimal::Units(value_, decimals_) : value_; }

void vyDouble::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Real;
  stored.real = Units();
}

// The whole number of smallest units is held exactly only up to 2^53;
// without decimals the double is stored as it is.
bool vyDouble::Storable() const {
  if (decimals_ <= 0) return std::isfinite(value_);
  // With two decimals the limit of 2^53 units is about 90 trillion.
  const double units = Units();
  return std::isfinite(units) && std::fabs(units) <= 0x1p53;
}

// Reads the number as units under the present decimals, which must be those it was stored with:
// 150 stored with two decimals would load as 15 with one.
void vyDouble::Load(const vyioValue& stored) {
  const double v = stored.kind == vyioValue::Kind::Real ? stored.real : stored.AsReal();
  value_ = std::isfinite(v) ? v / Scale() : 0.0;
}

// ---- vyBool

void vyBool::ConvertToXval(vyioXval& xval) const {
  xval.word = value_ ? 1 : 0;
  xval.number = xval.word;
  xval.text = Format();
}

QString vyBool::Format() const { return value_ ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Case and outer spaces do not matter, and empty text is false. Other words and numbers, "2" among
// them, are refused.
bool vyBool::SetVal(const QString& text, const vyFormatter* formatter) {
  const QString plain = (formatter ? formatter->Unformat(text) : text).trimmed().toLower();
  if (plain.isEmpty() || plain == u"no" || plain == u"n" || plain == u"false" || plain == u"0") {
    value_ = false;
    return true;
  }
  if (plain == u"yes" || plain == u"y" || plain == u"true" || plain == u"1") {
    value_ = true;
    return true;
  }
  return false;
}

bool vyBool::SetVal(const vyioXval& xval) {
  // Either field is enough, because a vyDouble fills number but not word.
  value_ = xval.word != 0 || xval.number != 0;
  return true;
}

void vyBool::Store(vyioValue& stored) const {
  stored.kind = vyioValue::Kind::Integer;
  stored.integer = value_ ? 1 : 0;
}

// Text follows the words SetVal knows, and unknown text is false. Numbers are true when not 0
// after rounding, so 0.4 is false and 2 is true; Null is false.
void vyBool::Load(const vyioValue& stored) {
  if (stored.kind == vyioValue::Kind::Text) {
    vyBool parsed;
    value_ = parsed.SetVal(stored.text) ? parsed.value_ : false;
    return;
  }
  value_ = (stored.kind == vyioValue::Kind::Integer ? stored.integer : stored.AsInteger()) != 0;
}
