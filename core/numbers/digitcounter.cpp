/*
 * Reads the digits as a double, adds one and pads with zeros to the old width; unreadable,
 * negative or too large input gives an empty string.
 */
#include "core/numbers/digitcounter.h"

#include <cmath>

QString qzNextDigits(const QString& digits) {
  bool ok = false;
  const double value = digits.toDouble(&ok);
  // 2^63: the first value that no longer fits once truncated.
  constexpr double kLimit = 9223372036854775807.0;
  if (!ok || !std::isfinite(value) || std::trunc(value) >= kLimit || value < 0) return QString();
  const qint64 next = static_cast<qint64>(value) + 1;
  return QStringLiteral("%1").arg(next, static_cast<int>(digits.size()), 10, QLatin1Char('0'));
}
