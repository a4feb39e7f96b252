// The packed log string of a mail item: its four log fields ("qzLogID",
// "qzLogJobID", "qzLogAction", "qzMsgSaved") as four colon-separated
// decimal numbers in one text property, "-1:-1:0:0" when it carries none.
#pragma once

#include "com/types.h"

#include <QString>

inline constexpr char kEmptyPackedLog[] = "-1:-1:0:0";
// The longest packed string and field the format has.
inline constexpr qsizetype kMaxPackedLogLength = 255;
inline constexpr qsizetype kMaxPackedFieldLength = 31;

// The field named `fieldName` (without regard to case) of `packed`, which
// is first made "-1:-1:0:0" when it is not four fields or is longer than the
// format allows.  -1 when the walk to the field meets an empty field; a field
// reads as its leading decimal number (0 without digits, kept within 32 bits).
// E_INVALIDARG, with nothing changed, for an unknown field name.
[[nodiscard]] HRESULT ReadPackedLogProperty(QString& packed, const QString& fieldName, LONG* value);
// Replaces the named field of `packed` by `value` in decimal; `packed` stays
// as it is when the walk to the field meets an empty field.  Normalisation
// and E_INVALIDARG as for reading.  DISP_E_OVERFLOW, with `packed` as it
// was, when the new string would be longer than the format allows (a field
// written is never longer than its 31 characters: a 32-bit number has 11).
[[nodiscard]] HRESULT WritePackedLogProperty(QString& packed, const QString& fieldName, LONG value);
