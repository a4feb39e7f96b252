// BSTR: a length-prefixed UTF-16 text that crosses COM boundaries.
//
// Memory layout, as the automation library lays it out: a 4-byte byte length,
// then the text, then a terminating NUL unit.  The BSTR points at the text.
// A null BSTR is a valid value: it has length 0 and reads as empty text, but
// it stays distinct from an allocated empty BSTR.  Whoever receives a BSTR
// through an out-parameter frees it with SysFreeString.
#pragma once

#include "com/unknwn.h"

#include <QString>
#include <compare>
#include <cstddef>
#include <memory>

// Allocation.  Every function returns null when memory runs out.
BSTR SysAllocString(const OLECHAR* text);  // null text gives null
// `length` units copied from `text`; a null `text` gives zeroed text of that length.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `byteLength` raw bytes (an odd count is allowed); null `bytes` gives zeroed bytes.
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
// Replace *target with a new copy (the old one is freed); FALSE when memory runs out.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);
BOOL SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);  // null is allowed; the text is zeroed first
UINT SysStringLen(const OLECHAR* text);      // units, without the terminator; 0 for null
UINT SysStringByteLen(const OLECHAR* text);  // bytes, without the terminator; 0 for null

// Qt text at the boundary.  A null QString gives a null BSTR and back; an
// empty one gives an allocated empty BSTR and back.
BSTR SysAllocStringFromQString(const QString& text);
QString QStringFromBSTR(const OLECHAR* text);

// Locales and comparison flags.
constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr ULONG NORM_IGNORECASE = 0x00000001;

// Comparison results of VarBstrCmp and VarCmp.
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;

// Compares two texts.  A null BSTR equals an empty one.  The collation is the
// same for every locale: texts are first compared ignoring case (after case
// folding, by UTF-16 code unit); texts equal but for case are then ordered at
// their first difference, a lower-case letter before an upper-case one.  With
// flags 0 only identical texts compare equal (a strict total order); with
// NORM_IGNORECASE, texts differing only in case are equal.  Other flags are
// ignored.
HRESULT VarBstrCmp(const OLECHAR* left, const OLECHAR* right, LCID lcid, ULONG flags);

// Owns one BSTR (may be null).
class CComBSTR {
 public:
  BSTR m_str = nullptr;

  CComBSTR() noexcept = default;
  CComBSTR(std::nullptr_t) noexcept {}
  CComBSTR(const OLECHAR* text);
  CComBSTR(UINT length, const OLECHAR* text);  // `length` units (null text: zeroed)
  CComBSTR(const QString& text);
  CComBSTR(const CComBSTR& other);
  CComBSTR(CComBSTR&& other) noexcept;
  ~CComBSTR();

  CComBSTR& operator=(const CComBSTR& other);
  CComBSTR& operator=(CComBSTR&& other) noexcept;
  CComBSTR& operator=(const OLECHAR* text);
  CComBSTR& operator=(const QString& text);

  operator BSTR() const noexcept { return m_str; }
  // For out-parameters: frees the current text first, then hands out the slot.
  BSTR* operator&() noexcept;
  bool operator!() const noexcept { return m_str == nullptr; }

  UINT Length() const noexcept { return SysStringLen(m_str); }
  UINT ByteLength() const noexcept { return SysStringByteLen(m_str); }
  QString ToQString() const { return QStringFromBSTR(m_str); }

  BSTR Copy() const;                  // a new BSTR the caller frees; null for null
  HRESULT CopyTo(BSTR* target) const; // E_POINTER for null target, E_OUTOFMEMORY
  void Attach(BSTR text) noexcept;    // frees the current text, takes ownership of `text`
  BSTR Detach() noexcept;             // gives up ownership
  void Empty() noexcept;              // frees; the holder becomes null

  HRESULT Append(const OLECHAR* text);  // up to the first NUL
  HRESULT Append(const OLECHAR* text, int length);
  HRESULT Append(const CComBSTR& text);  // the whole text, embedded NULs included
  HRESULT Append(const QString& text);
  HRESULT AppendBSTR(BSTR text);

  // Comparison through VarBstrCmp (user default locale, flags 0): exact and
  // case-sensitive, null equal to empty; fit for ordered map keys.
  friend bool operator==(const CComBSTR& left, const CComBSTR& right);
  friend bool operator==(const CComBSTR& left, const OLECHAR* right);
  friend bool operator==(const CComBSTR& left, std::nullptr_t) noexcept { return left.m_str == nullptr; }
  friend bool operator<(const CComBSTR& left, const CComBSTR& right);
  friend bool operator>(const CComBSTR& left, const CComBSTR& right) { return right < left; }
  friend bool operator<=(const CComBSTR& left, const CComBSTR& right) { return !(right < left); }
  friend bool operator>=(const CComBSTR& left, const CComBSTR& right) { return !(left < right); }
};
