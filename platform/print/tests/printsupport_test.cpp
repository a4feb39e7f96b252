// The field editor, the date in words and the task options.

#include "print/taskoptions.h"
#include "print/valuetext.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldEditor, EditsNumbersWithDecimalsAndThousands) {
  // 999.996 shows that grouping comes after rounding, as the carry to 1000.00 brings in a comma;
  // -0.001 shows that a number rounded to zero loses its minus sign.
  const struct {
    double value;
    short decimals;
    bool thousands;
    const char* text;
  } cases[] = {
      {1234567.891, 2, true, "1,234,567.89"}, {1234567.891, 2, false, "1234567.89"}, {-1234.5, 1, true, "-1,234.5"},
      {999.996, 2, true, "1,000.00"},         {123.0, 0, true, "123"},               {-0.001, 2, true, "0.00"},
      {12345678, 0, true, "12,345,678"},
  };
  for (const auto& c : cases) {
    QString text;
    ASSERT_EQ(xe_edit_field(c.value, c.decimals, c.thousands, text), kEditDone);
    EXPECT_EQ(text, c.text) << c.value;
  }
  // 12 decimals are outside 0 to 9, and a refusal must leave the caller's text alone.
  QString untouched = "kept";
  EXPECT_EQ(xe_edit_field(1.0, 12, true, untouched), kEditBadDecimals);
  EXPECT_EQ(untouched, "kept");
}

TEST(DateInWords, WritesTheLongFormAndTodayIsADate) {
  EXPECT_EQ(xd_alpha_date(20261214), "December 14, 2026");
  EXPECT_EQ(xd_alpha_date(20240229), "February 29, 2024");
  // 2023 is no leap year, so February 29 gives an empty text.
  EXPECT_EQ(xd_alpha_date(20230229), "");
  EXPECT_FALSE(xd_alpha_date(xd_get_date()).isEmpty());
}

TEST(TaskOptions, KeepEveryOptionOfEachTaskByteForByte) {
  // The length is given because the bytes contain zeros: without it the array would end after
  // "FLD0001".
  const QByteArray column("FLD0001\0\x10\0\0\0", 12);
  ASSERT_EQ(xm_put_options(3801, 5, column), kOptionsDone);
  // The same option number under another task must not overwrite the first one.
  ASSERT_EQ(xm_put_options(3802, 5, "other"), kOptionsDone);
  ASSERT_EQ(xm_put_options(3801, 1, "17"), kOptionsDone);
  QByteArray read;
  ASSERT_EQ(xm_get_options(3801, 5, read), kOptionsDone);
  EXPECT_EQ(read, column);
  ASSERT_EQ(xm_get_options(3801, 1, read), kOptionsDone);
  EXPECT_EQ(read, "17");
  // A second put replaces the stored value.
  ASSERT_EQ(xm_put_options(3801, 1, "18"), kOptionsDone);
  ASSERT_EQ(xm_get_options(3801, 1, read), kOptionsDone);
  EXPECT_EQ(read, "18");
  // Missing both ways: an option not stored for a known task, and a task with nothing stored.
  EXPECT_EQ(xm_get_options(3801, 6, read), kOptionsMissing);
  EXPECT_EQ(xm_get_options(3803, 1, read), kOptionsMissing);
}

}  // namespace
