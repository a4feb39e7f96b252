#include "com/variant.h"

#include "com/safearray.h"
#include "com/systemtime.h"
#include "com/varnumber.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <cstring>

using vycom_number::Number;

namespace {
namespace variantimpl {

constexpr IID kIIDispatch = MakeGuid("00020400-0000-0000-C000-000000000046");

// Interface pointers share one slot; IDispatch derives from IUnknown alone.
IUnknown* ObjectOf(const VARIANT& value) { return value.punkVal; }

bool IsPlainType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN:
    case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

bool IsArrayElementType(VARTYPE base) {
  return base == VT_VARIANT || (IsPlainType(base) && base != VT_EMPTY && base != VT_NULL);
}

// A type code a VARIANT may carry.
bool IsValidType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  if (vt & VT_ARRAY) return IsArrayElementType(base);
  if (vt & VT_BYREF) return base == VT_VARIANT || (IsPlainType(base) && base != VT_EMPTY && base != VT_NULL);
  return IsPlainType(vt);
}

void MakeEmpty(VARIANT* value) {
  std::memset(value, 0, sizeof(VARIANT));
  value->vt = VT_EMPTY;
}

// Deep copy of a valid, not by-reference value into uninitialised `dest`.
HRESULT CopyOwned(VARIANT* dest, const VARIANT& source) {
  std::memcpy(dest, &source, sizeof(VARIANT));
  if (source.vt & VT_BYREF) return S_OK;
  if (source.vt & VT_ARRAY) {
    dest->parray = nullptr;
    const HRESULT hr = SafeArrayCopy(source.parray, &dest->parray);
    if (FAILED(hr)) MakeEmpty(dest);
    return hr;
  }
  switch (source.vt) {
    case VT_BSTR:
      if (source.bstrVal) {
        dest->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source.bstrVal), SysStringByteLen(source.bstrVal));
        if (!dest->bstrVal) {
          MakeEmpty(dest);
          return E_OUTOFMEMORY;
        }
      }
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (IUnknown* object = ObjectOf(source)) object->AddRef();
      break;
    default:
      break;
  }
  return S_OK;
}

// The size of the value a by-reference pointer points at.
std::size_t ReferencedSize(VARTYPE base) {
  switch (base) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    default: return 8;
  }
}

// Copy of what a by-reference value points at (the value itself otherwise).
HRESULT CopyDereferenced(VARIANT* dest, const VARIANT& source) {
  if (!(source.vt & VT_BYREF)) return CopyOwned(dest, source);
  if (!source.byref) return E_INVALIDARG;
  const VARTYPE base = source.vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    if (source.pvarVal->vt & VT_BYREF) return E_INVALIDARG;
    return CopyOwned(dest, *source.pvarVal);
  }
  VARIANT shallow;
  MakeEmpty(&shallow);
  if (base == VT_DECIMAL) {
    shallow.decVal = *source.pdecVal;
  } else if (base & VT_ARRAY) {
    shallow.parray = *source.pparray;
  } else {
    std::memcpy(&shallow.llVal, source.byref, ReferencedSize(base));
  }
  shallow.vt = base;
  return CopyOwned(dest, shallow);
}

// ---------------------------------------------------------------- dates

constexpr double kMinDate = -657434.0;  // 1/1/100
constexpr double kMaxDate = 2958465.0;  // 12/31/9999 (the day; times up to its end)
const QDate kDayZero(1899, 12, 30);

bool InDateRange(double date) { return !std::isnan(date) && date >= kMinDate && date < kMaxDate + 1.0; }

// A DATE as a calendar day and a second of that day (rounded to the second).
struct DayAndSecond {
  QDate day;
  int second = 0;
};

std::optional<DayAndSecond> SplitDate(DATE date) {
  if (!InDateRange(date)) return std::nullopt;
  const double wholeDays = std::trunc(date);
  const double fraction = std::fabs(date - wholeDays);
  long long days = static_cast<long long>(wholeDays);
  long long seconds = std::llround(fraction * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  return DayAndSecond{kDayZero.addDays(days), static_cast<int>(seconds)};
}

// The texts are written digit by digit into one buffer, made a string
// once: a list formats one for every date cell it shows.
class DateTextBuffer {
 public:
  // The decimal digits of a number from 0 up, at least `width` of them.
  void AppendDigits(int number, int width = 1) {
    char16_t digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char16_t>(u'0' + number % 10);
      number /= 10;
    } while (number > 0 || count < width);
    while (count > 0) Append(digits[--count]);
  }
  void Append(char16_t unit) { units_[size_++] = unit; }
  void Append(const char* ascii) {
    while (*ascii) Append(static_cast<char16_t>(*ascii++));
  }
  QString Text() const { return QString(reinterpret_cast<const QChar*>(units_), size_); }

 private:
  // "MM/DD/YYYY hh:mm:ss PM" at its longest.
  char16_t units_[32];
  qsizetype size_ = 0;
};

// "M/D/YYYY".
void AppendDay(DateTextBuffer& text, QDate day) {
  int year = 0, month = 0, dayOfMonth = 0;
  day.getDate(&year, &month, &dayOfMonth);
  text.AppendDigits(month);
  text.Append(u'/');
  text.AppendDigits(dayOfMonth);
  text.Append(u'/');
  text.AppendDigits(year);
}

// "h:mm:ss AM".
void AppendTime(DateTextBuffer& text, int second) {
  const int hour = second / 3600;
  text.AppendDigits(hour % 12 == 0 ? 12 : hour % 12);
  text.Append(u':');
  text.AppendDigits(second / 60 % 60, 2);
  text.Append(u':');
  text.AppendDigits(second % 60, 2);
  text.Append(hour < 12 ? " AM" : " PM");
}

std::optional<QString> DateText(DATE date, ULONG flags) {
  const auto parts = SplitDate(date);
  if (!parts) return std::nullopt;
  const bool dateOnly = flags & VAR_DATEVALUEONLY;
  const bool timeOnly = (flags & VAR_TIMEVALUEONLY) && !dateOnly;
  const bool showDay = dateOnly || (!timeOnly && parts->day != kDayZero);
  const bool showTime = timeOnly || (!dateOnly && (parts->second != 0 || !showDay));
  DateTextBuffer text;
  if (showDay) AppendDay(text, parts->day);
  if (showDay && showTime) text.Append(u' ');
  if (showTime) AppendTime(text, parts->second);
  return text.Text();
}

// Reads "M/D/YYYY", "M/D/YY", "M-D-YYYY" or "YYYY-MM-DD".
std::optional<QDate> ReadDay(QStringView text) {
  const QChar separator = text.contains(u'/') ? u'/' : u'-';
  const auto fields = text.split(separator);
  if (fields.size() != 3) return std::nullopt;
  int numbers[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    numbers[i] = fields[i].toInt(&ok);
    if (!ok || fields[i].isEmpty() || !fields[i].front().isDigit()) return std::nullopt;
  }
  int year = numbers[2], month = numbers[0], day = numbers[1];
  if (fields[0].size() == 4) {  // ISO order
    year = numbers[0];
    month = numbers[1];
    day = numbers[2];
  } else if (fields[2].size() <= 2) {
    year += year < 30 ? 2000 : 1900;
  }
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

// Reads "h:mm", "h:mm:ss" with an optional AM/PM; the second of the day.
std::optional<int> ReadTime(QStringView text) {
  text = text.trimmed();
  int meridiem = 0;  // 1 AM, 2 PM
  for (const auto& [suffix, kind] : {std::pair{u"AM", 1}, std::pair{u"PM", 2}, std::pair{u"A", 1}, std::pair{u"P", 2}}) {
    if (text.endsWith(QStringView(suffix), Qt::CaseInsensitive)) {
      meridiem = kind;
      text = text.chopped(QStringView(suffix).size()).trimmed();
      break;
    }
  }
  const auto fields = text.split(u':');
  if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
  int numbers[3] = {0, 0, 0};
  for (qsizetype i = 0; i < fields.size(); ++i) {
    bool ok = false;
    numbers[i] = fields[i].toInt(&ok);
    if (!ok || fields[i].isEmpty() || !fields[i].front().isDigit()) return std::nullopt;
  }
  int hour = numbers[0];
  if (meridiem != 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (meridiem == 2 ? 12 : 0);
  }
  if (hour > 23 || numbers[1] > 59 || numbers[2] > 59) return std::nullopt;
  return hour * 3600 + numbers[1] * 60 + numbers[2];
}

double DateFromDayAndSecond(QDate day, int second) {
  const double days = static_cast<double>(kDayZero.daysTo(day));
  const double time = second / 86400.0;
  return days >= 0 ? days + time : days - time;
}

// ---------------------------------------------------------------- numbers

// The numeric reading of a value; nothing for types without one.
std::optional<Number> NumberOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return Number::FromInteger(0);
    case VT_I1: return Number::FromInteger(static_cast<signed char>(value.cVal));
    case VT_UI1: return Number::FromInteger(value.bVal);
    case VT_I2: return Number::FromInteger(value.iVal);
    case VT_UI2: return Number::FromInteger(value.uiVal);
    case VT_I4: return Number::FromInteger(value.lVal);
    case VT_UI4: return Number::FromInteger(value.ulVal);
    case VT_INT: return Number::FromInteger(value.intVal);
    case VT_UINT: return Number::FromInteger(value.uintVal);
    case VT_I8: return Number::FromInteger(value.llVal);
    case VT_UI8: return Number::FromUnsigned(value.ullVal);
    case VT_BOOL: return Number::FromInteger(value.boolVal ? -1 : 0);
    case VT_R4: return Number::FromReal(value.fltVal);
    case VT_R8: return Number::FromReal(value.dblVal);
    case VT_DATE: return Number::FromReal(value.date);
    case VT_CY: return Number::FromCurrency(value.cyVal);
    case VT_DECIMAL: return Number::FromDecimal(value.decVal);
    default: return std::nullopt;
  }
}

bool IsIntegerType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8:
      return true;
    default:
      return false;
  }
}

bool IsNumericType(VARTYPE vt) {
  return IsIntegerType(vt) || vt == VT_BOOL || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE || vt == VT_CY ||
         vt == VT_DECIMAL;
}

// The number a text gives for a target type: plain numbers, and for
// booleans also "True" and "False".
HRESULT NumberFromText(const OLECHAR* text, VARTYPE target, Number* out) {
  const QString content = QStringFromBSTR(text).trimmed();
  if (target == VT_BOOL) {
    if (content.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0) {
      *out = Number::FromInteger(-1);
      return S_OK;
    }
    if (content.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0) {
      *out = Number::FromInteger(0);
      return S_OK;
    }
  }
  return Number::Parse(content, out);
}

// Text of a number value in the en-US form of the automation library.
QString NumberText(const VARIANT& value, USHORT flags) {
  switch (value.vt) {
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL) return value.boolVal ? QStringLiteral("True") : QStringLiteral("False");
      return value.boolVal ? QStringLiteral("-1") : QStringLiteral("0");
    case VT_R4: return vycom_number::FormatReal(value.fltVal, 7);
    case VT_R8: return vycom_number::FormatReal(value.dblVal, 15);
    default: return NumberOf(value)->ToText();
  }
}

// ---------------------------------------------------------------- conversion

HRESULT ToText(const VARIANT& source, USHORT flags, VARIANT* out) {
  QString text;
  if (source.vt == VT_EMPTY) {
    text = QLatin1StringView("");
  } else if (source.vt == VT_DATE) {
    const auto formatted = DateText(source.date, 0);
    if (!formatted) return DISP_E_OVERFLOW;
    text = *formatted;
  } else if (IsNumericType(source.vt)) {
    text = NumberText(source, flags);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  out->bstrVal = SysAllocStringFromQString(text);
  return out->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT ToObject(const VARIANT& source, VARTYPE target, VARIANT* out) {
  if (source.vt == VT_EMPTY) {
    out->punkVal = nullptr;
    return S_OK;
  }
  if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  IUnknown* object = ObjectOf(source);
  if (!object) {
    out->punkVal = nullptr;
    return S_OK;
  }
  const IID& iid = target == VT_DISPATCH ? kIIDispatch : IIDOf<IUnknown>;
  void* converted = nullptr;
  if (FAILED(object->QueryInterface(iid, &converted)) || !converted) return DISP_E_TYPEMISMATCH;
  out->punkVal = static_cast<IUnknown*>(converted);
  return S_OK;
}

HRESULT ToDate(const VARIANT& source, VARIANT* out) {
  if (source.vt == VT_BSTR) return VarDateFromStr(source.bstrVal, LOCALE_USER_DEFAULT, 0, &out->date);
  const auto number = NumberOf(source);
  if (!number) return DISP_E_TYPEMISMATCH;
  const double date = number->ToReal();
  if (!InDateRange(date)) return DISP_E_OVERFLOW;
  out->date = date;
  return S_OK;
}

HRESULT ToNumber(const VARIANT& source, VARTYPE target, VARIANT* out) {
  Number number;
  if (source.vt == VT_BSTR) {
    const HRESULT hr = NumberFromText(source.bstrVal, target, &number);
    if (FAILED(hr)) return hr;
  } else if (auto reading = NumberOf(source)) {
    number = *reading;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return number.Store(target, out);
}

// Converts a plain (not by-reference) value into uninitialised `out`.
HRESULT Convert(const VARIANT& source, VARTYPE target, USHORT flags, VARIANT* out) {
  MakeEmpty(out);
  if (source.vt == target) return CopyOwned(out, source);
  if ((source.vt & VT_ARRAY) || (target & (VT_ARRAY | VT_BYREF))) return DISP_E_TYPEMISMATCH;
  if (source.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  HRESULT hr = DISP_E_TYPEMISMATCH;
  switch (target) {
    case VT_EMPTY:
      return S_OK;
    case VT_NULL:
      hr = S_OK;
      break;
    case VT_BSTR:
      hr = ToText(source, flags, out);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      hr = ToObject(source, target, out);
      break;
    case VT_DATE:
      hr = ToDate(source, out);
      break;
    case VT_ERROR:
      // Error codes trade only with the integer types.
      if (IsIntegerType(source.vt)) hr = ToNumber(source, VT_I4, out);
      break;
    default:
      if (source.vt != VT_ERROR) {
        hr = ToNumber(source, target, out);
      } else if (IsIntegerType(target)) {
        VARIANT code;
        MakeEmpty(&code);
        code.vt = VT_I4;
        code.lVal = source.scode;
        hr = ToNumber(code, target, out);
      }
      break;
  }
  if (FAILED(hr)) return hr;
  if (target == VT_DECIMAL) {
    out->decVal.wReserved = VT_DECIMAL;  // wReserved overlays the type code
  } else {
    out->vt = target;
  }
  return S_OK;
}

// ---------------------------------------------------------------- comparison

HRESULT Ordering(int order) { return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ; }

HRESULT CompareValues(const VARIANT& left, const VARIANT& right, LCID lcid, ULONG flags) {
  if (left.vt == VT_NULL || right.vt == VT_NULL) return VARCMP_NULL;
  const bool leftText = left.vt == VT_BSTR || left.vt == VT_EMPTY;
  const bool rightText = right.vt == VT_BSTR || right.vt == VT_EMPTY;
  if (left.vt == VT_BSTR && rightText) return VarBstrCmp(left.bstrVal, right.vt == VT_BSTR ? right.bstrVal : nullptr, lcid, flags);
  if (right.vt == VT_BSTR && leftText) return VarBstrCmp(nullptr, right.bstrVal, lcid, flags);
  if (left.vt == VT_ERROR && right.vt == VT_ERROR) return Ordering((left.scode > right.scode) - (left.scode < right.scode));
  const auto leftNumber = NumberOf(left);
  const auto rightNumber = NumberOf(right);
  // Text against a number: the text is the greater.
  if (left.vt == VT_BSTR && rightNumber) return VARCMP_GT;
  if (right.vt == VT_BSTR && leftNumber) return VARCMP_LT;
  if (!leftNumber || !rightNumber) return DISP_E_TYPEMISMATCH;
  return Ordering(leftNumber->Compare(*rightNumber));
}

}  // namespace variantimpl
}  // namespace

using namespace variantimpl;

void VariantInit(VARIANT* value) {
  if (value) MakeEmpty(value);
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  const VARTYPE vt = value->vt;
  if (!IsValidType(vt)) return DISP_E_BADVARTYPE;
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayDestroy(value->parray);
      if (FAILED(hr)) return hr;
    } else if (vt == VT_BSTR) {
      SysFreeString(value->bstrVal);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      if (IUnknown* object = ObjectOf(*value)) object->Release();
    }
  }
  MakeEmpty(value);
  return S_OK;
}

namespace {
namespace variantimpl {
template <class CopyFunction>
HRESULT CopyInto(VARIANT* dest, const VARIANT* source, CopyFunction copy) {
  if (!dest || !source) return E_INVALIDARG;
  if (!IsValidType(source->vt)) return DISP_E_BADVARTYPE;
  if (dest == source) return S_OK;
  VARIANT copied;
  HRESULT hr = copy(&copied, *source);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copied);
    return hr;
  }
  *dest = copied;
  return S_OK;
}
}  // namespace variantimpl
}  // namespace

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) { return CopyInto(dest, source, CopyOwned); }

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source) {
  if (dest && dest == source && (source->vt & VT_BYREF)) {
    VARIANT copied;
    const HRESULT hr = CopyDereferenced(&copied, *source);
    if (SUCCEEDED(hr)) *dest = copied;  // a reference owns nothing
    return hr;
  }
  return CopyInto(dest, source, CopyDereferenced);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, source, LOCALE_USER_DEFAULT, flags, vt);
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID, USHORT flags, VARTYPE vt) {
  if (!dest || !source) return E_INVALIDARG;
  if (!IsValidType(source->vt) || !IsValidType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  VARIANT plain;
  HRESULT hr = CopyDereferenced(&plain, *source);
  if (FAILED(hr)) return hr;
  VARIANT converted;
  hr = Convert(plain, vt, flags, &converted);
  VariantClear(&plain);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&converted);
    return hr;
  }
  *dest = converted;
  return S_OK;
}

HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID lcid, ULONG flags) {
  if (!left || !right) return E_INVALIDARG;
  if (!IsValidType(left->vt) || !IsValidType(right->vt)) return DISP_E_BADVARTYPE;
  VARIANT plainLeft;
  VARIANT plainRight;
  HRESULT hr = CopyDereferenced(&plainLeft, *left);
  if (FAILED(hr)) return hr;
  hr = CopyDereferenced(&plainRight, *right);
  if (SUCCEEDED(hr)) {
    hr = CompareValues(plainLeft, plainRight, lcid, flags);
    VariantClear(&plainRight);
  }
  VariantClear(&plainLeft);
  return hr;
}

// ---------------------------------------------------------------- dates

HRESULT VarBstrFromDate(DATE date, LCID, ULONG flags, BSTR* out) {
  if (!out) return E_INVALIDARG;
  const auto text = DateText(date, flags);
  if (!text) return DISP_E_OVERFLOW;
  *out = SysAllocStringFromQString(*text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarDateFromStr(const OLECHAR* text, LCID, ULONG, DATE* out) {
  if (!out) return E_INVALIDARG;
  const QString content = (text ? QString::fromUtf16(text) : QString()).trimmed();
  if (content.isEmpty()) return DISP_E_TYPEMISMATCH;
  // "<day>", "<time>", "<day> <time>" or "<day>T<time>".
  QStringView dayPart;
  QStringView timePart;
  qsizetype split = content.indexOf(u' ');
  if (split < 0) split = content.indexOf(u'T');
  if (split > 0 && (content.left(split).contains(u'/') || content.left(split).contains(u'-'))) {
    dayPart = QStringView(content).left(split);
    timePart = QStringView(content).mid(split + 1);
  } else if (content.contains(u':')) {
    timePart = content;
  } else {
    dayPart = content;
  }
  QDate day = kDayZero;
  int second = 0;
  if (!dayPart.isEmpty()) {
    const auto readDay = ReadDay(dayPart);
    if (!readDay) return DISP_E_TYPEMISMATCH;
    day = *readDay;
  }
  if (!timePart.isEmpty()) {
    const auto readTime = ReadTime(timePart);
    if (!readTime) return DISP_E_TYPEMISMATCH;
    second = *readTime;
  }
  if (day.year() < 100 || day.year() > 9999) return DISP_E_OVERFLOW;
  *out = DateFromDayAndSecond(day, second);
  return S_OK;
}

bool VyDateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out) {
  if (!out || year < 100 || year > 9999) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const QDate date(year, month, day);
  if (!date.isValid()) return false;
  *out = DateFromDayAndSecond(date, hour * 3600 + minute * 60 + second);
  return true;
}

bool VyPartsFromDate(DATE date, int* year, int* month, int* day, int* hour, int* minute, int* second) {
  const auto parts = SplitDate(date);
  if (!parts) return false;
  if (year) *year = parts->day.year();
  if (month) *month = parts->day.month();
  if (day) *day = parts->day.day();
  if (hour) *hour = parts->second / 3600;
  if (minute) *minute = parts->second / 60 % 60;
  if (second) *second = parts->second % 60;
  return true;
}

bool SystemTimeToVariantTime(const SYSTEMTIME* time, double* out) {
  if (!time || !out) return false;
  if (time->wYear == 0 && time->wMonth == 0 && time->wDay == 0) {
    if (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59) return false;
    *out = DateFromDayAndSecond(kDayZero, time->wHour * 3600 + time->wMinute * 60 + time->wSecond);
    return true;
  }
  return VyDateFromParts(time->wYear, time->wMonth, time->wDay, time->wHour, time->wMinute, time->wSecond, out);
}

// ---------------------------------------------------------------- currency and decimal

HRESULT VarCyFromR8(double value, CY* out) {
  if (!out) return E_INVALIDARG;
  return Number::FromReal(value).ToCurrency(out);
}

HRESULT VarR8FromCy(CY value, double* out) {
  if (!out) return E_INVALIDARG;
  *out = Number::FromCurrency(value).ToReal();
  return S_OK;
}

HRESULT VarDecFromR8(double value, DECIMAL* out) {
  if (!out) return E_INVALIDARG;
  return Number::FromReal(value).ToDecimal(out);
}

HRESULT VarDecFromI4(LONG value, DECIMAL* out) {
  if (!out) return E_INVALIDARG;
  return Number::FromInteger(value).ToDecimal(out);
}

HRESULT VarDecFromI8(LONGLONG value, DECIMAL* out) {
  if (!out) return E_INVALIDARG;
  return Number::FromInteger(value).ToDecimal(out);
}

HRESULT VarDecFromStr(const OLECHAR* text, LCID, ULONG, DECIMAL* out) {
  if (!out) return E_INVALIDARG;
  Number number;
  const HRESULT hr = Number::Parse(text ? QStringView(text) : QStringView(), &number);
  return FAILED(hr) ? hr : number.ToDecimal(out);
}

namespace {
namespace variantimpl {
// A decimal with a scale beyond 28 is not a value.
std::optional<Number> ValidDecimal(const DECIMAL* value) {
  if (!value || value->scale > 28) return std::nullopt;
  return Number::FromDecimal(*value);
}
}  // namespace variantimpl
}  // namespace

HRESULT VarR8FromDec(const DECIMAL* value, double* out) {
  const auto number = ValidDecimal(value);
  if (!number || !out) return E_INVALIDARG;
  *out = number->ToReal();
  return S_OK;
}

HRESULT VarI4FromDec(const DECIMAL* value, LONG* out) {
  const auto number = ValidDecimal(value);
  if (!number || !out) return E_INVALIDARG;
  VARIANT result;
  MakeEmpty(&result);
  const HRESULT hr = number->Store(VT_I4, &result);
  if (SUCCEEDED(hr)) *out = result.lVal;
  return hr;
}

HRESULT VarBstrFromDec(const DECIMAL* value, LCID, ULONG, BSTR* out) {
  const auto number = ValidDecimal(value);
  if (!number || !out) return E_INVALIDARG;
  *out = SysAllocStringFromQString(number->ToText());
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarDecCmp(const DECIMAL* left, const DECIMAL* right) {
  const auto leftNumber = ValidDecimal(left);
  const auto rightNumber = ValidDecimal(right);
  if (!leftNumber || !rightNumber) return E_INVALIDARG;
  return Ordering(leftNumber->Compare(*rightNumber));
}

// ---------------------------------------------------------------- Qt values

QVariant ToQVariant(const VARIANT& value) {
  switch (value.vt) {
    case VT_NULL: return QVariant::fromValue(nullptr);
    case VT_I1: return QVariant(static_cast<int>(static_cast<signed char>(value.cVal)));
    case VT_UI1: return QVariant(static_cast<uint>(value.bVal));
    case VT_I2: return QVariant(static_cast<int>(value.iVal));
    case VT_UI2: return QVariant(static_cast<uint>(value.uiVal));
    case VT_I4: return QVariant(static_cast<int>(value.lVal));
    case VT_INT: return QVariant(value.intVal);
    case VT_UI4: return QVariant(static_cast<uint>(value.ulVal));
    case VT_UINT: return QVariant(value.uintVal);
    case VT_I8: return QVariant(static_cast<qlonglong>(value.llVal));
    case VT_UI8: return QVariant(static_cast<qulonglong>(value.ullVal));
    case VT_R4: return QVariant(value.fltVal);
    case VT_R8: return QVariant(value.dblVal);
    case VT_CY:
    case VT_DECIMAL: return QVariant(NumberOf(value)->ToReal());
    case VT_BOOL: return QVariant(value.boolVal != VARIANT_FALSE);
    case VT_BSTR: return QVariant(QStringFromBSTR(value.bstrVal));
    case VT_DATE: {
      const auto parts = SplitDate(value.date);
      if (!parts) return QVariant();
      return QVariant(QDateTime(parts->day, QTime(0, 0).addSecs(parts->second)));
    }
    default: return QVariant();
  }
}

HRESULT FromQVariant(const QVariant& value, VARIANT* out) {
  if (!out) return E_POINTER;
  CComVariant result;
  switch (value.typeId()) {
    case QMetaType::UnknownType: break;
    case QMetaType::Nullptr: result = CComVariant::Null(); break;
    case QMetaType::Bool: result = CComVariant(value.toBool()); break;
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: result = CComVariant(static_cast<short>(value.toInt())); break;
    case QMetaType::Int: result = CComVariant(value.toInt()); break;
    case QMetaType::UChar: result = CComVariant(static_cast<unsigned char>(value.toUInt())); break;
    case QMetaType::UShort:
    case QMetaType::UInt: result = CComVariant(value.toUInt()); break;
    case QMetaType::Long:
    case QMetaType::LongLong: result = CComVariant::FromI8(value.toLongLong()); break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: result = CComVariant::FromUI8(value.toULongLong()); break;
    case QMetaType::Float: result = CComVariant(value.toFloat()); break;
    case QMetaType::Double: result = CComVariant(value.toDouble()); break;
    case QMetaType::QString: result = CComVariant(value.toString()); break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
      const QDateTime moment = value.typeId() == QMetaType::QTime ? QDateTime(kDayZero, value.toTime()) : value.toDateTime();
      if (!moment.isValid()) return DISP_E_TYPEMISMATCH;
      DATE date = 0;
      const QTime time = moment.time();
      if (!VyDateFromParts(moment.date().year(), moment.date().month(), moment.date().day(), time.hour(), time.minute(),
                           time.second(), &date)) {
        return DISP_E_OVERFLOW;
      }
      result = CComVariant::FromDate(date);
      break;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
  return result.Detach(out);
}

// ---------------------------------------------------------------- CComVariant

namespace {
namespace variantimpl {
void SetText(VARIANT* value, BSTR text, bool wanted) {
  if (wanted && !text) {
    value->vt = VT_ERROR;
    value->scode = E_OUTOFMEMORY;
    return;
  }
  value->vt = VT_BSTR;
  value->bstrVal = text;
}

void SetObject(VARIANT* value, VARTYPE vt, IUnknown* object) {
  value->vt = vt;
  value->punkVal = object;
  if (object) object->AddRef();
}

void CopyOrError(VARIANT* dest, const VARIANT& source) {
  const HRESULT hr = VariantCopy(dest, &source);
  if (FAILED(hr)) {
    VariantClear(dest);
    dest->vt = VT_ERROR;
    dest->scode = hr;
  }
}
}  // namespace variantimpl
}  // namespace

CComVariant::CComVariant(const VARIANT& source) : CComVariant() { CopyOrError(this, source); }

CComVariant::CComVariant(const CComVariant& source) : CComVariant() { CopyOrError(this, source); }

CComVariant::CComVariant(CComVariant&& source) noexcept {
  std::memcpy(static_cast<VARIANT*>(this), static_cast<const VARIANT*>(&source), sizeof(VARIANT));
  MakeEmpty(&source);
}

CComVariant::CComVariant(bool value) : CComVariant() {
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(short value) : CComVariant() {
  vt = VT_I2;
  iVal = value;
}

CComVariant::CComVariant(int value) : CComVariant(value, VT_I4) {}

CComVariant::CComVariant(long value) : CComVariant() {
  if (value < INT32_MIN || value > INT32_MAX) {
    vt = VT_ERROR;
    scode = DISP_E_OVERFLOW;
    return;
  }
  vt = VT_I4;
  lVal = static_cast<LONG>(value);
}

CComVariant::CComVariant(LONG value, VARTYPE type) : CComVariant() {
  vt = (type == VT_INT || type == VT_ERROR) ? type : VARTYPE(VT_I4);
  lVal = value;
}

CComVariant::CComVariant(unsigned char value) : CComVariant() {
  vt = VT_UI1;
  bVal = value;
}

CComVariant::CComVariant(unsigned int value) : CComVariant() {
  vt = VT_UI4;
  ulVal = value;
}

CComVariant::CComVariant(float value) : CComVariant() {
  vt = VT_R4;
  fltVal = value;
}

CComVariant::CComVariant(double value) : CComVariant(value, VT_R8) {}

CComVariant::CComVariant(double value, VARTYPE type) : CComVariant() {
  vt = type == VT_DATE ? type : VARTYPE(VT_R8);
  dblVal = value;
}

CComVariant::CComVariant(CY value) : CComVariant() {
  vt = VT_CY;
  cyVal = value;
}

CComVariant::CComVariant(const OLECHAR* text) : CComVariant() { SetText(this, SysAllocString(text), text != nullptr); }

CComVariant::CComVariant(const char* utf8) : CComVariant(utf8 ? QString::fromUtf8(utf8) : QString()) {}

CComVariant::CComVariant(const QString& text) : CComVariant() {
  SetText(this, SysAllocStringFromQString(text), !text.isNull());
}

CComVariant::CComVariant(const CComBSTR& text) : CComVariant() { SetText(this, text.Copy(), text.m_str != nullptr); }

CComVariant::CComVariant(IUnknown* object) : CComVariant() { SetObject(this, VT_UNKNOWN, object); }

CComVariant::CComVariant(IDispatch* object) : CComVariant() {
  vt = VT_DISPATCH;
  pdispVal = object;
  if (IUnknown* unknown = ObjectOf(*this)) unknown->AddRef();
}

CComVariant CComVariant::FromI8(LONGLONG value) {
  CComVariant result;
  result.vt = VT_I8;
  result.llVal = value;
  return result;
}

CComVariant CComVariant::FromUI8(ULONGLONG value) {
  CComVariant result;
  result.vt = VT_UI8;
  result.ullVal = value;
  return result;
}

CComVariant CComVariant::Null() {
  CComVariant result;
  result.vt = VT_NULL;
  return result;
}

CComVariant& CComVariant::operator=(const CComVariant& source) {
  if (this != &source) CopyOrError(this, source);
  return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& source) noexcept {
  if (this != &source) {
    VariantClear(this);
    std::memcpy(static_cast<VARIANT*>(this), static_cast<const VARIANT*>(&source), sizeof(VARIANT));
    MakeEmpty(&source);
  }
  return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& source) {
  if (static_cast<const VARIANT*>(this) != &source) CopyOrError(this, source);
  return *this;
}

HRESULT CComVariant::Copy(const VARIANT* source) { return VariantCopy(this, source); }

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* source) {
  return VariantChangeType(this, source ? source : this, 0, type);
}

HRESULT CComVariant::Attach(VARIANT* source) {
  if (!source) return E_INVALIDARG;
  if (source == this) return S_OK;
  const HRESULT hr = VariantClear(this);
  if (FAILED(hr)) return hr;
  std::memcpy(static_cast<VARIANT*>(this), source, sizeof(VARIANT));
  MakeEmpty(source);
  return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest) {
  if (!dest) return E_POINTER;
  if (dest == this) return S_OK;
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  std::memcpy(dest, static_cast<const VARIANT*>(this), sizeof(VARIANT));
  MakeEmpty(this);
  return S_OK;
}

bool CComVariant::operator==(const VARIANT& other) const {
  if (vt != other.vt) return false;
  if (vt == VT_EMPTY || vt == VT_NULL) return true;
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return punkVal == other.punkVal;
  return VarCmp(this, &other, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

bool CComVariant::operator<(const VARIANT& other) const {
  return VarCmp(this, &other, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}

bool CComVariant::operator>(const VARIANT& other) const {
  return VarCmp(this, &other, LOCALE_USER_DEFAULT, 0) == VARCMP_GT;
}
