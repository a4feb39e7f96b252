// VarBstrCmp's order on texts held anywhere, so that ordered containers
// keyed by CComBSTR can be searched by a text view without making a BSTR.
#pragma once

#include "com/bstr.h"

#include <QStringView>

// Negative, 0 or positive as `left` comes before, equals or follows
// `right` in VarBstrCmp's order (flags 0, or NORM_IGNORECASE when
// `ignoreCase`).
int CompareBstrText(QStringView left, QStringView right, bool ignoreCase = false);

// A BSTR's whole text (embedded NULs included); a null BSTR gives empty text.
QStringView BstrView(const OLECHAR* text);

// The order of CComBSTR's operator<, also between a CComBSTR and a view.
struct CComBSTRLess {
  using is_transparent = void;
  bool operator()(const CComBSTR& left, const CComBSTR& right) const { return left < right; }
  bool operator()(const CComBSTR& left, QStringView right) const {
    return CompareBstrText(BstrView(left.m_str), right) < 0;
  }
  bool operator()(QStringView left, const CComBSTR& right) const {
    return CompareBstrText(left, BstrView(right.m_str)) < 0;
  }
};
