// Rounding of amounts to a number of decimal places as the decimal the double
// stands for, not its binary value: 1.005 is held as 1.00499999999999989...,
// yet it is the amount 1.005 and rounds to 1.01; so does a product such as
// 1.1 x 1.15, held as 1.26499999999999990..., to 1.27.  The decimal is read
// from the double's first fifteen significant digits (all a double holds for
// sure).  Halves go away from zero, for both signs.
#pragma once

#include <QString>

namespace vyDecimal {

// x in whole units of its `decimals`-th decimal place (x times 10 to the
// `decimals`), rounded: 101 for 1.005 with 2 places, -101 for -1.005.
double Units(double x, int decimals);
// x rounded to `decimals` places; a negative count rounds to tens, hundreds
// and so on.  Zero comes back as positive zero; infinities and NaN as they are.
double Round(double x, int decimals);
// x as text with `decimals` places (none for a negative count), rounded the
// same way: "1.01" for 1.005 with 2 places; never a "-" before a zero.
QString Fixed(double x, int decimals);

}  // namespace vyDecimal
