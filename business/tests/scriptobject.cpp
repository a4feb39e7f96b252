/*
 * Drives a COM object late bound, by member name. Get, Put and Call differ only in the kind of
 * call and the arguments they hand to Invoke, which finds the DISPID through IdOf, makes the call
 * and folds the outcome into one HRESULT and an optional text. The one piece of state is the
 * IDispatch pointer taken at construction; without it the calls answer E_NOINTERFACE.
 */
#include "scriptobject.h"

#include "com/bstr.h"

#include <vector>

namespace scripttest {

ScriptObject::ScriptObject(IUnknown* object) {
  // The result can be dropped because a failed QueryInterface leaves the pointer null, which the
  // later calls test.
  if (object) (void)object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&dispatch_));
}

HRESULT ScriptObject::Get(const char* name, VARIANT* value, QString* error) const {
  return Invoke(name, DISPATCH_PROPERTYGET, {}, value, error);
}

HRESULT ScriptObject::Put(const char* name, const VARIANT& value, QString* error) const {
  return Invoke(name, DISPATCH_PROPERTYPUT, {CComVariant(value)}, nullptr, error);
}

HRESULT ScriptObject::Call(const char* name, std::initializer_list<CComVariant> arguments, VARIANT* result,
                           QString* error) const {
  return Invoke(name, DISPATCH_METHOD, arguments, result, error);
}

HRESULT ScriptObject::IdOf(const char* name, DISPID* id) const {
  if (!dispatch_) return E_NOINTERFACE;
  // GetIDsOfNames takes non-const text, hence the writable copy.
  std::u16string text = QString::fromLatin1(name).toStdU16String();
  LPOLESTR names[] = {text.data()};
  return dispatch_->GetIDsOfNames(GUID_NULL, names, 1, 0, id);
}

HRESULT ScriptObject::Invoke(const char* name, WORD kind, std::initializer_list<CComVariant> arguments,
                             VARIANT* result, QString* error) const {
  if (!dispatch_) return E_NOINTERFACE;
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = IdOf(name, &id);
  if (FAILED(hr)) {
    if (error) *error = QStringLiteral("no member %1").arg(QString::fromLatin1(name));
    return hr;
  }
  // The arguments travel last first; a property's new value is named.
  std::vector<VARIANT> reversed(std::rbegin(arguments), std::rend(arguments));
  DISPID putId = DISPID_PROPERTYPUT;
  // The reversed VARIANTs are plain copies that own nothing; `arguments` keeps their strings and
  // objects alive during the call.
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception{};
  hr = dispatch_->Invoke(id, GUID_NULL, 0, kind, &params, result, &exception, nullptr);
  // The object's own HRESULT is in scode and must replace the general code before the failure
  // test.
  if (hr == DISP_E_EXCEPTION) hr = exception.scode;
  if (FAILED(hr) && error) {
    *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(name), QStringFromBSTR(exception.bstrDescription));
  }
  // The caller owns these strings; SysFreeString accepts null.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

CComVariant ByReference(VARIANT* variable) {
  CComVariant reference;
  // A by-reference variant does not own its target, so `variable` must outlive it.
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = variable;
  return reference;
}

}  // namespace scripttest
