/*
 * Expands number conversions in a text using a list of long or double arguments. FormatMessage
 * scans the UTF-8 bytes from one percent sign to the next, ReadConversion parses and checks what
 * follows, and Format passes the rebuilt specification to snprintf. Arguments are used up in
 * order, and only by conversions that pass the check.
 */
#include "business/framework/MessageFormat.h"

#include <QByteArray>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidestField = 99;

struct Conversion {
  qsizetype end = 0;     // index after the conversion letter
  QByteArray spec;       // "%" flags width precision letter, without length modifiers
  char letter = 0;
  bool valid = false;
};

bool IsIntegerLetter(char c) { return QByteArray("diuxXo").contains(c); }
bool IsFloatLetter(char c) { return QByteArray("fFeEgG").contains(c); }

// Reads digits at `at`; false when there are more than two.
bool ReadSmallNumber(const QByteArray& text, qsizetype& at, QByteArray& spec) {
  const qsizetype start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  // Two digits at most keep the number within kWidestField. No digits at all is fine and adds
  // nothing to the specification.
  if (at - start > 2) return false;
  spec += text.mid(start, at - start);
  return true;
}

Conversion ReadConversion(const QByteArray& text, qsizetype percent) {
  // Starts out invalid, so each early return below rejects the conversion.
  Conversion conversion;
  qsizetype at = percent + 1;
  conversion.spec = "%";
  while (at < text.size() && QByteArray("-+ #0").contains(text[at])) conversion.spec += text[at++];
  if (!ReadSmallNumber(text, at, conversion.spec)) return conversion;
  if (at < text.size() && text[at] == '.') {
    conversion.spec += text[at++];
    if (!ReadSmallNumber(text, at, conversion.spec)) return conversion;
  }
  while (at < text.size() && QByteArray("hlLqjzt").contains(text[at])) ++at;  // sizes come from the argument
  // The text ended before a letter, as in "50%" or "%5".
  if (at >= text.size()) return conversion;
  conversion.letter = text[at];
  conversion.end = at + 1;
  conversion.valid = IsIntegerLetter(conversion.letter) || IsFloatLetter(conversion.letter);
  return conversion;
}

QByteArray Format(const Conversion& conversion, const MessageArgument& argument) {
  char buffer[2 * kWidestField + 64];
  if (IsIntegerLetter(conversion.letter)) {
    const long value = std::holds_alternative<long>(argument) ? std::get<long>(argument)
                                                                : static_cast<long>(std::get<double>(argument));
    // The value is passed as a long, so the specification must carry exactly one 'l': "%5hd" was
    // read as "%5" and 'd', and becomes "%5ld" here. A mismatch between the two would be undefined
    // behaviour in snprintf.
    const QByteArray spec = conversion.spec + 'l' + conversion.letter;
    std::snprintf(buffer, sizeof buffer, spec.constData(), value);
  } else {
    const double value = std::holds_alternative<double>(argument) ? std::get<double>(argument)
                                                                    : static_cast<double>(std::get<long>(argument));
    const QByteArray spec = conversion.spec + conversion.letter;
    std::snprintf(buffer, sizeof buffer, spec.constData(), value);
  }
  return QByteArray(buffer);
}

}  // namespace

QString FormatMessage(const QString& format, std::initializer_list<MessageArgument> arguments) {
  const QByteArray text = format.toUtf8();
  const std::vector<MessageArgument> values(arguments);
  std::size_t next = 0;
  QByteArray result;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype percent = text.indexOf('%', at);
    if (percent < 0) {
      result += text.mid(at);
      break;
    }
    result += text.mid(at, percent - at);
    // Must come before ReadConversion, which would reject the second percent sign as a letter, and
    // both signs would then be copied.
    if (percent + 1 < text.size() && text[percent + 1] == '%') {
      result += '%';
      at = percent + 2;
      continue;
    }
    const Conversion conversion = ReadConversion(text, percent);
    if (!conversion.valid || next >= values.size()) {
      result += '%';  // copied as it stands
      // Only the percent sign is skipped, so the rest is scanned as plain text and no argument is
      // used. With the single argument 7, "%s %d" gives "%s 7".
      at = percent + 1;
      continue;
    }
    result += Format(conversion, values[next++]);
    at = conversion.end;
  }
  // The cut is made after decoding, so it counts QString's UTF-16 units and not bytes, and cannot
  // split a UTF-8 sequence.
  return QString::fromUtf8(result).left(kLongestFormattedMessage);
}
