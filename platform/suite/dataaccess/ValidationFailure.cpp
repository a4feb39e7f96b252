/*
 * Stores and returns the four values of a validation failure, copying texts on the way in and out
 * so that caller and object each free their own.
 */
#include "suite/dataaccess/ValidationFailure.h"

HRESULT CValidationFailure::get_Code(long* code) {
  if (!code) return E_POINTER;
  *code = code_;
  return S_OK;
}

HRESULT CValidationFailure::put_Code(long code) {
  code_ = code;
  return S_OK;
}

HRESULT CValidationFailure::get_Description(BSTR* description) {
  if (!description) return E_POINTER;
  return description_.CopyTo(description);
}

HRESULT CValidationFailure::put_Description(BSTR description) {
  description_ = description;
  // A null here after a non-null text means that the copy could not be allocated.
  return (description && !description_) ? E_OUTOFMEMORY : S_OK;
}

HRESULT CValidationFailure::get_PropertyName(BSTR* name) {
  if (!name) return E_POINTER;
  return propertyName_.CopyTo(name);
}

HRESULT CValidationFailure::put_PropertyName(BSTR name) {
  propertyName_ = name;
  return (name && !propertyName_) ? E_OUTOFMEMORY : S_OK;
}

HRESULT CValidationFailure::get_PropertyValue(VARIANT* value) {
  if (!value) return E_POINTER;
  // The caller's VARIANT may be uninitialised, and VariantCopy first clears its target, so a stray
  // vt there would be freed as if it were real.
  VariantInit(value);
  return VariantCopy(value, &propertyValue_);
}

// VariantCopyInd follows a VT_BYREF argument, so the object keeps the value itself and not a
// pointer to the caller's variable.
HRESULT CValidationFailure::put_PropertyValue(VARIANT value) { return VariantCopyInd(&propertyValue_, &value); }
