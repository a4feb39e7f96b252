// The packed log string of a mail item: reading and writing its fields, and
// what becomes of a string outside its format.
#include "corrlog/addin/PackedLogProperty.h"


#include <gtest/gtest.h>

namespace {

// Checks reading and writing one named field of a four-field log text held in a QString that the
// calls may rewrite. A table row gives the text before, the field, the value and the text expected
// afterwards, because even a read replaces a text that does not have four fields with the defaults
// "-1:-1:0:0". The write tests add the length limit, and the last test covers names that are not
// fields.
struct ReadCase {
  const char* packed;
  const char* field;
  LONG value;
  const char* packedAfter;
};

TEST(PackedLogProperty, ReadsTheNamedFieldAndNormalisesWhatIsOutsideTheFormat) {
  const QString longText = QStringLiteral("1:2:3:") + QString(300, '4');
  // Field names match in any case. Numbers are read as far as they go: "12abc" gives 12, "x" gives
  // 0, and 99999999999 stops at 2147483647. An empty field ends the usable part, so in "1::5:0"
  // the id reads 1, but job and action read -1 although a 5 is there, and the text stays.
  const ReadCase cases[] = {
      {"12:34:1:0", "qzLogJobID", 34, "12:34:1:0"},
      {"12:34:1:0", "QZLOGID", 12, "12:34:1:0"},
      {"12:34:1:0", "qzlogid", 12, "12:34:1:0"},
      {"12:34:1:0", "qzMsgSaved", 0, "12:34:1:0"},
      {"", "qzLogID", -1, "-1:-1:0:0"},
      {"1:2:3", "qzLogAction", 0, "-1:-1:0:0"},
      {"1:2:3:4:5", "qzLogID", -1, "-1:-1:0:0"},
      {"1::5:0", "qzLogJobID", -1, "1::5:0"},
      {"1::5:0", "qzLogAction", -1, "1::5:0"},
      {"1::5:0", "qzLogID", 1, "1::5:0"},
      {"12abc:x:  -8:+9", "qzLogID", 12, "12abc:x:  -8:+9"},
      {"12abc:x:  -8:+9", "qzLogJobID", 0, "12abc:x:  -8:+9"},
      {"12abc:x:  -8:+9", "qzLogAction", -8, "12abc:x:  -8:+9"},
      {"12abc:x:  -8:+9", "qzMsgSaved", 9, "12abc:x:  -8:+9"},
      {"99999999999:-99999999999:0:0", "qzLogID", 2147483647, "99999999999:-99999999999:0:0"},
      {"99999999999:-99999999999:0:0", "qzLogJobID", -2147483648, "99999999999:-99999999999:0:0"},
  };
  for (const ReadCase& c : cases) {
    QString packed = QString::fromLatin1(c.packed);
    // No row expects 77, so a call that succeeds without setting the value is noticed.
    LONG value = 77;
    ASSERT_EQ(S_OK, ReadPackedLogProperty(packed, QString::fromLatin1(c.field), &value)) << c.packed;
    EXPECT_EQ(c.value, value) << c.packed << " " << c.field;
    EXPECT_EQ(QString::fromLatin1(c.packedAfter), packed) << c.packed;
  }
  // A received mail may carry any text: longer than the format, it is none.
  QString packed = longText;
  LONG value = 0;
  ASSERT_EQ(S_OK, ReadPackedLogProperty(packed, QStringLiteral("qzLogID"), &value));
  EXPECT_EQ(-1, value);
  EXPECT_EQ(QStringLiteral("-1:-1:0:0"), packed);
  QString nullText;
  ASSERT_EQ(S_OK, ReadPackedLogProperty(nullText, QStringLiteral("qzLogID"), &value));
  EXPECT_EQ(QStringLiteral("-1:-1:0:0"), nullText);
}

TEST(PackedLogProperty, WritesTheNamedFieldOrLeavesTheTextWhenItCannot) {
  // A text without four fields is replaced by the defaults first: id 5 written to "1:2:3" gives
  // "5:-1:0:0". A field at or behind an empty one cannot be written, yet the call returns S_OK and
  // leaves the text.
  const std::tuple<const char*, const char*, LONG, const char*> cases[] = {
      {"1:2:3:4", "qzLogAction", -7, "1:2:-7:4"},
      {"1:2:3:4", "qzMsgSaved", 10, "1:2:3:10"},
      {"1:2:3:4", "QZLOGID", 123456, "123456:2:3:4"},
      {"", "qzLogJobID", 42, "-1:42:0:0"},
      {"1:2:3", "qzLogID", 5, "5:-1:0:0"},
      {"1::5:0", "qzLogJobID", 9, "1::5:0"},
      {"1::5:0", "qzLogAction", 9, "1::5:0"},
      {"1::5:0", "qzLogID", 9, "9::5:0"},
  };
  for (const auto& [before, field, value, after] : cases) {
    QString packed = QString::fromLatin1(before);
    ASSERT_EQ(S_OK, WritePackedLogProperty(packed, QString::fromLatin1(field), value)) << before;
    EXPECT_EQ(QString::fromLatin1(after), packed) << before << " " << field;
  }
}

// A write whose string would outgrow the format fails and leaves the string
// as it was (a later read would otherwise make it "-1:-1:0:0"); up to the
// longest string the format has, it is written.
TEST(PackedLogProperty, AWriteThatWouldOutgrowTheFormatFailsAndChangesNothing) {
  // The prefix "1:2:3:" has six characters, so the whole text is exactly kMaxPackedLogLength long.
  const QString longest = QStringLiteral("1:2:3:") + QString(kMaxPackedLogLength - 6, '0');
  // Writing -2147483648 over the id "1" adds ten characters, so a text ten below the limit just
  // fits and one nine below does not. Writing 10 adds one, which is already too much for the
  // longest text.
  const struct {
    QString before;
    LONG value;
    bool written;
  } cases[] = {
      {longest, -2147483647 - 1, false},
      {longest, 10, false},
      {longest, 7, true},  // one digit for one: still the longest
      {longest.left(kMaxPackedLogLength - 10), -2147483647 - 1, true},
      {longest.left(kMaxPackedLogLength - 9), -2147483647 - 1, false},
  };
  for (const auto& c : cases) {
    QString packed = c.before;
    const HRESULT hr = WritePackedLogProperty(packed, QStringLiteral("qzLogID"), c.value);
    EXPECT_EQ(c.written ? S_OK : DISP_E_OVERFLOW, hr) << c.before.size() << " " << c.value;
    // The old id is one digit, so mid(1) is the rest of the text behind it.
    EXPECT_EQ(c.written ? QString::number(c.value) + c.before.mid(1) : c.before, packed) << c.before.size();
    LONG read = 0;
    // Reading the job shows that the text still has its format: after a reset to the defaults it
    // would be -1, not 2.
    ASSERT_EQ(S_OK, ReadPackedLogProperty(packed, QStringLiteral("qzLogJobID"), &read));
    EXPECT_EQ(2, read) << "the other fields are kept";
  }
}

// The name is checked before the text. "1:2" would otherwise be replaced by the defaults, but with
// an unknown name both the text and the caller's value stay. "qzLogIDs" shows that a longer name
// does not match by its beginning.
TEST(PackedLogProperty, UnknownFieldNameChangesNothing) {
  QString packed = QStringLiteral("1:2");
  LONG value = 5;
  EXPECT_EQ(E_INVALIDARG, ReadPackedLogProperty(packed, QStringLiteral("qzLogIDs"), &value));
  EXPECT_EQ(E_INVALIDARG, WritePackedLogProperty(packed, QString(), 3));
  EXPECT_EQ(5, value);
  EXPECT_EQ(QStringLiteral("1:2"), packed);
  EXPECT_EQ(E_POINTER, ReadPackedLogProperty(packed, QStringLiteral("qzLogID"), nullptr));
}

}  // namespace
