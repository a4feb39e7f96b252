// The next value of a run of digits, as the document numbers count: the
// digits read as a number, plus one, written with at least as many digits
// as before ("009" gives "010", "99" gives "100").
#pragma once

#include <QString>

// Empty when the digits do not read as a number or the next value does not
// fit in 64 bits.
QString qzNextDigits(const QString& digits);
