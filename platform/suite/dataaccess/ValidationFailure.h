// The validation-failure object of the suite's middle layer: four values,
// kept as they were given (a null text stays null).
#pragma once

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "suite/dataaccess/vyMiddleLayerLib.h"
#include "suite/dataaccess/vyValidationFailure.h"
#include "suite/registration.h"

// The setters are independent of each other and check nothing but memory, so a half-filled object
// is possible: one just created answers code 0 and an empty variant.
class CValidationFailure
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CValidationFailure, &vyMiddleLayer::CLSID_ValidationFailure>,
      public IDispatchImpl<vyMiddleLayer::IValidationFailure, &IIDOf<vyMiddleLayer::IValidationFailure>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayer::CLSID_ValidationFailure, vyMiddleLayer::kValidationFailureProgId,
                              "Validation Failure")
  VY_COM_INTERFACES(CValidationFailure, VY_COM_ENTRY(vyMiddleLayer::IValidationFailure),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IValidationFailure))

  HRESULT get_Code(long* code) override;
  HRESULT put_Code(long code) override;
  HRESULT get_Description(BSTR* description) override;
  HRESULT put_Description(BSTR description) override;
  // The returned string is a copy that the caller frees with SysFreeString.
  HRESULT get_PropertyName(BSTR* name) override;
  HRESULT put_PropertyName(BSTR name) override;
  // Overwrites the target without clearing it, so a caller must release an old value first.
  HRESULT get_PropertyValue(VARIANT* value) override;
  // Passed by value, yet the caller still owns what the VARIANT holds; the object takes its own
  // copy.
  HRESULT put_PropertyValue(VARIANT value) override;

 private:
  long code_ = 0;
  CComBSTR description_;
  CComBSTR propertyName_;
  CComVariant propertyValue_;
};
