// Fills a message text that serves as a printf-style format.  The texts come
// from outside string servers, so each conversion is checked before it is
// used: only number conversions (d i u x X o with integers, f F e E g G with
// floating-point numbers) take an argument, an argument of the other kind is
// converted to the kind the conversion wants, "%%" gives "%", and anything
// else (other conversions, a conversion without an argument left, widths or
// precisions above 99) is copied as it stands.  The result is cut at 511
// characters, the length of the message buffers.
#pragma once

#include <QString>
#include <initializer_list>
#include <variant>

using MessageArgument = std::variant<long, double>;

constexpr qsizetype kLongestFormattedMessage = 511;

QString FormatMessage(const QString& format, std::initializer_list<MessageArgument> arguments);
