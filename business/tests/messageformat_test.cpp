// Message texts used as formats: number conversions are filled, anything
// else is copied as it stands.
#include "business/framework/MessageFormat.h"

#include <gtest/gtest.h>

namespace {

// Checks the formatter against a table of formats, arguments and expected texts. Conversions take
// the arguments in order and convert between integer and real as the format asks. What cannot be
// filled is copied unchanged: an unsupported letter, a conversion with no argument left, or a
// width that is too large.
TEST(MessageFormat, FillsNumberConversionsAndCopiesEverythingElse) {
  struct Case {
    const char* format;
    std::initializer_list<MessageArgument> arguments;
    const char* expected;
  };
  // 2.25 is exact in binary, so one decimal rounds the tie to the even 2.2, padded to five places.
  const Case cases[] = {
      {"at most %d characters", {5L, 0L}, "at most 5 characters"},
      {"from %%.%df to %%.%df", {2L, 2L}, "from %.2f to %.2f"},
      {"from %.2f to %.2f", {1.0, 999.0}, "from 1.00 to 999.00"},
      {"%5.1f|%-4d|%x", {2.25, 7L, 255L}, "  2.2|7   |ff"},
      {"%ld and %lf", {3L, 0.5}, "3 and 0.500000"},
      {"a double read as an integer: %d", {7.9}, "a double read as an integer: 7"},
      {"text %s and %n stay", {1L, 2L}, "text %s and %n stay"},
      {"one argument %d %d", {5L}, "one argument 5 %d"},
      {"too wide %999d", {5L}, "too wide %999d"},
      {"100%%", {}, "100%"},
      {"a lone %", {}, "a lone %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QString::fromUtf8(c.expected), FormatMessage(QString::fromUtf8(c.format), c.arguments)) << c.format;
  }
}

TEST(MessageFormat, TheResultIsCutToTheMessageBuffer) {
  const QString longFormat = QString(600, u'x') + QStringLiteral("%d");
  // 600 letters and one digit make 601 characters, more than the limit.
  EXPECT_EQ(kLongestFormattedMessage, FormatMessage(longFormat, {1L}).size());
}

}  // namespace
