/*
 * Runs the version value through its parser, its text layouts and its ordering, mostly from
 * tables. One table pairs each text with the parts and strings expected of it. The other is a list
 * in ascending order, so an entry's position is its expected rank. Each table entry runs under a
 * trace of its text, so a failure names the input.
 */
#include "mfc/version.h"

#include <gtest/gtest.h>

namespace {

using vyBase::Version;

struct TextCase {
  const char* text;
  bool valid;
  // Compared only when valid is true, so the rejected rows leave it empty.
  Version::Parts parts;
  const char* plain;      // ToString()
  const char* twoDigits;  // ToString(true, false)
  const char* full;       // ToString(true, true)
};

TEST(VersionTest, ParsesAndFormatsText) {
  // Among the rejected rows, "20.3." leaves an empty last piece, "1.2.3.4.5" has five pieces,
  // "65536.0" is one above the largest part, and "-1.2" and "20.3b.1" hold a character that is no
  // digit.
  const TextCase cases[] = {
      {"20.3.1", true, {20, 3, 1, 0}, "20.3.1", "20.03.01", "20.03.01.00"},
      {"20.3.1.49", true, {20, 3, 1, 49}, "20.3.1", "20.03.01", "20.03.01.49"},
      {"18.1.0", true, {18, 1, 0, 0}, "18.1.0", "18.01.00", "18.01.00.00"},
      {"20, 3, 1, 49", true, {20, 3, 1, 49}, "20.3.1", "20.03.01", "20.03.01.49"},
      {" 7 ", true, {7, 0, 0, 0}, "7.0.0", "07.00.00", "07.00.00.00"},
      {"100.200.300", true, {100, 200, 300, 0}, "100.200.300", "100.200.300", "100.200.300.00"},
      {"65535.0.0", true, {65535, 0, 0, 0}, "65535.0.0", "65535.00.00", "65535.00.00.00"},
      {"", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
      {"XX.XX.XX", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
      {"20.3.", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
      {"1.2.3.4.5", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
      {"65536.0", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
      {"-1.2", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
      {"20.3b.1", false, {}, "XX.XX.XX", "XX.XX.XX", "XX.XX.XX.XX"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Version version(c.text);
    EXPECT_EQ(version.IsValid(), c.valid);
    EXPECT_EQ(Version::Parse(QString::fromUtf8(c.text)).has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(version.AllParts(), c.parts);
    }
    EXPECT_EQ(version.ToString(), QString::fromUtf8(c.plain));
    EXPECT_EQ(version.ToString(true, false), QString::fromUtf8(c.twoDigits));
    EXPECT_EQ(version.ToString(true, true), QString::fromUtf8(c.full));
  }
}

TEST(VersionTest, NumbersAndTextAgree) {
  EXPECT_EQ(Version(20, 3, 1), Version("20.3.1"));
  EXPECT_EQ(Version(20, 3, 1, 49), Version("20.3.1.49"));
  EXPECT_EQ(Version(20, 3, 1).ToString(true, false), "20.03.01");
  // 70000 is above 65535, so the result is unknown rather than a part cut down to 16 bits (4464).
  EXPECT_FALSE(Version(70000, 0).IsValid());
  EXPECT_FALSE(Version().IsValid());
}

TEST(VersionTest, ComparesPartByPart) {
  // "18.2" before "18.10.0" shows that parts compare as numbers, not as text. The empty text is an
  // unknown version and ranks below "0.0.0", although the parts of both are zero.
  const char* ascending[] = {"", "0.0.0", "1.9.9.9", "18.1.0", "18.1.0.1", "18.2", "18.10.0", "20.3.1", "20.3.1.49", "100.0"};
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      SCOPED_TRACE(std::string(ascending[i]) + " vs " + ascending[j]);
      const Version a(ascending[i]);
      const Version b(ascending[j]);
      EXPECT_EQ(a < b, i < j);
      EXPECT_EQ(a == b, i == j);
    }
  }
  EXPECT_EQ(Version("18.1"), Version("18.1.0.0"));
}

}  // namespace
