// The middle layer's validation failure: what a business object hands back
// when a value or the object itself is not valid -- a failure code, the
// message, the property and the value that failed.
#pragma once

#include "com/dispatch.h"

namespace vyMiddleLayer {

struct IValidationFailure : IDispatch {
  virtual HRESULT get_Code(long* code) = 0;
  virtual HRESULT put_Code(long code) = 0;
  virtual HRESULT get_Description(BSTR* description) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  virtual HRESULT get_PropertyName(BSTR* name) = 0;
  virtual HRESULT put_PropertyName(BSTR name) = 0;
  virtual HRESULT get_PropertyValue(VARIANT* value) = 0;
  virtual HRESULT put_PropertyValue(VARIANT value) = 0;
};

}  // namespace vyMiddleLayer

template <> inline constexpr IID IIDOf<vyMiddleLayer::IValidationFailure> = MakeGuid("A0F7C764-E6C0-4DA9-B8F8-B6334314C70B");

namespace vyMiddleLayer {
inline constexpr CLSID CLSID_ValidationFailure = MakeGuid("79E97D97-4301-4530-82C4-71F8F004B0BA");
inline constexpr char kValidationFailureProgId[] = "Brackwater.MiddleLayer.ValidationFailure";
}  // namespace vyMiddleLayer

using vyMiddleLayer::IValidationFailure;

VY_DISPATCH_TABLE(vyMiddleLayer::IValidationFailure,
                  DispGet<&vyMiddleLayer::IValidationFailure::get_Code>("Code", 1),
                  DispPut<&vyMiddleLayer::IValidationFailure::put_Code>("Code", 1),
                  DispGet<&vyMiddleLayer::IValidationFailure::get_Description>("Description", 2),
                  DispPut<&vyMiddleLayer::IValidationFailure::put_Description>("Description", 2),
                  DispGet<&vyMiddleLayer::IValidationFailure::get_PropertyName>("PropertyName", 3),
                  DispPut<&vyMiddleLayer::IValidationFailure::put_PropertyName>("PropertyName", 3),
                  DispGet<&vyMiddleLayer::IValidationFailure::get_PropertyValue>("PropertyValue", 4),
                  DispPut<&vyMiddleLayer::IValidationFailure::put_PropertyValue>("PropertyValue", 4))
