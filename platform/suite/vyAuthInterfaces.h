// User security: whether the current user holds a right.  Rights are named by
// the product code and the task number ("QZ:4010") and belong to a kind of
// right ("XS_TASK" for the tasks of an application).
#pragma once

#include "com/dispatch.h"

namespace vyAuthInterfaces {

struct ISecurity : IDispatch {
  // `allowed` is VARIANT_TRUE when the current user holds the right.
  // E_POINTER for a null `allowed`; E_INVALIDARG for an empty right or kind;
  // E_ACCESSDENIED, with error info, when the data folder has no rights
  // store (nobody holds any right there).
  virtual HRESULT HasAccess(BSTR right, BSTR kind, VARIANT_BOOL* allowed) = 0;
  // The user whose rights are tested.
  virtual HRESULT get_UserName(BSTR* name) = 0;
};

// Objects that test rights take the security manager through this.
struct IRequireSecurity : IDispatch {
  virtual HRESULT SetSecurityManager(ISecurity* security) = 0;
};

// The security manager's check of the credentials a user signs in with.
struct ICredentialCheck : IUnknown {
  // `answer` is 1 when the password is the user's, 0 otherwise.
  virtual HRESULT CheckCredentials(BSTR userName, BSTR password, long* answer) = 0;
};

}  // namespace vyAuthInterfaces

template <> inline constexpr IID IIDOf<vyAuthInterfaces::ICredentialCheck> = MakeGuid("2EF9C8D5-6BFD-4245-AC3D-8F6035C35783");
template <> inline constexpr IID IIDOf<vyAuthInterfaces::ISecurity> = MakeGuid("C524957F-822A-4E7E-88CF-329D630E5991");
template <> inline constexpr IID IIDOf<vyAuthInterfaces::IRequireSecurity> = MakeGuid("307F04F7-E973-45CC-BEBE-5EBEBD672752");
// Reached by its own interface pointer; nothing of it is called by name.
VY_DISPATCH_TABLE(vyAuthInterfaces::IRequireSecurity)

namespace vyAuthInterfaces {
inline constexpr GUID LIBID_vyAuthInterfaces = MakeGuid("A2250EEA-453A-49EB-81D8-95CF99EB11B3");
inline constexpr CLSID CLSID_Security = MakeGuid("D7E0A46B-1754-4870-B96D-8C7C76922223");
inline constexpr char kSecurityProgId[] = "vyAuth.Security";
// The kind of right of an application's tasks.
inline constexpr char kTaskRight[] = "XS_TASK";
}  // namespace vyAuthInterfaces

using vyAuthInterfaces::ISecurity;

VY_DISPATCH_TABLE(vyAuthInterfaces::ISecurity,
                  DispMethod<&vyAuthInterfaces::ISecurity::HasAccess>("HasAccess", 1).ResultAs(VT_BOOL),
                  DispGet<&vyAuthInterfaces::ISecurity::get_UserName>("UserName", 2))
