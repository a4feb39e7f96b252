/*
 * Converts between typed data-file values and VARIANTs, with a type code choosing the path. Both
 * directions check the value's real class by dynamic_cast, so a code that does not match its
 * object is refused, not misread. WriteTypeOf names the VARIANT type a code accepts on the way in
 * and has to agree with what VYDataToVariant writes. A new code needs a case in both directions
 * and, unless it travels as VT_I4, in WriteTypeOf.
 */
#include "dataaccess/framework/TypeConverters.h"

#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"
#include "vycommon/values.h"

#include <cmath>
#include <limits>

namespace vyPOTypeConverters {
namespace {

// Overwrites the type tag without freeing anything, so call it only while `out` owns no string;
// VYDataToVariant clears it first. The constant false lets callers fail in one return statement.
bool Refuse(VARIANT* out, HRESULT reason) {
  out->vt = VT_ERROR;
  out->scode = reason;
  return false;
}

bool IsTextCode(long code) { return code == kNotes || code == kAlpha || code == kText || code == kPhone; }
bool IsChoiceCode(long code) { return code == kRadio || code == kList || code == kCombo; }

// Guards the cast to LONG, which is undefined for NaN, infinities and numbers out of range:
// 2147483647.0 passes, 2147483648.0 does not.
bool FitsLong(double value) {
  return std::isfinite(value) && value >= std::numeric_limits<LONG>::min() &&
         value <= std::numeric_limits<LONG>::max();
}

// Days since 12/30/1899 of a date; 0 for no date.
bool DateToVariant(const vyDate& date, VARIANT* out) {
  DATE value = 0;
  if (!date.IsNull() && !VyDateFromParts(date.Year(), date.Month(), date.Day(), 0, 0, 0, &value)) {
    return Refuse(out, DISP_E_OVERFLOW);
  }
  out->vt = VT_DATE;
  out->date = value;
  return true;
}

// Counts seconds and divides by the 86400 of a day: 06:00:00.00 gives 21600 / 86400 = 0.25.
// Midnight gives 0, the same as no time.
bool TimeToVariant(const vyTime& time, VARIANT* out) {
  out->vt = VT_DATE;
  out->date = time.IsNull() ? 0.0
                            : (time.Hour() * 3600.0 + time.Minute() * 60.0 + time.Second() +
                               time.Hundredth() / 100.0) / 86400.0;
  return true;
}

bool VariantToDate(DATE in, vyDate* date) {
  // Zero is what DateToVariant writes for no date, so it must become a null date here, before
  // VyPartsFromDate could read it as 12/30/1899.
  if (in == 0.0) {
    *date = vyDate();
    return true;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!std::isfinite(in) || !VyPartsFromDate(std::floor(in), &year, &month, &day, &hour, &minute, &second)) {
    return false;
  }
  // Checked in a local first, so *date keeps its old value when the parts make no valid date.
  const vyDate converted(month, day, year);
  if (converted.IsNull()) return false;
  *date = converted;
  return true;
}

// Takes only the fraction, whatever the day or sign, and counts it in hundredths of a second:
// 45000.75 gives 6480000, and 6480000 / 360000 is hour 18. Rounding absorbs the small error that
// the division by 86400 leaves.
bool VariantToTime(DATE in, vyTime* time) {
  if (!std::isfinite(in)) return false;
  double fraction = std::fabs(in - std::trunc(in));
  auto hundredths = static_cast<long>(std::llround(fraction * 8640000.0));
  // A fraction just short of 1 can round up to a full day, which would make hour 24; it becomes
  // 8639999, that is 23:59:59.99.
  if (hundredths >= 8640000) hundredths = 8640000 - 1;
  *time = vyTime(static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                 static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100));
  return true;
}

// The default serves long, choice and social-security codes, but unknown ones too; those pass the
// type check with VT_I4 and are refused by the last case of VariantToVYData.
VARTYPE WriteTypeOf(long code) {
  if (IsTextCode(code)) return VT_BSTR;
  switch (code) {
    case kShort:
      return VT_I2;
    case kDouble:
      return VT_R8;
    case kBool:
      return VT_BOOL;
    case kDate:
    case kTime:
      return VT_DATE;
    default:
      return VT_I4;
  }
}

}  // namespace

bool VYDataToVariant(long code, const vyData& value, VARIANT* out) {
  VariantClear(out);
  if (IsTextCode(code)) {
    const auto* text = dynamic_cast<const vyStringValue*>(&value);
    if (!text) return Refuse(out, DISP_E_TYPEMISMATCH);
    // A null text is replaced by an empty one, so that a null BSTR can be read as lack of memory.
    // The tag is set only after that check.
    out->bstrVal = SysAllocStringFromQString(text->Value().isNull() ? QStringLiteral("") : text->Value());
    if (!out->bstrVal) return Refuse(out, E_OUTOFMEMORY);
    out->vt = VT_BSTR;
    return true;
  }
  if (IsChoiceCode(code)) {
    const auto* choice = dynamic_cast<const vyChoice*>(&value);
    if (!choice) return Refuse(out, DISP_E_TYPEMISMATCH);
    out->vt = VT_I4;
    out->lVal = choice->Value();
    return true;
  }
  switch (code) {
    case kLong:
    case kShort:
    case kDouble: {
      const auto* number = dynamic_cast<const vyDouble*>(&value);
      if (!number) return Refuse(out, DISP_E_TYPEMISMATCH);
      const double v = number->Value();
      if (code == kDouble) {
        out->vt = VT_R8;
        out->dblVal = v;
        return true;
      }
      // Rounds halves away from zero and checks the range afterwards: as a short, 32767.4 becomes
      // 32767, while 32767.5 becomes 32768 and overflows.
      const double whole = std::round(v);
      if (!FitsLong(whole)) return Refuse(out, DISP_E_OVERFLOW);
      if (code == kShort) {
        if (whole < std::numeric_limits<SHORT>::min() || whole > std::numeric_limits<SHORT>::max()) {
          return Refuse(out, DISP_E_OVERFLOW);
        }
        out->vt = VT_I2;
        out->iVal = static_cast<SHORT>(whole);
        return true;
      }
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(whole);
      return true;
    }
    case kBool: {
      const auto* flag = dynamic_cast<const vyBool*>(&value);
      if (!flag) return Refuse(out, DISP_E_TYPEMISMATCH);
      out->vt = VT_BOOL;
      out->boolVal = flag->Value() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    }
    case kDate: {
      const auto* date = dynamic_cast<const vyDate*>(&value);
      return date ? DateToVariant(*date, out) : Refuse(out, DISP_E_TYPEMISMATCH);
    }
    case kTime: {
      const auto* time = dynamic_cast<const vyTime*>(&value);
      return time ? TimeToVariant(*time, out) : Refuse(out, DISP_E_TYPEMISMATCH);
    }
    case kSSNum: {
      const auto* number = dynamic_cast<const vySSNum*>(&value);
      if (!number) return Refuse(out, DISP_E_TYPEMISMATCH);
      if (!FitsLong(static_cast<double>(number->Value()))) return Refuse(out, DISP_E_OVERFLOW);
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(number->Value());
      return true;
    }
    default:
      return Refuse(out, DISP_E_BADVARTYPE);
  }
}

bool VariantToVYData(long code, const VARIANT& in, vyData* value) {
  // Nothing is coerced: a VT_I2 for kLong is refused though its number would fit.
  if (!value || in.vt != WriteTypeOf(code)) return false;
  if (IsTextCode(code)) {
    auto* text = dynamic_cast<vyStringValue*>(value);
    if (!text) return false;
    text->Set(QStringFromBSTR(in.bstrVal));
    if (auto* phone = dynamic_cast<vyPhone*>(value)) *phone = text->Value();
    return true;
  }
  if (IsChoiceCode(code)) {
    auto* choice = dynamic_cast<vyChoice*>(value);
    // The choice is set from a short, so 40000 is refused here instead of wrapping to -25536.
    if (!choice || in.lVal < std::numeric_limits<short>::min() || in.lVal > std::numeric_limits<short>::max()) {
      return false;
    }
    choice->Set(static_cast<short>(in.lVal));
    return true;
  }
  switch (code) {
    case kLong:
    case kShort:
    case kDouble: {
      auto* number = dynamic_cast<vyDouble*>(value);
      if (!number) return false;
      const double v = code == kLong ? in.lVal : code == kShort ? in.iVal : in.dblVal;
      if (!std::isfinite(v)) return false;
      number->Set(v);
      return true;
    }
    case kBool: {
      auto* flag = dynamic_cast<vyBool*>(value);
      if (!flag) return false;
      // Any nonzero value counts as true, not only VARIANT_TRUE.
      flag->Set(in.boolVal != VARIANT_FALSE);
      return true;
    }
    case kDate: {
      auto* date = dynamic_cast<vyDate*>(value);
      return date && VariantToDate(in.date, date);
    }
    case kTime: {
      auto* time = dynamic_cast<vyTime*>(value);
      return time && VariantToTime(in.date, time);
    }
    case kSSNum: {
      auto* number = dynamic_cast<vySSNum*>(value);
      if (!number || in.lVal < 0 || in.lVal > 999999999) return false;
      number->Set(in.lVal);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vyPOTypeConverters
