// How the suite writes values for print: the field editor for numbers and
// today's date in its long form.
#pragma once

#include <QString>

inline constexpr short kEditDone = 0;
inline constexpr short kEditBadDecimals = 1;

// Edits a number as the suite shows it: rounded to `decimals` places (0 to
// 9), a minus sign in front of a negative number, and a comma between each
// group of three digits before the point when `thousands` is set.
// kEditBadDecimals (and `text` untouched) for decimals outside 0 to 9.
short xe_edit_field(double value, short decimals, bool thousands, QString& text);

// Today's date as the number YYYYMMDD.
long xd_get_date();
// A date (YYYYMMDD) in words.  The default long form: "December 14, 2026";
// empty for a date that does not exist.
inline constexpr short kDateLongForm = 0;
QString xd_alpha_date(long date, short form = kDateLongForm);
