// VARIANT: the tagged value of automation, with its exact type code, and the
// conversion and comparison rules of the automation library (en-US forms).
#pragma once

#include "com/bstr.h"

class QVariant;
struct IDispatch;  // defined with the dispatch support
struct SAFEARRAY;  // see safearray.h
struct VARIANT;

using INT = int;
using CHAR = char;

// Type codes, with their numeric values.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// VariantChangeType flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;  // booleans to text as "True"/"False" (else "-1"/"0")
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// VarBstrFromDate flags.
constexpr ULONG VAR_TIMEVALUEONLY = 0x01;
constexpr ULONG VAR_DATEVALUEONLY = 0x02;

// Currency: a 64-bit integer scaled by 10 000.  (Plain data: brace-initialise.)
struct CY {
  LONGLONG int64;
  friend bool operator==(const CY&, const CY&) = default;
};
using CURRENCY = CY;

// A 96-bit unsigned integer with a power-of-ten scale (0..28) and a sign.
struct DECIMAL {
  USHORT wReserved;
  BYTE scale;
  BYTE sign;  // DECIMAL_NEG or 0
  ULONG Hi32;
  ULONGLONG Lo64;
};
constexpr BYTE DECIMAL_NEG = 0x80;

// The value.  Initialise with VariantInit (or use CComVariant) and release with
// VariantClear.  A VT_DECIMAL value fills all 16 bytes: its wReserved field
// overlays `vt`.
struct VARIANT {
  union {
    struct {
      VARTYPE vt;
      WORD wReserved1;
      WORD wReserved2;
      WORD wReserved3;
      union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        DECIMAL* pdecVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        void* byref;
      };
    };
    DECIMAL decVal;
  };
};
using VARIANTARG = VARIANT;
static_assert(sizeof(DECIMAL) == 16 && sizeof(VARIANT) == 16);

void VariantInit(VARIANT* value);
// Frees what the value owns (text, interface references, arrays) and makes it
// VT_EMPTY.  DISP_E_BADVARTYPE for an unknown type (the value is left alone).
HRESULT VariantClear(VARIANT* value);
// Deep copy into `dest`, which is cleared first.  By-reference values are
// copied as references.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// As VariantCopy, but a by-reference value is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);

// Converts `source` to type `vt` into `dest` (which may be `source` itself).
// Failures leave `dest` untouched: DISP_E_TYPEMISMATCH (no such conversion,
// text that does not read as the type, VT_NULL to anything but VT_NULL),
// DISP_E_OVERFLOW (value out of the target's range, dates out of
// 1/1/100..12/31/9999), DISP_E_BADVARTYPE.  Text is read and written in the
// en-US forms whatever the locale.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid, USHORT flags, VARTYPE vt);

// Compares two values: VARCMP_NULL when either is VT_NULL; numbers (of any
// numeric type, booleans, currency, dates, decimals) by value, exactly where
// both are integers, currency or decimals; text with VarBstrCmp; text is
// greater than any number; an empty value reads as 0 against a number and as
// empty text against text; error codes by code.  DISP_E_TYPEMISMATCH for
// objects, arrays and other mixes.
HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID lcid, ULONG flags);

// Dates: days since 12/30/1899, the fraction being the time of day.
// Formats "M/D/YYYY h:mm:ss AM" (date part left out at day 0 and time part at
// midnight, as the automation library does); VAR_DATEVALUEONLY gives only the
// date, VAR_TIMEVALUEONLY only the time.  DISP_E_OVERFLOW out of range.
HRESULT VarBstrFromDate(DATE date, LCID lcid, ULONG flags, BSTR* out);
// Reads a date, a time or both ("M/D/YYYY", "YYYY-MM-DD", "h:mm[:ss] [AM|PM]")
// from NUL-terminated text (which need not be a BSTR).
HRESULT VarDateFromStr(const OLECHAR* text, LCID lcid, ULONG flags, DATE* out);
// Calendar parts to a DATE and back; false when out of range or invalid.
bool VyDateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out);
bool VyPartsFromDate(DATE date, int* year, int* month, int* day, int* hour, int* minute, int* second);

// Currency.
HRESULT VarCyFromR8(double value, CY* out);  // rounds half to even; DISP_E_OVERFLOW
HRESULT VarR8FromCy(CY value, double* out);

// Decimal.
HRESULT VarDecFromR8(double value, DECIMAL* out);
HRESULT VarDecFromI4(LONG value, DECIMAL* out);
HRESULT VarDecFromI8(LONGLONG value, DECIMAL* out);
HRESULT VarDecFromStr(const OLECHAR* text, LCID lcid, ULONG flags, DECIMAL* out);  // NUL-terminated text
HRESULT VarR8FromDec(const DECIMAL* value, double* out);
HRESULT VarI4FromDec(const DECIMAL* value, LONG* out);  // rounds half to even
HRESULT VarBstrFromDec(const DECIMAL* value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarDecCmp(const DECIMAL* left, const DECIMAL* right);  // VARCMP_LT/EQ/GT

// The window boundary: Qt values to and from VARIANT.  Text becomes QString,
// numbers the matching Qt number type, VT_BOOL bool, VT_DATE QDateTime,
// VT_CY and VT_DECIMAL double, VT_EMPTY an invalid QVariant, VT_NULL a null
// std::nullptr_t QVariant.  Other types give an invalid QVariant.
QVariant ToQVariant(const VARIANT& value);
// `out` is cleared first.  DISP_E_TYPEMISMATCH for a Qt type without a VARIANT form.
HRESULT FromQVariant(const QVariant& value, VARIANT* out);

// Owns one VARIANT.
class CComVariant : public VARIANT {
 public:
  CComVariant() noexcept { VariantInit(this); }
  CComVariant(const VARIANT& source);  // deep copy (VT_ERROR with the code on failure)
  CComVariant(const CComVariant& source);
  CComVariant(CComVariant&& source) noexcept;
  CComVariant(bool value);
  CComVariant(short value);
  CComVariant(int value);   // VT_I4
  // VT_I4, as the 32-bit long of the automation types; a value beyond 32 bits
  // gives VT_ERROR holding DISP_E_OVERFLOW.
  CComVariant(long value);
  CComVariant(LONG value, VARTYPE type);  // VT_I4, VT_INT or VT_ERROR
  CComVariant(long long value) = delete;  // 64 bits: say CComVariant::FromI8
  CComVariant(unsigned char value);  // VT_UI1
  CComVariant(unsigned int value);   // VT_UI4
  CComVariant(float value);
  CComVariant(double value);
  CComVariant(double value, VARTYPE type);  // VT_R8 or VT_DATE
  CComVariant(CY value);
  CComVariant(const OLECHAR* text);  // VT_BSTR (null text gives a null BSTR)
  CComVariant(const char* utf8);     // VT_BSTR
  CComVariant(const QString& text);  // VT_BSTR
  CComVariant(const CComBSTR& text); // VT_BSTR
  CComVariant(IUnknown* object);     // VT_UNKNOWN, AddRef'd
  CComVariant(IDispatch* object);    // VT_DISPATCH, AddRef'd
  ~CComVariant() { VariantClear(this); }

  static CComVariant FromI8(LONGLONG value);
  static CComVariant FromUI8(ULONGLONG value);
  static CComVariant FromDate(DATE value) { return CComVariant(value, VT_DATE); }
  static CComVariant Null();

  CComVariant& operator=(const CComVariant& source);
  CComVariant& operator=(CComVariant&& source) noexcept;
  CComVariant& operator=(const VARIANT& source);

  HRESULT Clear() { return VariantClear(this); }
  HRESULT Copy(const VARIANT* source);
  // Converts in place, or from `source` into this one.
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr);
  // Clears this one and takes over `source` (which becomes VT_EMPTY).
  HRESULT Attach(VARIANT* source);
  // Hands this value over to `dest` (cleared first); this one becomes VT_EMPTY.
  HRESULT Detach(VARIANT* dest);

  // Equal: the same type and VarCmp equal (two VT_NULL values are equal);
  // values of different types are never equal.
  bool operator==(const VARIANT& other) const;
  bool operator!=(const VARIANT& other) const { return !(*this == other); }
  // The same between two CComVariants, so that either side may be taken
  // as the VARIANT without an ambiguity.
  bool operator==(const CComVariant& other) const { return *this == static_cast<const VARIANT&>(other); }
  bool operator!=(const CComVariant& other) const { return !(*this == other); }
  // VarCmp (user default locale, flags 0) answers VARCMP_LT.
  bool operator<(const VARIANT& other) const;
  bool operator>(const VARIANT& other) const;
};
