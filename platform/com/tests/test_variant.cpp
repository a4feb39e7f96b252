/*
 * Checks how VARIANT values are converted, copied, compared and turned into text, Qt values and
 * back. Short helpers build one value of each type, and tables of cases run them through
 * VariantChangeType, VarCmp and the date, currency and decimal functions. Show turns a result into
 * text for comparison, so the conversion tables also depend on the conversion to VT_BSTR. The
 * other tests deal with ownership: reference counts, separate copies of texts, and targets that
 * keep their value when a conversion fails.
 */
#include "com/variant.h"

#include "counted_object.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>

#include <functional>
#include <map>

namespace {

using vycomtest::CountedObject;

// For types given by their tag and union member. The tag is set first, then fill writes the
// matching member; the two have to agree, because the tag decides how the value is read and freed.
CComVariant Typed(VARTYPE vt, std::function<void(VARIANT&)> fill) {
  CComVariant value;
  value.vt = vt;
  fill(value);
  return value;
}
CComVariant I1(signed char v) { return Typed(VT_I1, [=](VARIANT& x) { x.cVal = static_cast<CHAR>(v); }); }
CComVariant UI1(BYTE v) { return Typed(VT_UI1, [=](VARIANT& x) { x.bVal = v; }); }
CComVariant I2(SHORT v) { return CComVariant(v); }
CComVariant UI2(USHORT v) { return Typed(VT_UI2, [=](VARIANT& x) { x.uiVal = v; }); }
CComVariant I4(LONG v) { return CComVariant(v); }
// The cast selects the constructor for unsigned int, which gives VT_UI4.
CComVariant UI4(ULONG v) { return CComVariant(static_cast<unsigned int>(v)); }
// The second argument sets the tag. Without it the value would be VT_I4.
CComVariant Int(INT v) { return CComVariant(v, VT_INT); }
CComVariant UInt(UINT v) { return Typed(VT_UINT, [=](VARIANT& x) { x.uintVal = v; }); }
CComVariant I8(LONGLONG v) { return CComVariant::FromI8(v); }
CComVariant UI8(ULONGLONG v) { return CComVariant::FromUI8(v); }
CComVariant R4(float v) { return CComVariant(v); }
CComVariant R8(double v) { return CComVariant(v); }
// Takes the stored integer, which is the amount times 10,000: Cy(15000) is 1.5.
CComVariant Cy(LONGLONG scaled) { return CComVariant(CY{scaled}); }
CComVariant Date(double v) { return CComVariant::FromDate(v); }
CComVariant Bool(bool v) { return CComVariant(v); }
CComVariant Text(const char16_t* v) { return CComVariant(v); }
CComVariant Error(SCODE v) { return CComVariant(v, VT_ERROR); }
CComVariant Empty() { return CComVariant(); }
CComVariant Null() { return CComVariant::Null(); }
// The tag is set after the number because a DECIMAL covers the whole VARIANT, tag included.
// Written the other way round, the conversion could overwrite the tag.
CComVariant Dec(const char16_t* text) {
  CComVariant value;
  EXPECT_EQ(VarDecFromStr(text, LOCALE_USER_DEFAULT, 0, &value.decVal), S_OK);
  value.vt = VT_DECIMAL;
  return value;
}

// The value of a VARIANT as text, for comparing expectations.
QString Show(const VARIANT& value) {
  CComVariant text;
  // Empty and null get names of their own. Converted, an empty value would look like an empty
  // text, and null cannot be converted at all.
  if (value.vt == VT_EMPTY) return QStringLiteral("<empty>");
  if (value.vt == VT_NULL) return QStringLiteral("<null>");
  // Booleans are shown as words here, so the tables expect True where a plain conversion would
  // give -1. A value without a text form shows as <?>.
  if (FAILED(VariantChangeType(&text, &value, VARIANT_ALPHABOOL, VT_BSTR))) return QStringLiteral("<?>");
  return QStringFromBSTR(text.bstrVal);
}

// One conversion: the source, the wanted type and the expected result code. The text is left empty
// where the conversion fails.
struct ChangeCase {
  const char* name;
  CComVariant source;
  VARTYPE target;
  HRESULT expected;
  QString value;  // Show() of the result when the change succeeds
};

TEST(VariantChangeType, FollowsTheAutomationRules) {
  // Some rows worked out: 2.5 and 3.5 become 2 and 4, since a half goes to the even neighbour. The
  // text 1.00005 is 10000.5 in units of a ten-thousandth and becomes 10000, shown as 1, while
  // 1.00015 is 10001.5 and becomes 10002, shown as 1.0002. The date 36526.5 is noon on day 36526
  // after 12/30/1899. True is stored as -1 and keeps that value in signed numbers.
  const ChangeCase cases[] = {
      {"i4 to i2 keeps i2", I4(3), VT_I2, S_OK, "3"},
      {"i4 too big for i2", I4(40000), VT_I2, DISP_E_OVERFLOW, ""},
      {"negative to ui1", I4(-1), VT_UI1, DISP_E_OVERFLOW, ""},
      {"ui4 max to i4", UI4(0xFFFFFFFFu), VT_I4, DISP_E_OVERFLOW, ""},
      {"i8 to ui8", I8(-1), VT_UI8, DISP_E_OVERFLOW, ""},
      {"true to i4", Bool(true), VT_I4, S_OK, "-1"},
      {"true to i2", Bool(true), VT_I2, S_OK, "-1"},
      {"true to r8", Bool(true), VT_R8, S_OK, "-1"},
      {"true to text", Bool(true), VT_BSTR, S_OK, "-1"},
      {"r8 beyond decimal", R8(1e29), VT_DECIMAL, DISP_E_OVERFLOW, ""},
      {"non-zero to bool", I4(5), VT_BOOL, S_OK, "True"},
      {"zero to bool", R8(0.0), VT_BOOL, S_OK, "False"},
      {"r8 2.5 to i4 rounds to even", R8(2.5), VT_I4, S_OK, "2"},
      {"r8 3.5 to i4 rounds to even", R8(3.5), VT_I4, S_OK, "4"},
      {"r8 -2.5 to i2 rounds to even", R8(-2.5), VT_I2, S_OK, "-2"},
      {"r8 2.6 to ui1", R8(2.6), VT_UI1, S_OK, "3"},
      {"r8 huge to r4", R8(1e39), VT_R4, DISP_E_OVERFLOW, ""},
      {"r8 to i8 overflow", R8(1e19), VT_I8, DISP_E_OVERFLOW, ""},
      {"text to r8", Text(u"1.5"), VT_R8, S_OK, "1.5"},
      {"text to i4", Text(u"-3"), VT_I4, S_OK, "-3"},
      {"text with blanks to i2", Text(u"  42 "), VT_I2, S_OK, "42"},
      {"text with grouping", Text(u"1,234,567"), VT_I4, S_OK, "1234567"},
      {"text with exponent", Text(u"1e3"), VT_I4, S_OK, "1000"},
      {"text half to i4 rounds to even", Text(u"0.5"), VT_I4, S_OK, "0"},
      {"text max i8", Text(u"9223372036854775807"), VT_I8, S_OK, "9223372036854775807"},
      {"text beyond i8", Text(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, ""},
      {"text max ui8", Text(u"18446744073709551615"), VT_UI8, S_OK, "18446744073709551615"},
      {"text too big for i2", Text(u"32768"), VT_I2, DISP_E_OVERFLOW, ""},
      {"bad text", Text(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"half a number", Text(u"12abc"), VT_R8, DISP_E_TYPEMISMATCH, ""},
      {"empty text to number", Text(u""), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"text True to bool", Text(u"True"), VT_BOOL, S_OK, "True"},
      {"text false to bool", Text(u"false"), VT_BOOL, S_OK, "False"},
      {"numeric text to bool", Text(u"0"), VT_BOOL, S_OK, "False"},
      {"text True to i4", Text(u"True"), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"text beyond r8", Text(u"1e400"), VT_R8, DISP_E_OVERFLOW, ""},
      {"i4 to text", I4(-17), VT_BSTR, S_OK, "-17"},
      {"r8 to text", R8(0.1), VT_BSTR, S_OK, "0.1"},
      {"large r8 to text", R8(1e20), VT_BSTR, S_OK, "1E+20"},
      {"small r8 to text", R8(1e-5), VT_BSTR, S_OK, "1E-05"},
      {"r8 keeps 15 digits", R8(1.0 / 3.0), VT_BSTR, S_OK, "0.333333333333333"},
      {"r4 to text", R4(0.1f), VT_BSTR, S_OK, "0.1"},
      {"cy to text", Cy(15000), VT_BSTR, S_OK, "1.5"},
      {"ui8 to text", UI8(18446744073709551615ull), VT_BSTR, S_OK, "18446744073709551615"},
      {"i1 to int", I1(-5), VT_INT, S_OK, "-5"},
      {"uint to ui2", UInt(65535), VT_UI2, S_OK, "65535"},
      {"ui2 to i1", UI2(200), VT_I1, DISP_E_OVERFLOW, ""},
      {"int to r4", Int(7), VT_R4, S_OK, "7"},
      {"empty to i4", Empty(), VT_I4, S_OK, "0"},
      {"empty to text", Empty(), VT_BSTR, S_OK, ""},
      {"empty to bool", Empty(), VT_BOOL, S_OK, "False"},
      {"empty to null", Empty(), VT_NULL, S_OK, "<null>"},
      {"null to i4", Null(), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"null to text", Null(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {"null to empty", Null(), VT_EMPTY, DISP_E_TYPEMISMATCH, ""},
      {"null to null", Null(), VT_NULL, S_OK, "<null>"},
      {"r8 to date", R8(36526.5), VT_DATE, S_OK, "1/1/2000 12:00:00 PM"},
      {"r8 beyond the last date", R8(3e6), VT_DATE, DISP_E_OVERFLOW, ""},
      {"r8 before the first date", R8(-700000), VT_DATE, DISP_E_OVERFLOW, ""},
      {"text to date", Text(u"12/31/9999"), VT_DATE, S_OK, "12/31/9999"},
      {"text with time to date", Text(u"3/4/2021 5:06:07 PM"), VT_DATE, S_OK, "3/4/2021 5:06:07 PM"},
      {"iso text to date", Text(u"2021-03-04"), VT_DATE, S_OK, "3/4/2021"},
      {"bad date text", Text(u"13/45/2021"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
      {"date to r8", Date(1.25), VT_R8, S_OK, "1.25"},
      {"date to i4 rounds", Date(2.5), VT_I4, S_OK, "2"},
      {"r8 to cy", R8(1.23456), VT_CY, S_OK, "1.2346"},
      {"cy to i4 rounds to even", Cy(25000), VT_I4, S_OK, "2"},
      {"cy to r8", Cy(-12345), VT_R8, S_OK, "-1.2345"},
      {"text to cy half to even", Text(u"1.00005"), VT_CY, S_OK, "1"},
      {"text to cy half to even up", Text(u"1.00015"), VT_CY, S_OK, "1.0002"},
      {"r8 beyond cy", R8(1e16), VT_CY, DISP_E_OVERFLOW, ""},
      {"r8 to decimal", R8(0.1), VT_DECIMAL, S_OK, "0.1"},
      {"decimal to i4", Dec(u"-7.5"), VT_I4, S_OK, "-8"},
      {"decimal to r8", Dec(u"123.25"), VT_R8, S_OK, "123.25"},
      {"largest decimal", Text(u"79228162514264337593543950335"), VT_DECIMAL, S_OK, "79228162514264337593543950335"},
      {"beyond decimal", Text(u"79228162514264337593543950336"), VT_DECIMAL, DISP_E_OVERFLOW, ""},
      {"finest decimal", Text(u"0.0000000000000000000000000001"), VT_DECIMAL, S_OK, "0.0000000000000000000000000001"},
      {"i4 to error", I4(5), VT_ERROR, S_OK, ""},
      {"error to i4", Error(DISP_E_OVERFLOW), VT_I4, S_OK, QString::number(DISP_E_OVERFLOW)},
      {"error to text", Error(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {"text to error", Text(u"1"), VT_ERROR, DISP_E_TYPEMISMATCH, ""},
      {"bad target type", I4(1), VARTYPE(99), DISP_E_BADVARTYPE, ""},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so that an empty result after a failure means the target was not written.
    CComVariant result;
    const HRESULT hr = VariantChangeType(&result, &c.source, 0, c.target);
    EXPECT_EQ(hr, c.expected);
    if (FAILED(hr)) {
      EXPECT_EQ(result.vt, VT_EMPTY);
      continue;
    }
    EXPECT_EQ(result.vt, c.target);
    // An error code has no text form, so Show could not tell one from another; for these the type
    // alone is checked.
    if (c.target != VT_ERROR) {
      EXPECT_EQ(Show(result), c.value);
    }
  }
}

TEST(VariantChangeType, BooleansAreTextAsNumbersUnlessAskedForWords) {
  // The same value is converted twice, with the flag as the one difference. The second conversion
  // replaces the text that the first one left in the target.
  const CComVariant yes = Bool(true);
  CComVariant text;
  ASSERT_EQ(VariantChangeType(&text, &yes, 0, VT_BSTR), S_OK);
  EXPECT_EQ(QStringFromBSTR(text.bstrVal), QStringLiteral("-1"));
  ASSERT_EQ(VariantChangeType(&text, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  EXPECT_EQ(QStringFromBSTR(text.bstrVal), QStringLiteral("True"));
  // Any non-zero number has to become exactly VARIANT_TRUE, which is -1. The 2 would otherwise be
  // kept as a boolean that equals neither constant.
  for (SHORT number : {-1, 2}) {
    const CComVariant source = I2(number);
    CComVariant boolean;
    ASSERT_EQ(VariantChangeType(&boolean, &source, 0, VT_BOOL), S_OK);
    EXPECT_EQ(boolean.boolVal, VARIANT_TRUE);
  }
}

TEST(VariantChangeType, WorksInPlaceAndLeavesTheValueOnFailure) {
  CComVariant value(u"42");
  // Source and target are one VARIANT, so the number has to be read from the text before the text
  // is freed.
  ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);  // frees the text
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 42);
  ASSERT_EQ(value.ChangeType(VT_BSTR), S_OK);
  EXPECT_EQ(QStringFromBSTR(value.bstrVal), QStringLiteral("42"));

  // Ten million days is far beyond the last date, 2958465, so the change fails and the value stays
  // a double.
  CComVariant date(1e7);
  EXPECT_EQ(date.ChangeType(VT_DATE), DISP_E_OVERFLOW);
  EXPECT_EQ(date.vt, VT_R8);
  EXPECT_EQ(date.dblVal, 1e7);

  // The target owns a text. A failing conversion must neither free nor replace it.
  CComVariant target(u"keep");
  const CComVariant bad(u"x");
  EXPECT_EQ(VariantChangeType(&target, &bad, 0, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(target.vt, VT_BSTR);
  EXPECT_EQ(QStringFromBSTR(target.bstrVal), QStringLiteral("keep"));
}

TEST(VariantChangeType, GivesTheTypedEmptyValueOfEveryType) {
  for (VARTYPE vt : {VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_DECIMAL, VT_DISPATCH, VT_UNKNOWN,
                     VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT}) {
    CComVariant value;
    // Starts from an empty value and converts it in place, so nothing but the conversion sets the
    // result.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, vt), S_OK) << vt;
    EXPECT_EQ(value.vt, vt);
    if (vt == VT_BSTR) {
      // An empty value becomes an allocated text of length 0 and not a null BSTR.
      ASSERT_NE(value.bstrVal, nullptr);
      EXPECT_EQ(SysStringLen(value.bstrVal), 0u);
    } else if (vt != VT_DECIMAL) {
      // Reads the full eight bytes, so a narrower type such as VT_I2 must also have left the bytes
      // it does not use at zero.
      EXPECT_EQ(value.llVal, 0);
    }
  }
}

TEST(VariantChangeType, QueriesObjectsAndRefusesToReadThem) {
  // The argument decides whether the object answers a query for IDispatch. Both objects are
  // declared outside the block, so their counts can be checked after the VARIANTs are gone.
  CountedObject dispatchable(true);
  CountedObject plain(false);
  {
    CComVariant unknown(static_cast<IUnknown*>(&dispatchable));
    EXPECT_EQ(dispatchable.references(), 2u);
    CComVariant asDispatch;
    ASSERT_EQ(VariantChangeType(&asDispatch, &unknown, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(asDispatch.vt, VT_DISPATCH);
    // One reference is the object's own, one is held by unknown and one by the result of the
    // query.
    EXPECT_EQ(dispatchable.references(), 3u);
    CComVariant number;
    // An object is not asked for a default value, so it has neither a number nor a text.
    EXPECT_EQ(VariantChangeType(&number, &unknown, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&number, &unknown, 0, VT_BSTR), DISP_E_TYPEMISMATCH);

    CComVariant other(static_cast<IUnknown*>(&plain));
    // The refused query is reported as a type mismatch, and the reference already held by the
    // target is kept.
    EXPECT_EQ(VariantChangeType(&asDispatch, &other, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(asDispatch.vt, VT_DISPATCH);  // untouched
  }
  EXPECT_EQ(dispatchable.references(), 1u);
  EXPECT_EQ(plain.references(), 1u);
}

TEST(VariantClearAndCopy, OwnTheirValues) {
  CountedObject object;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = &object;
  // The VARIANT was filled by hand, so the reference it will release when cleared has to be added
  // by hand too.
  object.AddRef();
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &value), S_OK);
  // The object's own reference, the one in value and the one in copy. Clearing both brings the
  // count back to 1.
  EXPECT_EQ(object.references(), 3u);
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(object.references(), 1u);
  EXPECT_EQ(copy.vt, VT_EMPTY);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // The zero in the middle shows that the copy goes by length: 3 characters, not 1.
  text.bstrVal = SysAllocStringLen(u"a\0b", 3);
  VARIANT textCopy;
  VariantInit(&textCopy);
  ASSERT_EQ(VariantCopy(&textCopy, &text), S_OK);
  EXPECT_NE(textCopy.bstrVal, text.bstrVal);
  EXPECT_EQ(SysStringLen(textCopy.bstrVal), 3u);
  ASSERT_EQ(VariantCopy(&textCopy, &textCopy), S_OK);  // self copy keeps the value
  EXPECT_EQ(SysStringLen(textCopy.bstrVal), 3u);
  VariantClear(&text);
  VariantClear(&textCopy);

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x0FFF;
  // A tag that is not known cannot be cleared, as there is no telling what it owns; copying from
  // it is refused with the same code.
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  VARIANT target;
  VariantInit(&target);
  EXPECT_EQ(VariantCopy(&target, &bad), DISP_E_BADVARTYPE);
}

TEST(VariantCopyInd, CopiesWhatAReferencePointsAt) {
  LONG number = 17;
  VARIANT reference;
  VariantInit(&reference);
  // The VARIANT holds the address of number and not its value. The copy follows the address and
  // drops the reference flag.
  reference.vt = VT_I4 | VT_BYREF;
  reference.plVal = &number;
  CComVariant copy;
  ASSERT_EQ(VariantCopyInd(&copy, &reference), S_OK);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, 17);

  BSTR text = SysAllocString(u"shared");
  reference.vt = VT_BSTR | VT_BYREF;
  reference.pbstrVal = &text;
  // The text behind the reference is duplicated, so copy and text are freed separately.
  ASSERT_EQ(VariantCopyInd(&copy, &reference), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text);
  EXPECT_EQ(VariantClear(&reference), S_OK);  // a reference owns nothing
  SysFreeString(text);

  CComVariant inner(u"inner");
  VARIANT toVariant;
  VariantInit(&toVariant);
  // A reference to another VARIANT. The conversion follows it and works on the value inside,
  // leaving inner unchanged.
  toVariant.vt = VT_VARIANT | VT_BYREF;
  toVariant.pvarVal = &inner;
  CComVariant number2;
  ASSERT_EQ(VariantChangeType(&number2, &toVariant, 0, VT_BSTR), S_OK);
  EXPECT_EQ(QStringFromBSTR(number2.bstrVal), QStringLiteral("inner"));
}

// One comparison. The result is an HRESULT because VarCmp returns its order and its failures the
// same way.
struct ValueCompareCase {
  const char* name;
  CComVariant left;
  CComVariant right;
  ULONG flags;
  HRESULT expected;
};

TEST(VarCmp, ComparesNumbersByValueAndTextByCollation) {
  // Some rows worked out: 9007199254740993 is 2 to the 53rd plus 1, which a double cannot hold, so
  // the two integers must be compared as integers. Cy(15001) is 1.5001 and so above 1.5. Null on
  // either side gives VARCMP_NULL, even against null. Between a text and a number the kind decides
  // and not the digits: 500 is below the text 1. Of two texts that differ in case alone, lower
  // case comes first unless case is ignored.
  const ValueCompareCase cases[] = {
      {"i2 and r8 equal", I2(1), R8(1.0), 0, VARCMP_EQ},
      {"i4 below r8", I4(2), R8(2.5), 0, VARCMP_LT},
      {"ui1 above negative i2", UI1(255), I2(-1), 0, VARCMP_GT},
      {"true equals -1", Bool(true), I4(-1), 0, VARCMP_EQ},
      {"cy and r8", Cy(15000), R8(1.5), 0, VARCMP_EQ},
      {"cy and decimal", Cy(15001), Dec(u"1.5"), 0, VARCMP_GT},
      {"big integers exactly", I8(9007199254740993LL), UI8(9007199254740992ULL), 0, VARCMP_GT},
      {"ui8 above i8", UI8(18446744073709551615ull), I8(-1), 0, VARCMP_GT},
      {"date and r8", Date(36526.0), R8(36526.0), 0, VARCMP_EQ},
      {"decimals of different scale", Dec(u"1.10"), Dec(u"1.1"), 0, VARCMP_EQ},
      {"negative decimals", Dec(u"-2.5"), Dec(u"-2.05"), 0, VARCMP_LT},
      {"null left", Null(), I4(1), 0, VARCMP_NULL},
      {"null right", I4(1), Null(), 0, VARCMP_NULL},
      {"null both", Null(), Null(), 0, VARCMP_NULL},
      {"text", Text(u"a"), Text(u"B"), 0, VARCMP_LT},
      {"text by case", Text(u"abc"), Text(u"ABC"), 0, VARCMP_LT},
      {"text ignoring case", Text(u"abc"), Text(u"ABC"), NORM_IGNORECASE, VARCMP_EQ},
      {"empty and zero", Empty(), I4(0), 0, VARCMP_EQ},
      {"empty and empty text", Empty(), Text(u""), 0, VARCMP_EQ},
      {"empty below text", Empty(), Text(u"a"), 0, VARCMP_LT},
      {"text above a number", Text(u"5"), I4(5), 0, VARCMP_GT},
      {"number below text", I4(500), Text(u"1"), 0, VARCMP_LT},
      {"errors", Error(1), Error(2), 0, VARCMP_LT},
  };
  for (const ValueCompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarCmp(&c.left, &c.right, LOCALE_USER_DEFAULT, c.flags), c.expected);
  }
  CountedObject object;
  const CComVariant unknown(static_cast<IUnknown*>(&object));
  const CComVariant one(1);
  // An object has no order, so the call fails instead of reporting one.
  EXPECT_EQ(VarCmp(&unknown, &one, LOCALE_USER_DEFAULT, 0), DISP_E_TYPEMISMATCH);
}

// A date as days since 12/30/1899, with the time of day as the fraction.
struct DateCase {
  DATE date;
  ULONG flags;
  const char* expected;
};

TEST(VarBstrFromDate, WritesUsEnglishDatesAndTimes) {
  // Day 0 without a flag shows the time alone, and midnight on another day the date alone. In
  // -1.25 the whole part counts back to 12/29/1899, but the fraction still counts forward from
  // midnight: 6:00 AM. The fraction 0.99998 is 86398.27 seconds, shown as 11:59:58 PM. With
  // 0.9999999 less than a hundredth of a second is missing to midnight, so the rounding has to
  // carry into the next day.
  const DateCase cases[] = {
      {36526.0, 0, "1/1/2000"},
      {36526.5, 0, "1/1/2000 12:00:00 PM"},
      {36526.75, VAR_DATEVALUEONLY, "1/1/2000"},
      {36526.75, VAR_TIMEVALUEONLY, "6:00:00 PM"},
      {36526.0, VAR_TIMEVALUEONLY, "12:00:00 AM"},
      {0.25, 0, "6:00:00 AM"},
      {0.0, 0, "12:00:00 AM"},
      {0.0, VAR_DATEVALUEONLY, "12/30/1899"},
      {-1.25, 0, "12/29/1899 6:00:00 AM"},
      {2.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0, 0, "1/1/1900 1:05:09 PM"},
      {44561.0 + 0.99998, 0, "12/31/2021 11:59:58 PM"},
      {44561.0 + 0.9999999, 0, "1/1/2022"},  // rounds to the next midnight
      {2958465.0, 0, "12/31/9999"},
      {-657434.0, 0, "1/1/100"},
  };
  for (const DateCase& c : cases) {
    BSTR text = nullptr;
    ASSERT_EQ(VarBstrFromDate(c.date, LOCALE_USER_DEFAULT, c.flags, &text), S_OK) << c.date;
    EXPECT_EQ(QStringFromBSTR(text), QString::fromLatin1(c.expected)) << c.date;
    SysFreeString(text);
  }
  BSTR text = nullptr;
  // One day after the last date and, on the next line, one day before the first. Both fail and
  // leave the text null.
  EXPECT_EQ(VarBstrFromDate(2958466.0, LOCALE_USER_DEFAULT, 0, &text), DISP_E_OVERFLOW);
  EXPECT_EQ(VarBstrFromDate(-657435.0, LOCALE_USER_DEFAULT, 0, &text), DISP_E_OVERFLOW);
  EXPECT_EQ(text, nullptr);
}

TEST(VarDateFromStr, ReadsWhatVarBstrFromDateWrites) {
  // Covers a date alone, a date with a time, a time alone, a day before day 0, a time with seconds
  // (61 seconds is 12:01:01 AM) and the last date.
  for (DATE date : {36526.0, 36526.5, 0.25, -1.25, 44561.0 + 61.0 / 86400.0, 2958465.0}) {
    CComBSTR text;
    ASSERT_EQ(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text), S_OK);
    DATE back = -1;
    ASSERT_EQ(VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &back), S_OK) << text.ToQString().toStdString();
    // Text carries whole seconds, and fractions of a day are not exact in a double. The tolerance
    // is about 0.09 milliseconds.
    EXPECT_NEAR(back, date, 1e-9);
  }
  DATE date = 0;
  // A day, hour or clock form that does not exist is a type mismatch, whereas a well-formed date
  // past the year 9999 is an overflow.
  EXPECT_EQ(VarDateFromStr(CComBSTR(u"2/30/2020"), LOCALE_USER_DEFAULT, 0, &date), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarDateFromStr(CComBSTR(u"25:00"), LOCALE_USER_DEFAULT, 0, &date), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarDateFromStr(CComBSTR(u"13:00 PM"), LOCALE_USER_DEFAULT, 0, &date), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarDateFromStr(CComBSTR(u"1/1/10000"), LOCALE_USER_DEFAULT, 0, &date), DISP_E_OVERFLOW);
  ASSERT_EQ(VarDateFromStr(CComBSTR(u"1/2/30"), LOCALE_USER_DEFAULT, 0, &date), S_OK);  // two-digit year
  int year = 0;
  // Parts that are not wanted are passed as null. The two-digit year 30 is read as 1930 and not
  // 2030.
  ASSERT_TRUE(VyPartsFromDate(date, &year, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(year, 1930);
}

TEST(Currency, RoundsHalfToEven) {
  // Each number is paired with its value times 10,000, rounded: 0.00004 is 0.4 and gives 0,
  // 0.00006 is 0.6 and gives 1, and 123.45678 is 1234567.8 and gives 1234568.
  const std::pair<double, LONGLONG> cases[] = {
      {1.5, 15000}, {-1.5, -15000}, {0.00004, 0}, {0.00006, 1}, {123.45678, 1234568}, {-0.00006, -1},
  };
  for (const auto& [value, scaled] : cases) {
    CY cy{};
    ASSERT_EQ(VarCyFromR8(value, &cy), S_OK) << value;
    EXPECT_EQ(cy.int64, scaled) << value;
  }
  // Exact halves, through decimals: ties go to the even last digit.
  const std::pair<const char16_t*, LONGLONG> halves[] = {
      {u"0.00005", 0}, {u"0.00015", 2}, {u"0.00025", 2}, {u"-0.00015", -2}, {u"2.00005", 20000},
  };
  for (const auto& [text, scaled] : halves) {
    // A double cannot hold 0.00015 exactly, so a true tie needs a decimal. Scaled, 0.00015 is 1.5
    // and 0.00025 is 2.5; both go to 2.
    CComVariant value = Dec(text);
    ASSERT_EQ(value.ChangeType(VT_CY), S_OK);
    EXPECT_EQ(value.cyVal.int64, scaled) << QString::fromUtf16(text).toStdString();
  }
  CY cy{};
  // Times 10,000 this is 1e19, more than the 9.22e18 that a signed 64-bit integer can hold.
  EXPECT_EQ(VarCyFromR8(1e15, &cy), DISP_E_OVERFLOW);
  double back = 0;
  ASSERT_EQ(VarR8FromCy(CY{-25}, &back), S_OK);
  EXPECT_DOUBLE_EQ(back, -0.0025);
}

TEST(Decimal, ConvertsToAndFromNumbersAndText) {
  DECIMAL decimal{};
  // A decimal is a sign, an unsigned integer and a power of ten to divide by: -12.375 is negative,
  // 12375 and scale 3.
  ASSERT_EQ(VarDecFromR8(-12.375, &decimal), S_OK);
  EXPECT_EQ(decimal.sign, DECIMAL_NEG);
  EXPECT_EQ(decimal.scale, 3);
  EXPECT_EQ(decimal.Lo64, 12375u);
  double real = 0;
  ASSERT_EQ(VarR8FromDec(&decimal, &real), S_OK);
  EXPECT_EQ(real, -12.375);
  LONG integer = 0;
  ASSERT_EQ(VarI4FromDec(&decimal, &integer), S_OK);
  EXPECT_EQ(integer, -12);
  CComBSTR text;
  ASSERT_EQ(VarBstrFromDec(&decimal, LOCALE_USER_DEFAULT, 0, &text), S_OK);
  EXPECT_EQ(text.ToQString(), QStringLiteral("-12.375"));

  DECIMAL big{};
  // The magnitude 2 to the 63rd does not fit a positive signed 64-bit integer, so it cannot be
  // found by negating the value as such.
  ASSERT_EQ(VarDecFromI8(INT64_MIN, &big), S_OK);
  EXPECT_EQ(VarI4FromDec(&big, &integer), DISP_E_OVERFLOW);
  DECIMAL small{};
  ASSERT_EQ(VarDecFromI4(-5, &small), S_OK);
  // Both are negative, so the larger magnitude is the smaller number.
  EXPECT_EQ(VarDecCmp(&big, &small), VARCMP_LT);
  EXPECT_EQ(VarDecCmp(&small, &small), VARCMP_EQ);
  EXPECT_EQ(VarDecFromStr(CComBSTR(u"1.2.3"), LOCALE_USER_DEFAULT, 0, &small), DISP_E_TYPEMISMATCH);
  DECIMAL badScale{};
  // The largest scale is 28. A decimal filled in by hand can exceed it and has to be refused.
  badScale.scale = 29;
  EXPECT_EQ(VarR8FromDec(&badScale, &real), E_INVALIDARG);

  // A VT_DECIMAL value occupies the whole VARIANT and survives copies.
  CComVariant value = Dec(u"-79228162514264337593543950.335");
  EXPECT_EQ(value.vt, VT_DECIMAL);
  // The digits fill all 96 bits of the number, so a copy that left out any part of the VARIANT
  // would show a different value.
  CComVariant copy(value);
  EXPECT_EQ(copy.vt, VT_DECIMAL);
  EXPECT_EQ(Show(copy), QStringLiteral("-79228162514264337593543950.335"));
}

TEST(ComVariant, ConstructorsGiveTheExactTypes) {
  // The type follows from the C++ type of the argument: short gives VT_I2, while int and long both
  // give VT_I4. CY and BYTE have constructors of their own; a date needs FromDate, since a plain
  // double gives VT_R8.
  const std::pair<CComVariant, VARTYPE> cases[] = {
      {CComVariant(true), VT_BOOL},   {CComVariant(short(1)), VT_I2},  {CComVariant(1), VT_I4},
      {CComVariant(1L), VT_I4},       {CComVariant(1.0), VT_R8},       {CComVariant(1.0f), VT_R4},
      {CComVariant(u"x"), VT_BSTR},   {CComVariant("x"), VT_BSTR},     {CComVariant(QStringLiteral("x")), VT_BSTR},
      {CComVariant(CComBSTR(u"x")), VT_BSTR}, {CComVariant(1u), VT_UI4}, {CComVariant(BYTE(1)), VT_UI1},
      {CComVariant(CY{1}), VT_CY},    {CComVariant::FromDate(1.0), VT_DATE}, {CComVariant(1, VT_ERROR), VT_ERROR},
  };
  for (const auto& [value, vt] : cases) EXPECT_EQ(value.vt, vt);
  EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
  EXPECT_EQ(CComVariant(false).boolVal, VARIANT_FALSE);
  // Here long is wider than the 32 bits of VT_I4. The value 2 to the 32nd would be cut down to 0,
  // so the constructor stores an overflow error in its place.
  const CComVariant tooLong(0x100000000L);
  EXPECT_EQ(tooLong.vt, VT_ERROR);
  EXPECT_EQ(tooLong.scode, DISP_E_OVERFLOW);
  // A null pointer gives a null BSTR and is not read.
  EXPECT_EQ(CComVariant(static_cast<const OLECHAR*>(nullptr)).bstrVal, nullptr);
}

TEST(ComVariant, CopiesMovesAttachesAndDetaches) {
  CComVariant original(u"value");
  CComVariant copy(original);
  // Each owns its text, so the two pointers differ while the values are equal.
  EXPECT_NE(copy.bstrVal, original.bstrVal);
  EXPECT_TRUE(copy == original);
  CComVariant moved(std::move(copy));
  // The moved-from value is empty, so the text has one owner and is freed once.
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_TRUE(moved == original);

  VARIANT raw;
  VariantInit(&raw);
  // Ownership goes to the plain VARIANT, which has no destructor: from here until Attach nothing
  // would free the text by itself.
  ASSERT_EQ(moved.Detach(&raw), S_OK);
  EXPECT_EQ(moved.vt, VT_EMPTY);
  EXPECT_EQ(raw.vt, VT_BSTR);
  CComVariant holder(5);
  // Replaces the 5 and takes the text over without copying it. The source is emptied so that it
  // does not own the text as well.
  ASSERT_EQ(holder.Attach(&raw), S_OK);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_EQ(QStringFromBSTR(holder.bstrVal), QStringLiteral("value"));

  holder = CComVariant(2.5);
  EXPECT_EQ(holder.vt, VT_R8);
  // Unlike Attach, this duplicates the text, and original keeps its own.
  ASSERT_EQ(holder.Copy(&original), S_OK);
  EXPECT_EQ(holder.vt, VT_BSTR);
  EXPECT_EQ(holder.Clear(), S_OK);
  EXPECT_EQ(holder.vt, VT_EMPTY);
}

TEST(ComVariant, EqualityNeedsTheSameTypeAndOrderFollowsVarCmp) {
  EXPECT_TRUE(CComVariant(1) == CComVariant(1));
  // Equality compares the type before the value, so 1 as VT_I4 differs from 1 as VT_I2. The order
  // below converts, and can compare a short with a double.
  EXPECT_FALSE(CComVariant(1) == CComVariant(short(1)));
  EXPECT_FALSE(CComVariant(1) == CComVariant(1.0));
  EXPECT_TRUE(CComVariant::Null() == CComVariant::Null());
  EXPECT_TRUE(CComVariant() == CComVariant());
  EXPECT_FALSE(CComVariant(u"a") == CComVariant(u"A"));
  EXPECT_TRUE(CComVariant(short(1)) < CComVariant(2.5));
  // A comparison with null gives VARCMP_NULL, which is not the same as less.
  EXPECT_FALSE(CComVariant::Null() < CComVariant(1));
  EXPECT_TRUE(CComVariant(3) > CComVariant(2));

  // The map uses the less-than operator for its order and to tell keys apart. Upper and lower case
  // count as different, so b and B are two keys, and a comes first.
  std::map<CComVariant, int> map;
  map[CComVariant(u"b")] = 2;
  map[CComVariant(u"a")] = 1;
  map[CComVariant(u"B")] = 3;
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.begin()->second, 1);
}

TEST(QtBoundary, MapsValuesBothWays) {
  // These pairs hold in both directions. An empty VARIANT goes with an invalid QVariant, and day
  // 36526.5 with noon on 1/1/2000.
  const std::pair<CComVariant, QVariant> cases[] = {
      {CComVariant(), QVariant()},
      {CComVariant(true), QVariant(true)},
      {CComVariant(42), QVariant(42)},
      {CComVariant(2.5), QVariant(2.5)},
      {CComVariant(u"text"), QVariant(QStringLiteral("text"))},
      {CComVariant::FromI8(1LL << 40), QVariant(qlonglong(1) << 40)},
      {CComVariant::FromDate(36526.5), QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0)))},
  };
  for (const auto& [variant, qt] : cases) {
    EXPECT_EQ(ToQVariant(variant), qt) << variant.vt;
    CComVariant back;
    ASSERT_EQ(FromQVariant(qt, &back), S_OK);
    // The operator needs equal types, so this also shows that the way back restores the original
    // type.
    EXPECT_TRUE(back == variant) << variant.vt;
  }
  // A short becomes an int in Qt and a currency a double, so their original type would not come
  // back. That is why they are not in the table.
  EXPECT_EQ(ToQVariant(CComVariant(short(7))), QVariant(7));
  EXPECT_EQ(ToQVariant(CComVariant(CY{25000})).toDouble(), 2.5);
  EXPECT_TRUE(ToQVariant(CComVariant::Null()).isNull());
  CComVariant back;
  // A QVariant that holds a null pointer becomes VT_NULL, unlike an invalid one, which becomes
  // VT_EMPTY.
  ASSERT_EQ(FromQVariant(QVariant::fromValue(nullptr), &back), S_OK);
  EXPECT_EQ(back.vt, VT_NULL);
  // A list has no counterpart among the VARIANT types used here and is refused.
  EXPECT_EQ(FromQVariant(QVariant(QStringList{"a"}), &back), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(FromQVariant(QVariant(QString()), &back), S_OK);
  EXPECT_EQ(back.vt, VT_BSTR);
  // A null QString keeps its type and becomes a null BSTR, not an allocated empty text.
  EXPECT_EQ(back.bstrVal, nullptr);
}

}  // namespace
