/*
 * Gives the test add-on its property table, its validity tests and its typed accessors. The table
 * ties each property name to a getter and a setter, and the accessors pass the same name on to
 * GetTypedProperty or PutTypedProperty. A name must therefore be spelled alike in the table and in
 * the macro lines at the end.
 */
#include "addoncontainer.h"

#include "suite/dataaccess/vyValidationFailure.h"
#include "win/module.h"

namespace containertest {

HINSTANCE CTestAddon::ResourceInstance() { return GetModuleHandleA("Alterwise"); }
HINSTANCE CTestAddonIterator::ResourceInstance() { return GetModuleHandleA("Alterwise"); }
HINSTANCE CTestAddonContainer::ResourceInstance() { return GetModuleHandleA("Alterwise"); }

const CDomainPropertySpecMapInfo& CTestAddon::GetDomainPropertySpecMap() {
  using T = CTestAddon;
  // Built by the lambda on the first call and shared by all objects of the class afterwards. C++
  // makes this initialization safe across threads, and the returned reference stays good until the
  // program ends.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    AddDomainPropertySpec<T, long_DomainPropertyPolicies>(map, "ID", &T::get_ID, &T::put_ID)
        .SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    AddDomainPropertySpec<T, long_DomainPropertyPolicies>(map, "QZJobID", &T::get_QZJobID, &T::put_QZJobID);
    AddDomainPropertySpec<T, long_DomainPropertyPolicies>(map, "ChangeEventID", &T::get_ChangeEventID,
                                                          &T::put_ChangeEventID);
    AddDomainPropertySpec<T, double_DomainPropertyPolicies>(map, "Sequence", &T::get_Sequence, &T::put_Sequence);
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(map, "Description", &T::get_Description,
                                                          &T::put_Description);
    // Outside the default access mask: only a set whose category has bit 1 reaches it.
    AddDomainPropertySpec<T, double_DomainPropertyPolicies>(map, "Price", &T::get_Price, &T::put_Price, 0x0001);
    // Must repeat the name of a spec above; ID is also the only one given pass flags here.
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

HRESULT CTestAddon::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  CComVariant description;
  HRESULT hr = GetDomainPropertyValue(QStringLiteral("Description"), &description);
  // The type is tested before bstrVal is read, as the union holds a string only for VT_BSTR. A
  // null or empty variant and a string of length 0 are invalid, while a single blank has length 1
  // and passes.
  if (FAILED(hr)) return hr;
  *valid = description.vt == VT_BSTR && SysStringLen(description.bstrVal) > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  if (*valid == VARIANT_TRUE) return S_OK;
  CComPtr<IValidationFailure> made;
  hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  made->put_Code(1);
  made->put_Description(CComBSTR(QStringLiteral("A description is required.")));
  made->put_PropertyName(CComBSTR(QStringLiteral("Description")));
  *failure = made.Detach();
  // An invalid object still gives S_OK: the verdict is in *valid, and an error code means the test
  // itself could not be carried out. The caller now owns the failure object.
  return S_OK;
}

HRESULT CTestAddon::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR, VARIANT, IValidationFailure**) {
  *valid = VARIANT_TRUE;
  return S_OK;
}

// For ID the macro makes get_ID and put_ID, which pass "ID" and a method name such as
// "CTestAddon::get_ID()", joined from adjacent literals.
#define VY_TEST_PROPERTY(Name, Policy, V)                                              \
  HRESULT CTestAddon::get_##Name(V* v) {                                                \
    return GetTypedProperty<Policy>(#Name, v, "CTestAddon::get_" #Name "()");           \
  }                                                                                    \
  HRESULT CTestAddon::put_##Name(V v) {                                                 \
    return PutTypedProperty<Policy>(#Name, v, "CTestAddon::put_" #Name "()");           \
  }

VY_TEST_PROPERTY(ID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(QZJobID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(ChangeEventID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(Sequence, double_DomainPropertyPolicies, double)
VY_TEST_PROPERTY(Description, BSTR_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(Price, double_DomainPropertyPolicies, double)

#undef VY_TEST_PROPERTY

}  // namespace containertest
