// An object as a script sees it: members reached by name alone through
// IDispatch (GetIDsOfNames, then Invoke), arguments and results as VARIANTs.
// A failed call says what the object reported.
#pragma once

#include "com/dispatch.h"
#include "com/ptr.h"
#include "com/variant.h"

#include <QString>
#include <initializer_list>

namespace scripttest {

class ScriptObject {
 public:
  ScriptObject() = default;
  explicit ScriptObject(IUnknown* object);

  explicit operator bool() const { return dispatch_ != nullptr; }
  IDispatch* Dispatch() const { return dispatch_; }

  // The DISPID a script's call of `name` uses.
  HRESULT IdOf(const char* name, DISPID* id) const;
  // Each answers the HRESULT of the call; `error` gets what the object
  // reported when it failed.
  HRESULT Get(const char* name, VARIANT* value, QString* error = nullptr) const;
  HRESULT Put(const char* name, const VARIANT& value, QString* error = nullptr) const;
  HRESULT Call(const char* name, std::initializer_list<CComVariant> arguments, VARIANT* result = nullptr,
               QString* error = nullptr) const;

 private:
  HRESULT Invoke(const char* name, WORD kind, std::initializer_list<CComVariant> arguments, VARIANT* result,
                 QString* error) const;

  CComPtr<IDispatch> dispatch_;
};

// A script's variable handed to a member by reference, as a script passes
// one for an out argument: the member writes its value into `variable`.
CComVariant ByReference(VARIANT* variable);

}  // namespace scripttest
