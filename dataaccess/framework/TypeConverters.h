// Conversions between the data-file layer's typed values and VARIANTs, by the
// converter type codes of the column policies.
#pragma once

#include "com/variant.h"

class vyData;

namespace vyPOTypeConverters {

// The converter type codes.
enum TypeCode : long {
  kNotes = 0,
  kAlpha = 1,
  kText = 2,
  kPhone = 3,
  kLong = 4,
  kShort = 5,
  kDouble = 8,
  kBool = 10,
  kDate = 11,
  kTime = 12,
  kRadio = 13,
  kList = 14,
  kCombo = 15,
  kSSNum = 19,
};

// Fills `out` (which is cleared first) from a value of the code's kind:
// texts as VT_BSTR (empty text as an empty BSTR), long, choice and social-
// security numbers as VT_I4, short as VT_I2, doubles as VT_R8, booleans as
// VT_BOOL, dates and times as VT_DATE (no date or no time: 0).  False, with
// `out` VT_ERROR holding the reason, when the value is not of the code's
// kind or does not fit the VARIANT type.
bool VYDataToVariant(long code, const vyData& value, VARIANT* out);
// Sets the value from a VARIANT of the code's type (VT_BSTR, VT_I4, VT_I2,
// VT_R8, VT_BOOL, VT_DATE).  False, with the value unchanged, for another
// VARIANT type, a value of another kind, a number that is not finite or
// does not fit, or a date out of range.
bool VariantToVYData(long code, const VARIANT& in, vyData* value);

}  // namespace vyPOTypeConverters
