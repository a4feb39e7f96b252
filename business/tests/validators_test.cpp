// The property validators: the generic rules with their codes and message
// ids, the range validators, composites, and messages read through the
// middle layer's strings, Phrasebank's string loader and Alterwise's table.
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ObjectValidators.h"
#include "business/framework/PropertyValidators.h"
#include "businesstest.h"
#include "Phrasebank_i.h"
#include "com/bstr.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace businesstest {
namespace {

// Names the source of the message text; the number that follows it in the constructors below is
// the message id.
const QString kMiddleLayer = QString::fromLatin1(kMiddleLayerMessageSource);

// The defaults for code and description are what a valid value must leave behind. The HRESULT
// starts as a failure, so a result that was not filled in cannot pass for S_OK.
struct Outcome {
  HRESULT hr = E_UNEXPECTED;
  bool valid = true;
  long code = 0;
  QString description;
  CComVariant value;
};

// Runs one value through a validator and also checks the contract: the answer is exactly
// VARIANT_TRUE or VARIANT_FALSE, and a failure object exists just when the value is invalid. A
// validator that can fail must have been initialised with the property name "Amount", since the
// name in the failure is compared.
Outcome Check(CPropertyValidatorBase& validator, const VARIANT& value) {
  Outcome outcome;
  // IsValidValue takes a pointer it could write through, so it gets a copy and the caller's value
  // stays intact.
  CComVariant copy(value);
  VARIANT_BOOL valid = 5;  // neither answer
  CComPtr<IValidationFailure> failure;
  outcome.hr = validator.IsValidValue(&valid, &copy, &failure, nullptr);
  outcome.valid = valid == VARIANT_TRUE;
  EXPECT_TRUE(valid == VARIANT_TRUE || valid == VARIANT_FALSE);
  EXPECT_EQ(outcome.valid, failure == nullptr);
  if (failure) {
    failure->get_Code(&outcome.code);
    CComBSTR description;
    failure->get_Description(&description);
    outcome.description = description.ToQString();
    CComBSTR name;
    failure->get_PropertyName(&name);
    EXPECT_EQ(QStringLiteral("Amount"), name.ToQString());
    failure->get_PropertyValue(&outcome.value);
  }
  return outcome;
}

// Makes a variant of a type by setting the tag by hand and storing 1 across the eight data bytes.
// Use it only for types that own nothing: with VT_BSTR the destructor would try to free address 1.
CComVariant Typed(VARTYPE type) {
  CComVariant value;
  value.vt = type;
  value.llVal = 1;
  return value;
}

// A null BSTR means the empty string by COM convention, so the rules must take it as text of
// length zero.
CComVariant NullText() {
  CComVariant value;
  value.vt = VT_BSTR;
  value.bstrVal = nullptr;
  return value;
}

class Validators : public BusinessTest {};

TEST_F(Validators, TheGenericRulesPassAndFailWithTheirCodesAndMessages) {
  using Make = std::function<std::unique_ptr<CPropertyValidatorBase>()>;
  const Make text = [] { return std::make_unique<CStringValidator>(kMiddleLayer, 602, vyValidationCode::kNotText); };
  // This rule initialises itself because the limit can be put into the message only once
  // Initialize has read the text. The loop below sees the property name already set and skips its
  // own Initialize.
  const Make length = [] {
    auto rule = std::make_unique<CMaxStringLengthRule>(5, kMiddleLayer, 603);
    EXPECT_EQ(S_OK, rule->Initialize(QStringLiteral("Amount")));
    rule->FormatMessageText(5, 0);
    return rule;
  };
  const Make numeric = [] { return std::make_unique<CNumericValidator>(kMiddleLayer, 606); };
  const Make maximum = [] { return std::make_unique<CMaxNumericRule>(10.0, kMiddleLayer, 611); };
  const Make minimum = [] { return std::make_unique<CMinNumericRule>(1.0, kMiddleLayer, 611); };
  const Make nonZero = [] { return std::make_unique<CNonZeroNumericRule>(kMiddleLayer, 609); };
  // Every ordered comparison with NaN is false, so a rule written as "fail if value > maximum"
  // would let it pass. The cases below demand that the maximum and the non-zero rule both reject
  // it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const QString notText = QStringLiteral("The value must be text.");
  const QString tooLong = QStringLiteral("The text may hold at most 5 characters.");
  const QString notNumber = QStringLiteral("The value must be a number.");
  const QString zero = QStringLiteral("The value must not be zero.");
  struct Case {
    const char* name;
    const Make* make;
    CComVariant value;
    bool valid;
    long code;
    QString description;
  };
  // The numeric rule goes by the type tag alone: "1" fails although it looks like a number, and so
  // do 64-bit integers, currency and dates. The limit rules do not parse text either but read it
  // as 0, so "5" fails a minimum of 1 and "7" fails as zero. A blank tail is not counted, so "abc"
  // with eight blanks has length 3 and fits into 5.
  const Case cases[] = {
      {"text", &text, CComVariant("x"), true, 0, {}},
      {"a null text is text", &text, NullText(), true, 0, {}},
      {"a number is not text", &text, CComVariant(3L), false, 2, notText},
      {"five characters", &length, CComVariant("abcde"), true, 0, {}},
      {"six characters", &length, CComVariant("abcdef"), false, 3, tooLong},
      {"trailing blanks do not count", &length, CComVariant("abc        "), true, 0, {}},
      {"a null text passes the length", &length, NullText(), true, 0, {}},
      {"VT_I2", &numeric, CComVariant(static_cast<short>(1)), true, 0, {}},
      {"VT_I4", &numeric, CComVariant(1L), true, 0, {}},
      {"VT_R4", &numeric, CComVariant(1.0f), true, 0, {}},
      {"VT_R8", &numeric, CComVariant(1.0), true, 0, {}},
      {"VT_I1", &numeric, Typed(VT_I1), true, 0, {}},
      {"VT_UI1", &numeric, Typed(VT_UI1), true, 0, {}},
      {"VT_UI2", &numeric, Typed(VT_UI2), true, 0, {}},
      {"VT_UI4", &numeric, Typed(VT_UI4), true, 0, {}},
      {"VT_INT", &numeric, Typed(VT_INT), true, 0, {}},
      {"VT_UINT", &numeric, Typed(VT_UINT), true, 0, {}},
      {"VT_CY", &numeric, Typed(VT_CY), false, 6, notNumber},
      {"VT_DATE", &numeric, Typed(VT_DATE), false, 6, notNumber},
      {"VT_I8", &numeric, Typed(VT_I8), false, 6, notNumber},
      {"VT_UI8", &numeric, Typed(VT_UI8), false, 6, notNumber},
      {"VT_BOOL", &numeric, Typed(VT_BOOL), false, 6, notNumber},
      {"VT_BSTR", &numeric, CComVariant("1"), false, 6, notNumber},
      {"VT_EMPTY", &numeric, CComVariant(), false, 6, notNumber},
      {"the maximum itself", &maximum, CComVariant(10.0), true, 0, {}},
      {"above the maximum", &maximum, CComVariant(10.5), false, 7, {}},
      {"NaN is above no maximum but is no number", &maximum, CComVariant(nan), false, 7, {}},
      {"the minimum itself", &minimum, CComVariant(1L), true, 0, {}},
      {"below the minimum", &minimum, CComVariant(0.5), false, 8, {}},
      {"text reads as 0.0", &minimum, CComVariant("5"), false, 8, {}},
      {"zero", &nonZero, CComVariant(0L), false, 9, zero},
      {"minus zero", &nonZero, CComVariant(-0.0), false, 9, zero},
      {"not zero", &nonZero, CComVariant(static_cast<short>(-1)), true, 0, {}},
      {"text reads as zero", &nonZero, CComVariant("7"), false, 9, zero},
      {"NaN is not a non-zero number", &nonZero, CComVariant(nan), false, 9, zero},
  };
  for (const Case& c : cases) {
    // Each case gets a new validator, so no result can depend on the case before it.
    std::unique_ptr<CPropertyValidatorBase> validator = (*c.make)();
    if (validator->GetPropertyName().isEmpty()) {
      ASSERT_EQ(S_OK, validator->Initialize(QStringLiteral("Amount")));
    }
    const Outcome outcome = Check(*validator, c.value);
    EXPECT_EQ(S_OK, outcome.hr) << c.name;
    EXPECT_EQ(c.valid, outcome.valid) << c.name;
    EXPECT_EQ(c.code, outcome.code) << c.name;
    // A default-constructed QString is null and means that the text is not compared. The failing
    // cases of the maximum and minimum rules use this and check the code alone.
    if (!c.description.isNull()) {
      EXPECT_EQ(c.description, outcome.description) << c.name;
    }
  }
}

TEST_F(Validators, TheLengthFailureCarriesTheTrimmedText) {
  CMaxStringLengthRule rule(3, kMiddleLayer, 603);
  ASSERT_EQ(S_OK, rule.Initialize(QStringLiteral("Amount")));
  // The text is seven characters long with its blanks and four without them, which is still over
  // the limit of 3. The failure must carry the trimmed "abcd" and not the text as given.
  const Outcome outcome = Check(rule, CComVariant("abcd   "));
  EXPECT_FALSE(outcome.valid);
  // The type is asserted first because reading bstrVal from a variant of another type would use
  // its data as a pointer.
  ASSERT_EQ(VT_BSTR, outcome.value.vt);
  EXPECT_EQ(QStringLiteral("abcd"), QStringFromBSTR(outcome.value.bstrVal));
}

TEST_F(Validators, ARangeValidatorChecksTypeThenMinimumThenMaximumWithOneFormattedMessage) {
  // The third argument is the number of decimals in the message: 2 gives "1.00 to 999.00", and the
  // 0 used further down gives "1 to 99999".
  CNumericWithRangeValidator range(1.0, 999.0, 2);
  ASSERT_EQ(S_OK, range.Initialize(QStringLiteral("Amount")));
  ASSERT_EQ(3u, range.GetValidators().size());
  const QString message = QStringLiteral("The value must be from 1.00 to 999.00.");
  struct Case {
    CComVariant value;
    bool valid;
    long code;
  };
  // Both limits answer with code 11 here, where the single rules give 7 and 8. The text "5" stops
  // at the type check with code 6 and does not reach the minimum, which would have read it as 0.
  const Case cases[] = {{CComVariant(0.5), false, 11}, {CComVariant(1.0), true, 0},  {CComVariant(999L), true, 0},
                        {CComVariant(999.5), false, 11}, {CComVariant("5"), false, 6}};
  for (const Case& c : cases) {
    const Outcome outcome = Check(range, c.value);
    EXPECT_EQ(c.valid, outcome.valid);
    EXPECT_EQ(c.code, outcome.code);
    if (c.code == 11) {
      EXPECT_EQ(message, outcome.description);
    }
  }

  CNonZeroNumericWithRangeValidator nonZero(1.0, 99999.0, 0);
  ASSERT_EQ(S_OK, nonZero.Initialize(QStringLiteral("Amount")));
  // The non-zero rule stands between the type check and the minimum. Zero breaks both the non-zero
  // rule and the minimum of 1, and the order decides that the caller sees code 9.
  ASSERT_EQ(4u, nonZero.GetValidators().size());
  const Outcome outcome = Check(nonZero, CComVariant(0L));
  EXPECT_EQ(9, outcome.code);  // before the minimum is asked
  EXPECT_EQ(QStringLiteral("The value must not be zero."), outcome.description);
  // Index 2 is the minimum rule, after the type and non-zero checks; its message already names
  // both limits.
  EXPECT_EQ(QStringLiteral("The value must be from 1 to 99999."),
            nonZero.GetValidators()[2]->Message());
}

TEST_F(Validators, ACompositeMakesOneFailureFromItsFirstFailingChild) {
  CCompositePropertyValidator composite;
  // An empty composite makes no failure, so it can be checked before any property name is set.
  EXPECT_TRUE(Check(composite, CComVariant(0L)).valid);  // empty: valid
  ASSERT_EQ(S_OK, composite.AddValidator(new CNumericValidator(kMiddleLayer, 606), QStringLiteral("Amount")));
  ASSERT_EQ(S_OK, composite.AddValidator(new CNonZeroNumericRule(kMiddleLayer, 609), QStringLiteral("Amount")));
  ASSERT_EQ(S_OK, composite.AddValidator(new CMinNumericRule(5.0, kMiddleLayer, 611), QStringLiteral("Amount")));
  // Zero passes the numeric check, fails the non-zero rule and would also fail the minimum of 5
  // with code 8. Only the first failure is handed on, so the code is 9; 6 passes all three rules.
  const Outcome outcome = Check(composite, CComVariant(0L));
  EXPECT_FALSE(outcome.valid);
  EXPECT_EQ(9, outcome.code);
  EXPECT_TRUE(Check(composite, CComVariant(6L)).valid);
}

TEST_F(Validators, MessagesComeFromTheServerNamedOrFromAlterwise) {
  CMaxStringLengthRule phrasebank(10, QString::fromLatin1(kPhrasebankProgId), 3);
  ASSERT_EQ(S_OK, phrasebank.Initialize(QStringLiteral("Amount")));
  EXPECT_EQ(QStringLiteral("Save Changes\n\nDo you want to save changes you made to the current row?   (QZ0003)"),
            phrasebank.Message());

  CStringValidator module(118, 2);  // no server named: Alterwise's own table
  ASSERT_EQ(S_OK, module.Initialize(QStringLiteral("Amount")));
  EXPECT_EQ(QStringLiteral("The object factory is not set."), module.Message());

  // Message 119 has no text. A validator refuses to initialise in that case, while ReportModule
  // goes on with "Unknown Error". The property name stays empty, so it also tells whether
  // Initialize succeeded.
  CStringValidator missing(119, 2);
  EXPECT_EQ(E_FAIL, missing.Initialize(QStringLiteral("Amount")));
  EXPECT_TRUE(missing.GetPropertyName().isEmpty());  // not usable

  // Initialize fails for an unknown server as well as for an unknown id on a known one, so a wrong
  // message source shows up before the first value is checked.
  CNumericValidator unknownServer(QStringLiteral("No.Such.Server"), 606);
  EXPECT_TRUE(FAILED(unknownServer.Initialize(QStringLiteral("Amount"))));
  CNumericValidator unknownId(kMiddleLayer, 9999);
  EXPECT_TRUE(FAILED(unknownId.Initialize(QStringLiteral("Amount"))));

  CCompositePropertyValidator composite;
  // The result of AddValidator must be looked at, since the number of children grows even when the
  // new child could not be initialised.
  EXPECT_EQ(E_FAIL, composite.AddValidator(new CStringValidator(119, 2), QStringLiteral("Amount")));
  EXPECT_EQ(1u, composite.GetValidators().size());  // kept although it failed
}

// A business object as the object-level validators see it.
struct Subject {
  CComVariant amount;
  bool selfValid = true;
  // The validator template asks for the value by property name. VariantCopy clears the target
  // first, so `value` must point to an initialised VARIANT.
  HRESULT GetDomainPropertyValue(const QString& name, VARIANT* value) {
    if (name != QStringLiteral("Amount")) return E_INVALIDARG;
    return VariantCopy(value, &amount);
  }
  IUnknown* GetUnknown() { return nullptr; }
  // Gives the verdict through `valid` and leaves the failure argument alone; S_OK says only that
  // the test was carried out.
  HRESULT SelfTest(VARIANT_BOOL* valid, IValidationFailure**) {
    *valid = selfValid ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
};

TEST_F(Validators, ObjectValidatorsCheckAPropertysCurrentValueOrCallTheClass) {
  auto* range = new CNumericWithRangeValidator(1.0, 10.0, 0);
  CObjectPropertyValidator<Subject> property(range, QStringLiteral("Amount"));
  ASSERT_EQ(S_OK, property.Initialize());
  Subject subject{CComVariant(20L)};
  VARIANT_BOOL valid = VARIANT_TRUE;
  CComPtr<IValidationFailure> failure;
  // The call succeeds although the value is bad: the HRESULT tells whether the check ran, `valid`
  // tells the verdict. The current amount 20 is above the maximum of 10, hence the range code 11.
  EXPECT_EQ(S_OK, property.IsValid(&valid, &subject, &failure));
  EXPECT_EQ(VARIANT_FALSE, valid);
  ASSERT_TRUE(failure);
  long code = 0;
  failure->get_Code(&code);
  EXPECT_EQ(11, code);

  CObjectCallbackValidator<Subject> callback(&Subject::SelfTest);
  EXPECT_EQ(S_OK, callback.Initialize());
  subject.selfValid = false;
  // A null failure pointer is accepted here, as SelfTest does not write to it.
  EXPECT_EQ(S_OK, callback.IsValid(&valid, &subject, nullptr));
  EXPECT_EQ(VARIANT_FALSE, valid);
}

}  // namespace
}  // namespace businesstest
