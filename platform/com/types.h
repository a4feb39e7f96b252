// COM basics: HRESULT and its codes, GUIDs.
#pragma once

#include "win/windef.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

using HRESULT = std::int32_t;
using SCODE = HRESULT;
using DISPID = LONG;
using MEMBERID = DISPID;
using VARIANT_BOOL = std::int16_t;
using VARTYPE = std::uint16_t;
using OLECHAR = char16_t;
using DATE = double;

// All 16 bits are set, so a bitwise NOT turns it into VARIANT_FALSE. Plain C++ true converts to 1,
// which does not compare equal to this.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The severity is the top bit, which is the sign of the 32-bit value, so any non-negative code
// counts as success, S_FALSE included.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Layout is severity in bit 31, facility from bit 16 and code in the low 16 bits. Facility and
// code are masked so that an oversized argument cannot spill into its neighbour: (1, 0x44, 5)
// gives 0x80440005.
constexpr HRESULT MAKE_HRESULT(unsigned severity, unsigned facility, unsigned code) {
  return static_cast<HRESULT>((severity << 31) | ((facility & 0x1FFF) << 16) | (code & 0xFFFF));
}
constexpr unsigned HRESULT_FACILITY(HRESULT hr) { return (static_cast<std::uint32_t>(hr) >> 16) & 0x1FFF; }
constexpr unsigned HRESULT_CODE(HRESULT hr) { return static_cast<std::uint32_t>(hr) & 0xFFFF; }
// Zero stays S_OK; any other error keeps its low 16 bits under failure severity and facility 7.
// Error 5 becomes 0x80070005, the same value as E_ACCESSDENIED.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
  return error == 0 ? 0 : static_cast<HRESULT>((error & 0xFFFF) | 0x80070000u);
}

// Codes in this facility take their meaning from the interface that returned them, so equal values
// can stand for different errors.
constexpr unsigned FACILITY_ITF = 4;
constexpr unsigned FACILITY_WIN32 = 7;
// The suite's middle layer and data-file layer report in facility 0x44.
constexpr unsigned FACILITY_VY = 0x44;
// Looks at the facility alone, so a success code carrying 0x44 matches as well; combine it with
// FAILED to pick out errors.
constexpr bool IsVyFacility(HRESULT hr) { return HRESULT_FACILITY(hr) == FACILITY_VY; }
constexpr HRESULT MakeVyError(unsigned code) { return MAKE_HRESULT(1, FACILITY_VY, code); }

// The u suffix is pasted onto the argument, so x has to be a bare literal. The cast then makes
// codes from 0x80000000 up negative, which FAILED relies on. The macro is undefined after the
// table and does not reach including files.
#define VY_HR(x) static_cast<HRESULT>(x##u)
constexpr HRESULT S_OK = 0;
// A success code despite its name: SUCCEEDED accepts it, and only a comparison with S_OK tells the
// two apart.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = VY_HR(0x80004001);
constexpr HRESULT E_NOINTERFACE = VY_HR(0x80004002);
constexpr HRESULT E_POINTER = VY_HR(0x80004003);
constexpr HRESULT E_ABORT = VY_HR(0x80004004);
constexpr HRESULT E_FAIL = VY_HR(0x80004005);
constexpr HRESULT E_UNEXPECTED = VY_HR(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = VY_HR(0x80070005);
constexpr HRESULT E_HANDLE = VY_HR(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = VY_HR(0x8007000E);
// 0x57 is Win32 error 87, so HRESULT_FROM_WIN32(87) yields this same value.
constexpr HRESULT E_INVALIDARG = VY_HR(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = VY_HR(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = VY_HR(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = VY_HR(0x80040154);
constexpr HRESULT REGDB_E_READREGDB = VY_HR(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = VY_HR(0x80040151);
constexpr HRESULT CO_E_CLASSSTRING = VY_HR(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = VY_HR(0x8004015F);
constexpr HRESULT CO_E_ERRORINDLL = VY_HR(0x800401F9);
// Shares 0x80040201 with CONNECT_E_ADVISELIMIT, so the two cannot both be case labels in one
// switch, and the value alone does not say which was meant.
constexpr HRESULT SELFREG_E_CLASS = VY_HR(0x80040201);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = VY_HR(0x8002802B);
constexpr HRESULT CONNECT_E_NOCONNECTION = VY_HR(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = VY_HR(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = VY_HR(0x80040202);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = VY_HR(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = VY_HR(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = VY_HR(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = VY_HR(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = VY_HR(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = VY_HR(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = VY_HR(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = VY_HR(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = VY_HR(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = VY_HR(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = VY_HR(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = VY_HR(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = VY_HR(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = VY_HR(0x8002000F);
constexpr HRESULT DISP_E_DIVBYZERO = VY_HR(0x80020012);
#undef VY_HR

// A GUID (IID, CLSID, LIBID).
struct GUID {
  // The first three fields are numbers, while Data4 is a plain byte sequence in the order in which
  // the text shows it.
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend bool operator==(const GUID&, const GUID&) = default;
  // Compares member by member in declaration order, then Data4 byte by byte. This gives a total
  // order, so GUIDs can be keys in ordered containers; reordering the fields would change the
  // sorting.
  friend std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

// Equal to a default-constructed GUID. CoCreateGuid cannot produce it, because the version bits it
// sets are never zero.
inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex digits
// of either case); nothing for any other text.
std::optional<GUID> ParseGuid(QStringView text);
// Compile-time form for constants; the text must be well formed.
consteval GUID MakeGuid(const char (&text)[37]);
// The registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString GuidToString(const GUID& guid);
// StringFromGUID2: writes the registry form and a terminator; returns the
// units written with the terminator, or 0 when max is too small.
int StringFromGUID2(REFGUID guid, OLECHAR* buffer, int max);
// Returns E_INVALIDARG for a null pointer, otherwise overwrites all of *guid and returns S_OK.
HRESULT CoCreateGuid(GUID* guid);

namespace vycom_detail {
// Being consteval, it turns the throw into a compile error: a constant with a bad digit does not
// build, and nothing is thrown at run time.
consteval std::uint32_t hexDigit(char c) {
  return c >= '0' && c <= '9' ? std::uint32_t(c - '0')
         : c >= 'a' && c <= 'f' ? std::uint32_t(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? std::uint32_t(c - 'A' + 10)
                                : throw "bad hex digit in GUID";
}
consteval std::uint32_t hexValue(const char* text, int digits) {
  std::uint32_t value = 0;
  for (int i = 0; i < digits; ++i) value = value * 16 + hexDigit(text[i]);
  return value;
}
}  // namespace vycom_detail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" without braces.
consteval GUID MakeGuid(const char (&text)[37]) {
  using vycom_detail::hexValue;
  // The array type already fixes the length at 36 characters plus the terminator, so just the
  // dashes need checking here; hexDigit rejects any other stray character.
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "bad GUID";
  GUID g;
  g.Data1 = hexValue(text, 8);
  g.Data2 = static_cast<std::uint16_t>(hexValue(text + 9, 4));
  g.Data3 = static_cast<std::uint16_t>(hexValue(text + 14, 4));
  g.Data4[0] = static_cast<std::uint8_t>(hexValue(text + 19, 2));
  g.Data4[1] = static_cast<std::uint8_t>(hexValue(text + 21, 2));
  // The last six bytes follow the dash at 23, so they start at 24 (i = 0) and end with the pair at
  // 34 (i = 5).
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(hexValue(text + 24 + 2 * i, 2));
  return g;
}

// The IID of an interface type, declared next to the interface:
//   template <> inline constexpr IID IIDOf<IUnknown> = MakeGuid("...");
template <class I>
inline constexpr IID IIDOf = I::Unspecialised;
// Picks the IIDOf specialisation for I, which must be visible at the point of use. Without one,
// the primary template's initialiser looks for I::Unspecialised, and an interface that has no such
// member fails to compile instead of yielding a wrong IID.
#define VY_UUIDOF(I) (::IIDOf<I>)
