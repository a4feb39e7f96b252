// Calendar moments in parts, as the system clock hands them out, and their
// VARIANT dates.
#pragma once

#include "com/variant.h"

// A calendar moment in parts, as the system clock hands it out.
struct SYSTEMTIME {
  USHORT wYear = 0;
  USHORT wMonth = 0;
  USHORT wDayOfWeek = 0;
  USHORT wDay = 0;
  USHORT wHour = 0;
  USHORT wMinute = 0;
  USHORT wSecond = 0;
  USHORT wMilliseconds = 0;
};
// The moment as a DATE (milliseconds dropped); false, with *out untouched,
// when a part is out of range.  Year, month and day all 0 give the time of
// day alone (day part 0), the form a VARIANT time takes.
bool SystemTimeToVariantTime(const SYSTEMTIME* time, double* out);
