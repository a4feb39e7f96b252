#include "core/utils/qzutils.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// The first fifteen significant digits of a finite, non-zero magnitude (all
// a double holds for sure), and the power of ten of the first digit: 1.005,
// held as 1.00499999999999989..., reads "100500000000000" and 0.

constexpr int kSignificantDigits = 15;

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

}  // namespace

// Rounds the decimal the double stands for, not its binary value: 1.005
// is held as 1.00499999..., yet it is the amount 1.005 and rounds to 1.01;
// so does a product such as 1.1 x 1.15, held as 1.26499999..., to 1.27.
double Round(double x, int n) {
  if (x == 0.0 || !std::isfinite(x)) return x == 0.0 ? 0.0 : x;
  const DecimalDigits decimal = SignificantDigits(std::fabs(x));
  const int kept = decimal.exponent + 1 + n;
  if (kept >= static_cast<int>(decimal.digits.size())) return x;
  if (kept < 0) return 0.0;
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
  rounded += "e" + std::to_string(-n);
  double magnitude = 0.0;
  (void)std::from_chars(rounded.data(), rounded.data() + rounded.size(), magnitude);
  if (magnitude == 0.0) return 0.0;
  return x < 0 ? -magnitude : magnitude;
}

void SanitizeFileName(CString& name) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  name.removeIf([](QChar c) { return forbidden.contains(c); });
}

const QStringList qzSubmittalState::StateStrList = {
    QStringLiteral("Awaiting Receipt"), QStringLiteral("Received & Unsent"), QStringLiteral("Awaiting Return"),
    QStringLiteral("Returned & Not Forwarded"), QStringLiteral("Forwarded")};

qzSubmittalState::StateType qzSubmittalState::CalcState(const CString& forwarded, const CString& returned,
                                                        const CString& sent, const CString& received) {
  if (!forwarded.isEmpty()) return Forwarded;
  if (!returned.isEmpty()) return ReturnedAndNotForwarded;
  if (!sent.isEmpty()) return AwaitingReturn;
  if (!received.isEmpty()) return ReceivedAndUnsent;
  return Default();
}

qzSubmittalState::StateType qzSubmittalState::StateVal(const CString&) { return Default(); }

CString qzSubmittalState::StrVal(const StateType& state) {
  return state >= 0 && state < StateStrList.size() ? StateStrList[state] : CString();
}
