#include "vycommon/decimalround.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kSignificantDigits = 15;

// The first fifteen significant digits of a finite, non-zero magnitude and
// the power of ten of the first digit: 1.005 reads "100500000000000" and 0.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

DecimalDigits SignificantDigits(double magnitude) {
  std::array<char, 64> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific,
                                      kSignificantDigits - 1);
  const std::string_view scientific(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
  const std::size_t e = scientific.find('e');
  DecimalDigits decimal;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') decimal.digits.push_back(c);
  }
  const std::string_view power = scientific.substr(e + 1);
  (void)std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(), decimal.exponent);
  return decimal;
}

// The digits of the magnitude's whole units of the `decimals`-th place,
// rounded half up by the first digit dropped: "101" for 1.005 and 2 places,
// "0" when every digit is dropped.  None when the digits end before that
// place, so that there is nothing to round.
std::optional<std::string> RoundedUnitDigits(double magnitude, int decimals) {
  const DecimalDigits decimal = SignificantDigits(magnitude);
  const int kept = decimal.exponent + 1 + decimals;
  if (kept >= static_cast<int>(decimal.digits.size())) return std::nullopt;
  if (kept < 0) return std::string("0");
  std::string rounded = kept == 0 ? std::string("0") : decimal.digits.substr(0, static_cast<std::size_t>(kept));
  if (decimal.digits[static_cast<std::size_t>(kept)] >= '5') {
    // Carry the added unit up through the nines.
    auto digit = rounded.rbegin();
    for (; digit != rounded.rend() && *digit == '9'; ++digit) *digit = '0';
    if (digit == rounded.rend()) {
      rounded.insert(rounded.begin(), '1');
    } else {
      ++*digit;
    }
  }
  return rounded;
}

double Parsed(const std::string& text) {
  double value = 0.0;
  (void)std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double WithSignOf(double x, double magnitude) {
  if (magnitude == 0.0) return 0.0;
  return x < 0 ? -magnitude : magnitude;
}

}  // namespace

namespace vyDecimal {

double Units(double x, int decimals) {
  if (x == 0.0) return 0.0;
  if (!std::isfinite(x)) return x;
  const std::optional<std::string> digits = RoundedUnitDigits(std::fabs(x), decimals);
  if (!digits) return std::round(x * std::pow(10.0, decimals));
  return WithSignOf(x, Parsed(*digits));
}

double Round(double x, int decimals) {
  if (x == 0.0) return 0.0;
  if (!std::isfinite(x)) return x;
  const std::optional<std::string> digits = RoundedUnitDigits(std::fabs(x), decimals);
  if (!digits) return x;
  return WithSignOf(x, Parsed(*digits + "e" + std::to_string(-decimals)));
}

QString Fixed(double x, int decimals) {
  const int places = decimals < 0 ? 0 : decimals;
  return QString::number(Round(x, places), 'f', places);
}

}  // namespace vyDecimal
