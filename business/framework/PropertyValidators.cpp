/*
 * Judges a property value held in a VARIANT and, when it breaks a rule, builds the validation
 * failure that describes it. Initialize must come first: it loads a rule's message text and keeps
 * the property name, which later go into the failure. A rule's IsValidValue reduces its test to
 * one boolean and hands it to Conclude, which sets the flag or creates the failure. Composites ask
 * their children in order and stop at the first that objects. The range composites create their
 * children in Initialize, so before that call they are empty and accept whatever they are given.
 */
#include "business/framework/PropertyValidators.h"

#include "business/framework/BusinessModule.h"
#include "business/framework/MessageFormat.h"
#include "business/framework/MiddleLayerMessages.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"

#include <cmath>
#include <utility>

namespace {

QString MiddleLayer() { return QString::fromLatin1(kMiddleLayerMessageSource); }

}  // namespace

// The types must stay in step with NumberOf: one added only here would count as numeric yet read
// as 0.0. The type is compared whole, so a by-reference variant (VT_BYREF set) is not numeric.
bool IsNumericType(VARTYPE type) {
  switch (type) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_I1:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// A text reads as 0.0, so a bound rule alone would accept it for a range of 0 to 10. The range
// composites therefore ask the numeric type rule first.
double NumberOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    // Whether plain char is signed depends on the compiler; the cast makes the byte 0xFF read as
    // -1, not 255.
    case VT_I1: return static_cast<signed char>(value.cVal);
    case VT_UI1: return value.bVal;
    case VT_UI2: return value.uiVal;
    case VT_UI4: return value.ulVal;
    case VT_INT: return value.intVal;
    case VT_UINT: return value.uintVal;
    default: return 0.0;
  }
}

// ---------------------------------------------------------------------------

CPropertyValidatorBase::CPropertyValidatorBase(QString messageSource, long messageId, long code)
    : code_(code), messageSource_(std::move(messageSource)), messageId_(messageId) {}

// The message source stays empty, which is what sends Initialize to LoadModuleMessage.
CPropertyValidatorBase::CPropertyValidatorBase(long messageId, long code) : code_(code), messageId_(messageId) {}

// With no source and an id of 0 nothing is loaded and the message stays as it is, as for a
// default-constructed composite. Otherwise each call loads the text anew and replaces one set or
// formatted before.
HRESULT CPropertyValidatorBase::Initialize(const QString& propertyName) {
  if (!messageSource_.isEmpty()) {
    const HRESULT hr = LoadMessage(messageSource_, messageId_);
    if (FAILED(hr)) return hr;
  } else if (messageId_ != 0) {
    const HRESULT hr = LoadModuleMessage(messageId_);
    if (FAILED(hr)) return hr;
  }
  propertyName_ = propertyName;
  return S_OK;
}

// The message is replaced only after every step has succeeded, so a failed load keeps the earlier
// text.
HRESULT CPropertyValidatorBase::LoadMessage(const QString& messageSource, long messageId) {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(messageSource, &clsid);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::ILoadString> strings;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &strings);
  if (FAILED(hr)) return hr;
  CComBSTR text;
  hr = strings->GetString(messageId, &text);
  if (FAILED(hr)) return hr;
  message_ = text.ToQString();
  return S_OK;
}

HRESULT CPropertyValidatorBase::LoadModuleMessage(long messageId) {
  const QString text = BusinessModuleText(messageId);
  // Only a null QString counts as missing; a text that is present but empty is accepted.
  if (text.isNull()) return E_FAIL;
  message_ = text;
  return S_OK;
}

HRESULT CPropertyValidatorBase::CreateValidationFailure(const VARIANT& value, IValidationFailure** failure) {
  if (!failure) return E_POINTER;
  // The smart pointer holds the new object until all four properties are set, so an early return
  // releases it. Detach then passes that reference to the caller.
  CComPtr<IValidationFailure> made;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  const CComBSTR description(message_);
  const CComBSTR name(propertyName_);
  if (FAILED(hr = made->put_Code(code_))) return hr;
  if (FAILED(hr = made->put_Description(description))) return hr;
  if (FAILED(hr = made->put_PropertyName(name))) return hr;
  if (FAILED(hr = made->put_PropertyValue(value))) return hr;
  *failure = made.Detach();
  return S_OK;
}

// On a pass `failure` is not touched, so a caller that reads it should null it beforehand. When
// the failure cannot be made, `valid` keeps its earlier value, which a composite has preset to
// VARIANT_TRUE; check the HRESULT before the flag.
HRESULT CPropertyValidatorBase::Conclude(bool passes, VARIANT_BOOL* valid, const VARIANT& value,
                                         IValidationFailure** failure) {
  if (!valid) return E_POINTER;
  if (passes) {
    *valid = VARIANT_TRUE;
    return S_OK;
  }
  const HRESULT hr = CreateValidationFailure(value, failure);
  if (FAILED(hr)) return hr;
  *valid = VARIANT_FALSE;
  return S_OK;
}

// ---------------------------------------------------------------------------

HRESULT CCompositePropertyValidator::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                                  IUnknown* object) {
  if (!valid) return E_POINTER;
  *valid = VARIANT_TRUE;
  for (const CountedValidator& child : children_) {
    const HRESULT hr = child->IsValidValue(valid, value, failure, object);
    if (FAILED(hr)) return hr;
    // Stopping here keeps a later child from overwriting the failure already made.
    if (*valid != VARIANT_TRUE) break;
  }
  return S_OK;
}

// The per-child function reaches only the children present now, so a derived class adds its own
// before calling this.
HRESULT CCompositePropertyValidator::Initialize(const QString& propertyName) {
  const HRESULT hr = CPropertyValidatorBase::Initialize(propertyName);
  if (FAILED(hr) || !perChild_) return hr;
  for (const CountedValidator& child : children_) {
    const HRESULT childResult = perChild_(child.Get());
    if (FAILED(childResult)) return childResult;
  }
  return S_OK;
}

HRESULT CCompositePropertyValidator::AddValidator(CPropertyValidatorBase* validator, const QString& propertyName) {
  if (!validator) return E_INVALIDARG;
  // The child is stored before it is initialized, so it has an owner even when its message cannot
  // be loaded.
  children_.emplace_back(validator);
  return validator->Initialize(propertyName);
}

// ---------------------------------------------------------------------------

HRESULT CStringValidator::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown*) {
  if (!value) return E_POINTER;
  return Conclude(value->vt == VT_BSTR, valid, *value, failure);
}

CMaxStringLengthRule::CMaxStringLengthRule(long maximum, QString messageSource, long messageId)
    : CPropertyValidatorBase(std::move(messageSource), messageId, vyValidationCode::kTextTooLong), maximum_(maximum) {}

HRESULT CMaxStringLengthRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                           IUnknown*) {
  if (!value) return E_POINTER;
  // Other types pass here; judging the type is left to CStringValidator.
  if (value->vt != VT_BSTR || !value->bstrVal) return Conclude(true, valid, *value, failure);
  QString text = QStringFromBSTR(value->bstrVal);
  // The size counts UTF-16 units, so a character outside the basic plane counts as two. With a
  // maximum of 5, "abc" plus three blanks is cut from 6 to 3 and passes. The caller's value is not
  // changed.
  qsizetype length = text.size();
  while (length > 0 && text[length - 1] == u' ') --length;  // blanks (0x20) only
  text.truncate(length);
  const CComVariant trimmed(text);
  return Conclude(length <= maximum_, valid, trimmed, failure);
}

// The loaded format is replaced by its result, so this belongs after Initialize and works once per
// load.
void CMaxStringLengthRule::FormatMessageText(long first, long second) {
  SetMessage(FormatMessage(Message(), {first, second}));
}

CNumericValidator::CNumericValidator(QString messageSource, long messageId)
    : CPropertyValidatorBase(std::move(messageSource), messageId, vyValidationCode::kNotNumeric) {}

HRESULT CNumericValidator::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                        IUnknown*) {
  if (!value) return E_POINTER;
  return Conclude(IsNumericType(value->vt), valid, *value, failure);
}

CNumericBoundRule::CNumericBoundRule(double bound, QString messageSource, long messageId, long code)
    : CPropertyValidatorBase(std::move(messageSource), messageId, code), bound_(bound) {}

// The result of the first pass is itself the format for the second, so the passes cannot be
// swapped.
void CNumericBoundRule::FormatMessageText(double minimum, double maximum, long places) {
  const QString withPlaces = FormatMessage(Message(), {places, places});
  SetMessage(FormatMessage(withPlaces, {minimum, maximum}));
}

CMaxNumericRule::CMaxNumericRule(double bound, QString messageSource, long messageId)
    : CNumericBoundRule(bound, std::move(messageSource), messageId, vyValidationCode::kAboveMaximum) {}

HRESULT CMaxNumericRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown*) {
  if (!value) return E_POINTER;
  const double number = NumberOf(*value);
  // The bound itself passes. A VT_R4 is widened to double first: 0.1f becomes about 0.1000000015
  // and so fails a maximum of 0.1.
  return Conclude(!std::isnan(number) && number <= Bound(), valid, *value, failure);
}

CMinNumericRule::CMinNumericRule(double bound, QString messageSource, long messageId)
    : CNumericBoundRule(bound, std::move(messageSource), messageId, vyValidationCode::kBelowMinimum) {}

HRESULT CMinNumericRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown*) {
  if (!value) return E_POINTER;
  const double number = NumberOf(*value);
  return Conclude(!std::isnan(number) && number >= Bound(), valid, *value, failure);
}

CNonZeroNumericRule::CNonZeroNumericRule(QString messageSource, long messageId)
    : CPropertyValidatorBase(std::move(messageSource), messageId, vyValidationCode::kZero) {}

HRESULT CNonZeroNumericRule::IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                          IUnknown*) {
  if (!value) return E_POINTER;
  const double number = NumberOf(*value);
  // The NaN test is needed here, since NaN != 0.0 is true and would pass. Types NumberOf does not
  // know read as 0.0 and fail as zero.
  return Conclude(!std::isnan(number) && number != 0.0, valid, *value, failure);
}

// ---------------------------------------------------------------------------

CNumericWithRangeValidator::CNumericWithRangeValidator(double minimum, double maximum, long places)
    : minimum_(minimum), maximum_(maximum), places_(places) {}

HRESULT CNumericWithRangeValidator::AddNumericRule(const QString& propertyName) {
  return AddValidator(new CNumericValidator(MiddleLayer(), vyMiddleLayerMessage::kNotNumeric), propertyName);
}

HRESULT CNumericWithRangeValidator::AddBoundRules(const QString& propertyName) {
  auto* minimum = new CMinNumericRule(minimum_, MiddleLayer(), vyMiddleLayerMessage::kOutOfRange);
  // Replaces the below-minimum code, so a value outside the range gives the same code on either
  // side.
  minimum->SetCode(vyValidationCode::kOutOfRange);
  HRESULT hr = AddValidator(minimum, propertyName);
  if (FAILED(hr)) return hr;
  // AddValidator has just loaded the format; formatting earlier would be undone by that load. The
  // raw pointer is still good because the child list holds the object.
  minimum->FormatMessageText(minimum_, maximum_, places_);
  auto* maximum = new CMaxNumericRule(maximum_, MiddleLayer(), vyMiddleLayerMessage::kOutOfRange);
  maximum->SetCode(vyValidationCode::kOutOfRange);
  hr = AddValidator(maximum, propertyName);
  if (FAILED(hr)) return hr;
  maximum->FormatMessageText(minimum_, maximum_, places_);
  return S_OK;
}

// Call it once per object: each call appends the rules again, so a second would leave six children
// instead of three.
HRESULT CNumericWithRangeValidator::Initialize(const QString& propertyName) {
  HRESULT hr = AddNumericRule(propertyName);
  if (SUCCEEDED(hr)) hr = AddBoundRules(propertyName);
  if (SUCCEEDED(hr)) hr = CCompositePropertyValidator::Initialize(propertyName);
  return hr;
}

HRESULT CNonZeroNumericWithRangeValidator::Initialize(const QString& propertyName) {
  HRESULT hr = AddNumericRule(propertyName);
  if (SUCCEEDED(hr)) {
    // Placed before the bounds, so 0 against a range of 1 to 10 is reported as zero rather than as
    // out of range.
    hr = AddValidator(new CNonZeroNumericRule(MiddleLayer(), vyMiddleLayerMessage::kZero), propertyName);
  }
  if (SUCCEEDED(hr)) hr = AddBoundRules(propertyName);
  // Calls the composite's Initialize directly, because the range class's own would add the numeric
  // and bound rules a second time.
  if (SUCCEEDED(hr)) hr = CCompositePropertyValidator::Initialize(propertyName);
  return hr;
}
