// Exact and real readings of automation numbers, shared by the VARIANT
// conversions and comparisons: integers, currency and decimals are kept
// exactly (a 96-bit mantissa and a power-of-ten scale), floating-point values
// as double.  Internal to the COM value library.
#pragma once

#include "com/variant.h"

namespace vycom_number {

class Number {
 public:
  static Number FromInteger(long long value);
  static Number FromUnsigned(unsigned long long value);
  static Number FromReal(double value);
  static Number FromCurrency(CY value);
  static Number FromDecimal(const DECIMAL& value);  // a bad scale reads as real NaN
  // en-US number text: optional sign, digits with optional "," grouping, "."
  // fraction, exponent.  DISP_E_TYPEMISMATCH for anything else,
  // DISP_E_OVERFLOW beyond the double range.
  static HRESULT Parse(QStringView text, Number* out);

  Number() = default;

  double ToReal() const;
  // -1, 0 or 1; exact when both are exact, else as doubles.
  int Compare(const Number& other) const;
  // Exact values in full (no trailing fraction zeros); reals with 15 digits.
  QString ToText() const;
  // Writes the value in the data field of `out` for an integer type, VT_R4,
  // VT_R8, VT_CY, VT_DECIMAL or VT_BOOL (the type code is left to the caller;
  // VT_DECIMAL overwrites all 16 bytes).  DISP_E_OVERFLOW when out of range.
  HRESULT Store(VARTYPE target, VARIANT* out) const;

  HRESULT ToDecimal(DECIMAL* out) const;
  HRESULT ToCurrency(CY* out) const;

 private:
  using Wide = unsigned __int128;
  using SignedWide = __int128;

  static Number Exact(Wide mantissa, int scale, bool negative);
  Number Scaled(int scale) const;
  HRESULT ToInteger(SignedWide low, SignedWide high, SignedWide* out) const;
  HRESULT Rescaled(int scale, Wide* mantissa) const;

  bool exact_ = true;
  bool negative_ = false;
  int scale_ = 0;
  Wide mantissa_ = 0;
  double real_ = 0;
};

// Text of a floating-point value with up to `digits` significant digits, in
// the automation library's form ("1.5", "-3", "1E+20", "1E-05").
QString FormatReal(double value, int digits);

}  // namespace vycom_number
