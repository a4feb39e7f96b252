// Validators of a whole business object: each class keeps a list of them,
// built once, and its validity test asks each in turn.
#pragma once

#include "business/framework/PropertyValidators.h"

template <class T>
class CObjectValidator {
 public:
  virtual ~CObjectValidator() = default;
  [[nodiscard]] virtual HRESULT Initialize() { return S_OK; }
  [[nodiscard]] virtual HRESULT IsValid(VARIANT_BOOL* valid, T* object, IValidationFailure** failure) = 0;
};

// The current value of one property, checked by that property's composite.
// T gives:  HRESULT GetDomainPropertyValue(const QString& name, VARIANT* value);
template <class T>
class CObjectPropertyValidator : public CObjectValidator<T> {
 public:
  // Takes ownership of `validator`.
  CObjectPropertyValidator(CCompositePropertyValidator* validator, QString propertyName)
      : propertyName_(std::move(propertyName)), validator_(validator) {}

  HRESULT Initialize() override { return validator_->Initialize(propertyName_); }
  HRESULT IsValid(VARIANT_BOOL* valid, T* object, IValidationFailure** failure) override {
    if (!object) return E_POINTER;
    CComVariant value;
    const HRESULT hr = object->GetDomainPropertyValue(propertyName_, &value);
    if (FAILED(hr)) return hr;
    return validator_->IsValidValue(valid, &value, failure, object->GetUnknown());
  }

 private:
  QString propertyName_;
  CCountedPtr<CCompositePropertyValidator> validator_;
};

// A test of the business class's own: a member of T called with (valid,
// failure).
template <class T>
class CObjectCallbackValidator : public CObjectValidator<T> {
 public:
  using Test = HRESULT (T::*)(VARIANT_BOOL* valid, IValidationFailure** failure);
  explicit CObjectCallbackValidator(Test test) : test_(test) {}

  HRESULT IsValid(VARIANT_BOOL* valid, T* object, IValidationFailure** failure) override {
    if (!object) return E_POINTER;
    return (object->*test_)(valid, failure);
  }

 private:
  Test test_;
};
