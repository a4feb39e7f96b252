// Sectioned numbers: sort keys and next numbers, from tables of cases, and
// the digit counter.

#include "core/numbers/numberincrementer.h"
#include "core/numbers/qzsectionednumber.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

namespace {

// In the expected keys a run of n pad characters is "!" followed by the character with code 127 -
// n: one pad gives "!~", two give "!}", three give "!|". More padding gives a lower second
// character, which puts the shorter of two digit runs first.
struct KeyCase {
  int maximumLength;
  const char* text;
  const char* sortKey;
};

class SortKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SortKeyTest, GivesTheKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(qzSectionedNumber(QString::fromUtf8(c.text), c.maximumLength).SortKey(), QString::fromUtf8(c.sortKey));
}

// With length 4, "2" is padded to "!!!2" and "10" to "!!10", and ten more pads follow each ("!u",
// as 127 - 10 = 117). Their keys part at the second character, where "|" is below "}". "B" becomes
// "!B" and so comes before "AA". For length 3 the empty text gives 6 + 3 = 9 pads, "!v".
INSTANTIATE_TEST_SUITE_P(Numbers, SortKeyTest,
                         ::testing::Values(KeyCase{5, "A-10", "!~A!|-!}10!u"}, KeyCase{4, "2", "!|2!u"},
                                           KeyCase{4, "10", "!}10!u"}, KeyCase{4, "B", "!~B!s"},
                                           KeyCase{4, "AA", "AA!s"},
                                           // A leading separator becomes a space.
                                           KeyCase{4, "-5", " !|5!u"},
                                           // An empty text is all padding: L(L+1)/2 + L characters.
                                           KeyCase{3, "", "!v"}, KeyCase{0, "ABC", ""}));

// The key has 5 * 6 / 2 + 5 = 20 characters, the last ten of them padding. Letter case is kept
// here, as the second check shows; only SortKey() folds it.
TEST(SectionedNumber, UncompressedKeyPadsEverySectionToItsPlace) {
  EXPECT_EQ(qzSectionedNumber("A-10", 5).UncompressedSortKey(), "!A!!!-!!10!!!!!!!!!!");
  EXPECT_EQ(qzSectionedNumber("a-10", 5).UncompressedSortKey(), "!a!!!-!!10!!!!!!!!!!");
}

TEST(SectionedNumber, KeysSortNumbersAsPeopleDo) {
  const QStringList expected = {"1", "1.9", "1.10", "2", "10", "B", "AA", "CO-1", "CO-1A", "CO-2", "RFI-2", "RFI-10"};
  QStringList numbers = expected;
  // The list starts reversed and the sort is stable, so two numbers with equal keys would stay in
  // the wrong order and fail the check.
  std::reverse(numbers.begin(), numbers.end());
  std::stable_sort(numbers.begin(), numbers.end(), [](const QString& a, const QString& b) {
    // Both keys use the same length, because the padding depends on it and keys of different
    // lengths do not compare.
    return qzSectionedNumber(a, 8).SortKey() < qzSectionedNumber(b, 8).SortKey();
  });
  EXPECT_EQ(numbers, expected);
}

TEST(SectionedNumber, SeparatorsOfOneGroupAndLetterCaseSortAlike) {
  const auto key = [](const char* text) { return qzSectionedNumber(text, 8).SortKey(); };
  for (const char* same : {"A~1", "A_1", "a-1"}) EXPECT_EQ(key(same), key("A-1")) << same;
  for (const char* same : {"A\"1", "A'1", "A,1", "A^1", "A`1", "A|1"}) EXPECT_EQ(key(same), key("A.1")) << same;
  EXPECT_EQ(key("A\\1"), key("A/1"));
  EXPECT_EQ(key("A;1"), key("A:1"));
  for (const char* same : {"(1)", "<1>", "{1}"}) EXPECT_EQ(key(same), key("[1]")) << same;
  // A separator of no group is kept as it is.
  EXPECT_TRUE(key("A*1").contains(u'*'));
  // Folding stops at the group: "-" and "." still give different keys.
  EXPECT_NE(key("A-1"), key("A.1"));
}

TEST(SectionedNumber, LongPaddingStaysWithinPlainCharacters) {
  // An empty text of length 20 pads with 230 characters.
  const QString key = qzSectionedNumber("", 20).SortKey();
  ASSERT_FALSE(key.isEmpty());
  // One pair cannot stand for 230 pads, as 127 - 230 is below zero, so long runs must still give
  // codes from 1 to 126.
  for (QChar c : key) EXPECT_TRUE(c.unicode() >= 1 && c.unicode() <= 126) << int(c.unicode());
  EXPECT_LT(qzSectionedNumber("", 20).SortKey(), qzSectionedNumber("1", 20).SortKey());
}

enum class Section { First, Last };

struct IncrementCase {
  int maximumLength;
  const char* text;
  Section section;
  const char* next;  // empty: no next number, the text is kept
};

class IncrementTest : public ::testing::TestWithParam<IncrementCase> {};

// A refusal must leave the object as it was, so the expected text is the old one when the answer
// is empty and the new number otherwise.
TEST_P(IncrementTest, GivesTheNextNumber) {
  const IncrementCase& c = GetParam();
  qzSectionedNumber number(QString::fromUtf8(c.text), c.maximumLength);
  const QString next = c.section == Section::First ? number.IncrementFirst() : number.IncrementLast();
  EXPECT_EQ(next, QString::fromUtf8(c.next));
  EXPECT_EQ(number.Text(), next.isEmpty() ? QString::fromUtf8(c.text) : next);
  EXPECT_EQ(number.MaximumLength(), c.maximumLength);
}

// "RFI-009" gives the same number either way, because a leading run of several letters is passed
// over for the digits; a single letter is counted itself. Counting "1.5" by its first section
// drops the rest. Letters count up to two places: "Z" gives "AA", but "ZZ" and "ABC" have no next.
// "9" with length 1 is refused because "10" needs two characters; the twenty nines are refused for
// their value, since 21 digits would fit in 25.
INSTANTIATE_TEST_SUITE_P(
    Numbers, IncrementTest,
    ::testing::Values(IncrementCase{6, "1.9", Section::Last, "1.10"}, IncrementCase{6, "(9)", Section::Last, "(10)"},
                      IncrementCase{6, "(1)", Section::First, "(2)"},
                      IncrementCase{10, "RFI-009", Section::Last, "RFI-010"},
                      IncrementCase{10, "RFI-009", Section::First, "RFI-010"},
                      IncrementCase{10, "RFI 7", Section::First, "RFI 8"},
                      IncrementCase{3, "099", Section::Last, "100"}, IncrementCase{1, "9", Section::First, ""},
                      IncrementCase{3, "999", Section::Last, ""}, IncrementCase{10, "ABC", Section::Last, ""},
                      IncrementCase{10, "1.5", Section::First, "2"}, IncrementCase{10, "A.5", Section::First, "B.5"},
                      IncrementCase{10, "CO-1A", Section::Last, "CO-1B"},
                      IncrementCase{10, "9-", Section::Last, "10-"},
                      IncrementCase{5, "Z", Section::Last, "AA"}, IncrementCase{5, "z", Section::Last, "aa"},
                      IncrementCase{5, "AZ", Section::Last, "BA"}, IncrementCase{5, "ZZ", Section::Last, ""},
                      IncrementCase{5, "", Section::Last, ""}, IncrementCase{5, "", Section::First, ""},
                      IncrementCase{5, "--", Section::Last, ""}, IncrementCase{5, "RFI", Section::First, ""},
                      // Twenty nines do not fit in 64 bits: no next number.
                      IncrementCase{25, "99999999999999999999", Section::Last, ""}));

TEST(SectionedNumber, AssigningTextKeepsTheMaximumLength) {
  qzSectionedNumber number("1", 4);
  // The assignment answers the text, not the object.
  EXPECT_EQ(number = QString("0999"), "0999");
  EXPECT_EQ(number.MaximumLength(), 4);
  EXPECT_EQ(number.IncrementLast(), "1000");
  number = QString("9999");
  // The next number, "10000", needs five characters where four are allowed.
  EXPECT_EQ(number.IncrementLast(), "");
  EXPECT_EQ(number.Text(), "9999");
}

TEST(SectionedNumber, SectionsAreRunsOfOneClass) {
  // GetFirstSection() works on its argument, so the empty text and zero length of this object do
  // not matter.
  const qzSectionedNumber number;
  EXPECT_EQ(number.GetFirstSection("RFI-009"), "RFI");
  EXPECT_EQ(number.GetFirstSection("009-A"), "009");
  EXPECT_EQ(number.GetFirstSection("--A"), "--");
  EXPECT_EQ(number.GetFirstSection(""), "");
  EXPECT_TRUE(qzSectionedNumber::_IsCharNumeric(u'7'));
  EXPECT_FALSE(qzSectionedNumber::_IsCharNumeric(u'x'));
  EXPECT_EQ(qzSectionedNumber::ClassOf(u' '), qzSectionedNumber::Separator);
}

TEST(NumberIncrementer, CountsDigitStringsKeepingTheirWidth) {
  // A default counter goes to "1", unlike one built from an empty string, which stays empty.
  CNumberIncrementer counter;
  EXPECT_EQ((++counter).Value(), "1");
  CNumberIncrementer padded(QStringLiteral("0099"));
  const CNumberIncrementer old = padded++;
  EXPECT_EQ(old.Value(), "0099");
  EXPECT_EQ(padded.Value(), "0100");
  EXPECT_EQ(static_cast<const QString&>(++padded), "0101");
}

TEST(NumberIncrementer, AnythingButDigitsBecomesEmpty) {
  // The sign and blank cases matter because an ordinary integer parser such as strtol would accept
  // "-1", "+3" and " 4".
  for (const char* text : {"12a", "-1", "", "1.5", "+3", " 4"}) {
    CNumberIncrementer counter{QString::fromUtf8(text)};
    EXPECT_EQ((++counter).Value(), "") << text;
  }
}

}  // namespace
