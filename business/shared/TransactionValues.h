// How the transaction handlers read the values of a transaction map's rows
// and compare what they put on the transaction objects.
#pragma once

#include "com/bstr.h"
#include "com/variant.h"

namespace transactionvalues {

// Put before the description of a transaction that reverses an earlier one.
inline constexpr char16_t kReversalMark[] = u"(Rev)";

// A number strictly inside this distance of zero counts as zero.
inline constexpr double kZeroWithin = 0.00001;
inline bool IsZero(double value) { return value > -kZeroWithin && value < kZeroWithin; }

// A row's value counts as reported unless it is VT_EMPTY.
inline bool Present(const VARIANT& value) { return value.vt != VT_EMPTY; }

inline CComBSTR AsText(const VARIANT& value) {
  if (value.vt == VT_BSTR) return CComBSTR(value.bstrVal ? value.bstrVal : u"");
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return CComBSTR(u"");
  return CComBSTR(text.bstrVal ? text.bstrVal : u"");
}

inline double AsDouble(const VARIANT& value) {
  if (value.vt == VT_R8) return value.dblVal;
  CComVariant number;
  return SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8)) ? number.dblVal : 0.0;
}

inline long AsLong(const VARIANT& value) {
  if (value.vt == VT_I4) return value.lVal;
  CComVariant number;
  return SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)) ? number.lVal : 0;
}

inline VARIANT_BOOL AsFlag(const VARIANT& value) {
  if (value.vt == VT_BOOL) return value.boolVal;
  CComVariant flag;
  return SUCCEEDED(VariantChangeType(&flag, &value, 0, VT_BOOL)) ? flag.boolVal : VARIANT_FALSE;
}

// The system's text comparison in the user's locale, case-sensitive; a null
// text counts as the empty text.
inline bool SameText(BSTR left, BSTR right) {
  const CComBSTR empty(u"");
  return VarBstrCmp(left ? left : empty.m_str, right ? right : empty.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

}  // namespace transactionvalues
