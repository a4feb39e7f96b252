/*
 * Builds versions from numbers or text, writes them back as text and orders them. Text goes
 * through Parse, and a constructor given bad text keeps the defaults: zero parts and not valid.
 * Formatting and comparison look at the valid flag before the parts.
 */
#include "mfc/version.h"

#include <QStringList>

namespace vyBase {
namespace {

constexpr unsigned kMaxPart = 0xFFFF;

// Callers check the range first; the cast alone would turn 65536 into 0.
std::uint16_t part(unsigned value) { return static_cast<std::uint16_t>(value); }

}  // namespace

Version::Version(unsigned majorPart, unsigned minorPart, unsigned buildPart, unsigned revisionPart)
    : valid_(majorPart <= kMaxPart && minorPart <= kMaxPart && buildPart <= kMaxPart &&
             revisionPart <= kMaxPart) {
  // Out-of-range numbers leave all parts zero, so unknown versions compare equal.
  if (valid_) parts_ = {part(majorPart), part(minorPart), part(buildPart), part(revisionPart)};
}

Version::Version(const Parts& parts) : parts_(parts), valid_(true) {}

Version::Version(QStringView text) {
  if (const auto parsed = Parse(text)) *this = *parsed;
}

std::optional<Version> Version::Parse(QStringView text) {
  const QString normalised = text.toString().replace(QLatin1Char(','), QLatin1Char('.'));
  const QStringList pieces = normalised.split(QLatin1Char('.'));
  // Also keeps the index into the four parts in bounds.
  if (pieces.size() > 4) return std::nullopt;
  Parts parts{};
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const QString digits = pieces[i].trimmed();
    // Rejects an empty piece and signs before the conversion.
    const bool allDigits = !digits.isEmpty() &&
                           std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const unsigned value = allDigits ? digits.toUInt(&ok) : 0;
    // ok is also false when the digits overflow an unsigned.
    if (!ok || value > kMaxPart) return std::nullopt;
    parts[static_cast<std::size_t>(i)] = part(value);
  }
  return Version(parts);
}

QString Version::ToString(bool twoDigits, bool withRevision) const {
  const int count = withRevision ? 4 : 3;
  QStringList pieces;
  // With twoDigits, 3 becomes "03" while 100 stays "100".
  for (int i = 0; i < count; ++i) {
    if (!valid_)
      pieces << QStringLiteral("XX");
    else
      pieces << QString::number(parts_[static_cast<std::size_t>(i)]).rightJustified(twoDigits ? 2 : 1, QLatin1Char('0'));
  }
  return pieces.join(QLatin1Char('.'));
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (a.valid_ != b.valid_) return a.valid_ ? std::strong_ordering::greater : std::strong_ordering::less;
  return a.parts_ <=> b.parts_;
}

}  // namespace vyBase
