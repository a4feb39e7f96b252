// The one order of single VARIANT values that the memory sets key their
// members by and the ordered object collection sorts by; both must agree,
// or a set would find a member the collection placed elsewhere.
#pragma once

#include "com/variant.h"

// Negative, 0 or positive.  VT_NULL comes before any other value (two are
// equal); then VarCmp (user default locale, no flags); values that VarCmp
// cannot order go by their VARIANT type, so the order is total.
inline int CompareVariantOrder(const VARIANT& left, const VARIANT& right) {
  const bool leftNull = left.vt == VT_NULL;
  const bool rightNull = right.vt == VT_NULL;
  if (leftNull || rightNull) return int(rightNull) - int(leftNull);
  switch (VarCmp(&left, &right, LOCALE_USER_DEFAULT, 0)) {
    case VARCMP_LT: return -1;
    case VARCMP_EQ: return 0;
    case VARCMP_GT: return 1;
    default: return left.vt == right.vt ? 0 : (left.vt < right.vt ? -1 : 1);
  }
}
