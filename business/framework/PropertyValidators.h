// Property validators: small objects that check a proposed or stored value
// of one property.  A value that is not valid gives a validation failure
// carrying the validator's code, its message, the property name and the
// value.  A business class builds, per property, a composite of its own kind
// whose Initialize adds the generic rules below and its business rules.
//
// Messages come from a string server named by ProgID (the middle layer's
// error strings, Phrasebank's string loader) or, with no server named, from
// Alterwise's own string table.
#pragma once

#include "business/framework/CountedPtr.h"
#include "com/types.h"
#include "com/variant.h"
#include "suite/dataaccess/vyValidationFailure.h"

#include <QString>
#include <vector>

// The ProgID of the middle layer's error strings, the source of the generic
// rules' messages.
inline constexpr char kMiddleLayerMessageSource[] = "vyMiddleLayerErrors.MiddleLayerErrorStrings";

// A value read as a number: VT_I2, VT_I4, VT_R4, VT_R8, VT_I1, VT_UI1, VT_UI2,
// VT_UI4, VT_INT and VT_UINT; every other type reads as 0.0.
bool IsNumericType(VARTYPE type);
double NumberOf(const VARIANT& value);

class CPropertyValidatorBase {
 public:
  CPropertyValidatorBase() = default;
  CPropertyValidatorBase(QString messageSource, long messageId, long code);
  // A message of Alterwise's own string table.
  CPropertyValidatorBase(long messageId, long code);
  virtual ~CPropertyValidatorBase() = default;

  // Sets `valid` to VARIANT_TRUE or VARIANT_FALSE and, when not valid, makes
  // the failure.  `object` is the business object (for business rules).
  [[nodiscard]] virtual HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                             IUnknown* object) = 0;
  virtual void SetMessage(const QString& text) { message_ = text; }
  virtual void SetCode(long code) { code_ = code; }
  // Loads the message, then keeps the property name; a message that cannot
  // be loaded fails the validator (the name is then not kept).
  [[nodiscard]] virtual HRESULT Initialize(const QString& propertyName);
  virtual const QString& GetPropertyName() const { return propertyName_; }
  // A new validation failure: Code, Description, PropertyName and
  // PropertyValue set in this order.  `failure` is untouched on failure.
  [[nodiscard]] virtual HRESULT CreateValidationFailure(const VARIANT& value, IValidationFailure** failure);
  [[nodiscard]] virtual HRESULT LoadMessage(const QString& messageSource, long messageId);
  // E_FAIL when Alterwise's table has no such text.
  [[nodiscard]] virtual HRESULT LoadModuleMessage(long messageId);

  long Code() const { return code_; }
  long MessageId() const { return messageId_; }
  const QString& MessageSource() const { return messageSource_; }
  const QString& Message() const { return message_; }

 protected:
  // The result of a test: valid, or a failure made for `value`.
  [[nodiscard]] HRESULT Conclude(bool passes, VARIANT_BOOL* valid, const VARIANT& value,
                                 IValidationFailure** failure);

 private:
  long code_ = 0;
  QString messageSource_;
  long messageId_ = 0;
  QString message_;
  QString propertyName_;
};

using CountedValidator = CCountedPtr<CPropertyValidatorBase>;

class CCompositePropertyValidator : public CPropertyValidatorBase {
 public:
  using ChildFunction = HRESULT (*)(CPropertyValidatorBase* child);

  CCompositePropertyValidator() = default;
  explicit CCompositePropertyValidator(ChildFunction perChild) : perChild_(perChild) {}

  // Valid when every child passes; children are asked in order and the first
  // that fails makes the one failure.  An empty composite is valid.
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
  // Takes ownership of `validator`, appends it and initializes it with the
  // property name; the child stays in the list when that fails.
  [[nodiscard]] virtual HRESULT AddValidator(CPropertyValidatorBase* validator, const QString& propertyName);
  virtual const std::vector<CountedValidator>& GetValidators() const { return children_; }

 private:
  std::vector<CountedValidator> children_;
  ChildFunction perChild_ = nullptr;
};

// The value's type is VT_BSTR (a null text too).
class CStringValidator : public CPropertyValidatorBase {
 public:
  using CPropertyValidatorBase::CPropertyValidatorBase;
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// A text holds at most `maximum` characters once its trailing blanks are
// cut; the failure carries the cut text.  A null text passes.
class CMaxStringLengthRule : public CPropertyValidatorBase {
 public:
  CMaxStringLengthRule(long maximum, QString messageSource, long messageId);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
  // The message as a format of two integers (callers pass the maximum and 0).
  virtual void FormatMessageText(long first, long second);

 private:
  long maximum_;
};

// The value's type is one of the numeric types.
class CNumericValidator : public CPropertyValidatorBase {
 public:
  CNumericValidator(QString messageSource, long messageId);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// Base of the bound rules: the message is a format filled in two passes,
// first with the decimal places (twice), then with the minimum and maximum.
class CNumericBoundRule : public CPropertyValidatorBase {
 public:
  CNumericBoundRule(double bound, QString messageSource, long messageId, long code);
  virtual void FormatMessageText(double minimum, double maximum, long places);

 protected:
  double Bound() const { return bound_; }

 private:
  double bound_;
};

// The number is not above the bound.  A value that is not a number (NaN)
// fails.
class CMaxNumericRule : public CNumericBoundRule {
 public:
  CMaxNumericRule(double bound, QString messageSource, long messageId);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// The number is not below the bound; NaN fails.
class CMinNumericRule : public CNumericBoundRule {
 public:
  CMinNumericRule(double bound, QString messageSource, long messageId);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// The number is not zero (0.0 or -0.0); NaN fails.
class CNonZeroNumericRule : public CPropertyValidatorBase {
 public:
  CNonZeroNumericRule(QString messageSource, long messageId);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;
};

// A number from `minimum` to `maximum`, its messages showing `places`
// decimals: numeric type, then minimum, then maximum (code 11 for both).
class CNumericWithRangeValidator : public CCompositePropertyValidator {
 public:
  CNumericWithRangeValidator(double minimum, double maximum, long places);
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 protected:
  [[nodiscard]] HRESULT AddBoundRules(const QString& propertyName);
  [[nodiscard]] HRESULT AddNumericRule(const QString& propertyName);

 private:
  double minimum_;
  double maximum_;
  long places_;
};

// The same with a non-zero rule after the numeric type.
class CNonZeroNumericWithRangeValidator : public CNumericWithRangeValidator {
 public:
  using CNumericWithRangeValidator::CNumericWithRangeValidator;
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
