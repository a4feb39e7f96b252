#include "com/varnumber.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vycom_number {

namespace {

using Wide = unsigned __int128;
using SignedWide = __int128;

constexpr int kMaxScale = 28;
constexpr Wide kMantissaLimit = Wide(1) << 96;  // exclusive

Wide PowerOfTen(int exponent) {
  Wide value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// Divides by 10^digits, rounding half to even.
Wide DivideRounded(Wide value, int digits) {
  if (digits <= 0) return value;
  if (digits > 38) return 0;
  const Wide divisor = PowerOfTen(digits);
  Wide quotient = value / divisor;
  const Wide remainder = value % divisor;
  const Wide half = divisor / 2;
  if (remainder > half || (remainder == half && (quotient & 1))) ++quotient;
  return quotient;
}

std::string DigitsOf(Wide value) {
  if (value == 0) return "0";
  std::string digits;
  while (value) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

int Sign(bool negative, bool zero) { return zero ? 0 : (negative ? -1 : 1); }

// The pieces of a number text: its significant digits and the power of ten
// that scales them.
struct ScannedNumber {
  bool negative = false;
  std::string digits;  // without leading zeros; may be empty (zero)
  long exponent = 0;
};

bool ScanNumber(QStringView text, ScannedNumber* out) {
  text = text.trimmed();
  qsizetype at = 0;
  const auto peek = [&]() -> char16_t { return at < text.size() ? text[at].unicode() : u'\0'; };
  if (peek() == u'+' || peek() == u'-') {
    out->negative = peek() == u'-';
    ++at;
  }
  bool anyDigit = false;
  bool inFraction = false;
  long fractionDigits = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = peek();
    if (c >= u'0' && c <= u'9') {
      anyDigit = true;
      if (!out->digits.empty() || c != u'0') out->digits.push_back(static_cast<char>(c));
      if (inFraction) ++fractionDigits;
    } else if (c == u',' && !inFraction && anyDigit) {
      continue;  // digit grouping
    } else if (c == u'.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  long exponent = 0;
  if (peek() == u'e' || peek() == u'E') {
    ++at;
    bool negativeExponent = false;
    if (peek() == u'+' || peek() == u'-') {
      negativeExponent = peek() == u'-';
      ++at;
    }
    bool exponentDigit = false;
    for (; peek() >= u'0' && peek() <= u'9'; ++at) {
      exponentDigit = true;
      if (exponent < 100000) exponent = exponent * 10 + (peek() - u'0');
    }
    if (!exponentDigit) return false;
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) return false;
  // Leading zeros of the fraction were dropped with the integer's: count them back.
  out->exponent = exponent - fractionDigits;
  return true;
}

// Drops the last `drop` digits, rounding half to even.
std::string RoundOffDigits(std::string digits, std::size_t drop) {
  if (digits.size() < drop + 1) digits.insert(0, drop + 1 - digits.size(), '0');
  std::string kept = digits.substr(0, digits.size() - drop);
  const std::string cut = digits.substr(kept.size());
  const bool restNonZero = cut.find_first_not_of('0', 1) != std::string::npos;
  const bool lastOdd = (kept.back() - '0') % 2 == 1;
  if (cut[0] > '5' || (cut[0] == '5' && (restNonZero || lastOdd))) {
    std::size_t at = kept.size();
    while (at > 0 && kept[at - 1] == '9') kept[--at] = '0';
    if (at == 0) {
      kept.insert(0, 1, '1');
    } else {
      ++kept[at - 1];
    }
  }
  const std::size_t firstNonZero = kept.find_first_not_of('0');
  return firstNonZero == std::string::npos ? std::string() : kept.substr(firstNonZero);
}

double RealFromDigits(bool negative, const std::string& digits, long exponent) {
  const std::string text = (digits.empty() ? std::string("0") : digits) + "e" + std::to_string(exponent);
  const double value = std::strtod(text.c_str(), nullptr);
  return negative ? -value : value;
}

}  // namespace

Number Number::Exact(Wide mantissa, int scale, bool negative) {
  Number number;
  number.exact_ = true;
  number.mantissa_ = mantissa;
  number.scale_ = scale;
  number.negative_ = negative && mantissa != 0;
  return number;
}

Number Number::FromInteger(long long value) {
  const bool negative = value < 0;
  const Wide magnitude = negative ? Wide(0) - Wide(static_cast<SignedWide>(value)) : Wide(value);
  return Exact(magnitude, 0, negative);
}

Number Number::FromUnsigned(unsigned long long value) { return Exact(value, 0, false); }

Number Number::FromReal(double value) {
  Number number;
  number.exact_ = false;
  number.real_ = value;
  return number;
}

Number Number::FromCurrency(CY value) { return Number(FromInteger(value.int64)).Scaled(4); }

Number Number::FromDecimal(const DECIMAL& value) {
  if (value.scale > kMaxScale) return FromReal(NAN);
  const Wide mantissa = (Wide(value.Hi32) << 64) | Wide(value.Lo64);
  return Exact(mantissa, value.scale, (value.sign & DECIMAL_NEG) != 0);
}

Number Number::Scaled(int scale) const {
  Number number = *this;
  number.scale_ = scale;
  return number;
}

HRESULT Number::Parse(QStringView text, Number* out) {
  ScannedNumber scanned;
  if (!ScanNumber(text, &scanned)) return DISP_E_TYPEMISMATCH;
  // Exact when the digits fit the 96-bit mantissa at a scale of 0..28.
  std::string digits = scanned.digits;
  long exponent = scanned.exponent;
  if (exponent < -kMaxScale) {
    const std::size_t drop = static_cast<std::size_t>(-kMaxScale - exponent);
    digits = RoundOffDigits(digits, drop);
    exponent = -kMaxScale;
  }
  const long totalDigits = static_cast<long>(digits.size()) + (exponent > 0 ? exponent : 0);
  if (totalDigits <= 29) {
    Wide mantissa = 0;
    for (char c : digits) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    for (long i = 0; i < exponent; ++i) mantissa *= 10;
    if (mantissa < kMantissaLimit) {
      *out = Exact(mantissa, exponent < 0 ? static_cast<int>(-exponent) : 0, scanned.negative);
      return S_OK;
    }
  }
  const double real = RealFromDigits(scanned.negative, scanned.digits, scanned.exponent);
  if (std::isinf(real)) return DISP_E_OVERFLOW;
  *out = FromReal(real);
  return S_OK;
}

double Number::ToReal() const {
  if (!exact_) return real_;
  return RealFromDigits(negative_, DigitsOf(mantissa_), -scale_);
}

int Number::Compare(const Number& other) const {
  if (!exact_ || !other.exact_) {
    const double left = ToReal();
    const double right = other.ToReal();
    return (left > right) - (left < right);
  }
  const int leftSign = Sign(negative_, mantissa_ == 0);
  const int rightSign = Sign(other.negative_, other.mantissa_ == 0);
  if (leftSign != rightSign) return leftSign < rightSign ? -1 : 1;
  // Same sign: compare magnitudes, whole parts first, then fractions at the finest scale.
  const Wide leftWhole = mantissa_ / PowerOfTen(scale_);
  const Wide rightWhole = other.mantissa_ / PowerOfTen(other.scale_);
  int magnitude = 0;
  if (leftWhole != rightWhole) {
    magnitude = leftWhole < rightWhole ? -1 : 1;
  } else {
    const Wide leftFraction = (mantissa_ % PowerOfTen(scale_)) * PowerOfTen(kMaxScale - scale_);
    const Wide rightFraction = (other.mantissa_ % PowerOfTen(other.scale_)) * PowerOfTen(kMaxScale - other.scale_);
    magnitude = (leftFraction > rightFraction) - (leftFraction < rightFraction);
  }
  return leftSign < 0 ? -magnitude : magnitude;
}

QString Number::ToText() const {
  if (!exact_) return FormatReal(real_, 15);
  std::string digits = DigitsOf(mantissa_);
  if (scale_ > 0) {
    if (static_cast<int>(digits.size()) <= scale_) digits.insert(0, static_cast<std::size_t>(scale_) - digits.size() + 1, '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  if (negative_ && mantissa_ != 0) digits.insert(0, 1, '-');
  return QString::fromLatin1(digits.c_str());
}

HRESULT Number::ToInteger(SignedWide low, SignedWide high, SignedWide* out) const {
  SignedWide value = 0;
  if (exact_) {
    const Wide magnitude = DivideRounded(mantissa_, scale_);
    value = negative_ ? -SignedWide(magnitude) : SignedWide(magnitude);
  } else {
    if (!std::isfinite(real_) || std::fabs(real_) >= 0x1p100) return DISP_E_OVERFLOW;
    value = static_cast<SignedWide>(std::nearbyint(real_));  // half to even
  }
  if (value < low || value > high) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

HRESULT Number::Rescaled(int scale, Wide* mantissa) const {
  if (scale_ <= scale) {
    const Wide factor = PowerOfTen(scale - scale_);
    if (mantissa_ > (~Wide(0)) / factor) return DISP_E_OVERFLOW;
    *mantissa = mantissa_ * factor;
  } else {
    *mantissa = DivideRounded(mantissa_, scale_ - scale);
  }
  return S_OK;
}

HRESULT Number::ToCurrency(CY* out) const {
  SignedWide value = 0;
  if (exact_) {
    Wide magnitude = 0;
    const HRESULT hr = Rescaled(4, &magnitude);
    if (FAILED(hr) || magnitude > Wide(INT64_MAX) + 1) return DISP_E_OVERFLOW;
    value = negative_ ? -SignedWide(magnitude) : SignedWide(magnitude);
  } else {
    const HRESULT hr = FromReal(real_ * 10000.0).ToInteger(INT64_MIN, INT64_MAX, &value);
    if (FAILED(hr)) return hr;
  }
  if (value < INT64_MIN || value > INT64_MAX) return DISP_E_OVERFLOW;
  out->int64 = static_cast<LONGLONG>(value);
  return S_OK;
}

HRESULT Number::ToDecimal(DECIMAL* out) const {
  Number exact = *this;
  if (!exact_) {
    if (!std::isfinite(real_) || std::fabs(real_) >= 0x1p96) return DISP_E_OVERFLOW;
    // The 15-digit reading, as the automation library takes it.
    const HRESULT hr = Parse(FormatReal(real_, 15), &exact);
    if (FAILED(hr) || !exact.exact_) return DISP_E_OVERFLOW;
  }
  if (exact.mantissa_ >= kMantissaLimit) return DISP_E_OVERFLOW;
  out->wReserved = 0;
  out->scale = static_cast<BYTE>(exact.scale_);
  out->sign = exact.negative_ ? DECIMAL_NEG : 0;
  out->Hi32 = static_cast<ULONG>(exact.mantissa_ >> 64);
  out->Lo64 = static_cast<ULONGLONG>(exact.mantissa_);
  return S_OK;
}

HRESULT Number::Store(VARTYPE target, VARIANT* out) const {
  SignedWide value = 0;
  HRESULT hr = S_OK;
  const auto integer = [&](SignedWide low, SignedWide high) { return hr = ToInteger(low, high, &value); };
  switch (target) {
    case VT_I1:
      if (SUCCEEDED(integer(INT8_MIN, INT8_MAX))) out->cVal = static_cast<CHAR>(value);
      return hr;
    case VT_UI1:
      if (SUCCEEDED(integer(0, UINT8_MAX))) out->bVal = static_cast<BYTE>(value);
      return hr;
    case VT_I2:
      if (SUCCEEDED(integer(INT16_MIN, INT16_MAX))) out->iVal = static_cast<SHORT>(value);
      return hr;
    case VT_UI2:
      if (SUCCEEDED(integer(0, UINT16_MAX))) out->uiVal = static_cast<USHORT>(value);
      return hr;
    case VT_I4:
    case VT_INT:
      if (SUCCEEDED(integer(INT32_MIN, INT32_MAX))) out->lVal = static_cast<LONG>(value);
      return hr;
    case VT_UI4:
    case VT_UINT:
      if (SUCCEEDED(integer(0, UINT32_MAX))) out->ulVal = static_cast<ULONG>(value);
      return hr;
    case VT_I8:
      if (SUCCEEDED(integer(INT64_MIN, INT64_MAX))) out->llVal = static_cast<LONGLONG>(value);
      return hr;
    case VT_UI8:
      if (SUCCEEDED(integer(0, UINT64_MAX))) out->ullVal = static_cast<ULONGLONG>(value);
      return hr;
    case VT_BOOL:
      out->boolVal = (exact_ ? mantissa_ != 0 : real_ != 0) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case VT_R8:
      out->dblVal = ToReal();
      return S_OK;
    case VT_R4: {
      const double real = ToReal();
      if (std::isfinite(real) && std::fabs(real) > FLT_MAX) return DISP_E_OVERFLOW;
      out->fltVal = static_cast<float>(real);
      return S_OK;
    }
    case VT_CY:
      return ToCurrency(&out->cyVal);
    case VT_DECIMAL:
      return ToDecimal(&out->decVal);
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

QString FormatReal(double value, int digits) {
  if (value == 0) return QStringLiteral("0");
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  return QString::fromLatin1(buffer);
}

}  // namespace vycom_number
