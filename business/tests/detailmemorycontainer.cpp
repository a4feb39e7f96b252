/*
 * Implements a detail class whose properties are read and written by name, and the memory
 * container that prefills and clones its members. A prefill set on the container is applied when a
 * member that is not yet persisted is added, and it arrives at the member's own PrefillProperty,
 * which records it before acting on it. Cloning the container passes its class data on through
 * TransferMemberData, where a test can also make it fail.
 */
#include "detailmemorycontainer.h"

#include "suite/dataaccess/vyValidationFailure.h"
#include "win/module.h"

namespace detailtest {

namespace {
// Only looks the module up, without a reference of its own, so the module has to stay loaded while
// the handle is in use.
HINSTANCE Alterwise() { return GetModuleHandleA("Alterwise"); }
}  // namespace

HINSTANCE CTestDetail::ResourceInstance() { return Alterwise(); }
HINSTANCE CTestDetailMemoryContainer::ResourceInstance() { return Alterwise(); }

const CDomainPropertySpecMapInfo& CTestDetail::GetDomainPropertySpecMap() {
  using T = CTestDetail;
  // Made on the first call and shared by all details. The names here are the ones the accessors
  // and prefills use.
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
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(map, "Contract", &T::get_Contract, &T::put_Contract);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// Both tests accept everything and leave the failure argument untouched, so a caller must look at
// `valid` first.
HRESULT CTestDetail::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure**) {
  *valid = VARIANT_TRUE;
  return S_OK;
}

HRESULT CTestDetail::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR, VARIANT, IValidationFailure**) {
  *valid = VARIANT_TRUE;
  return S_OK;
}

HRESULT CTestDetail::PrefillProperty(BSTR name, VARIANT value) {
  const QString property = QStringFromBSTR(name);
  CComVariant text;
  (void)text.ChangeType(VT_BSTR, &value);
  // Recorded as text before anything can fail, so a long 3 for ChangeEventID reads
  // "ChangeEventID=3". A value that has no text form leaves nothing after the equals sign.
  prefilled.append(property + u'=' + (text.vt == VT_BSTR ? QStringFromBSTR(text.bstrVal) : QString()));
  // Comes after the record, so a test sees that a refused prefill was tried, and before the put,
  // so the property keeps its value.
  if (refused.contains(property)) return E_FAIL;
  // A name the detail has no property for counts as success, so such a prefill does not fail the
  // member.
  if (!DomainProperty(name)) return S_OK;
  return PutProperty(name, value);
}

// Turns the name into both the method names and the lookup string, so the two cannot drift apart.
#define VY_TEST_PROPERTY(Name, Policy, V)                                     \
  HRESULT CTestDetail::get_##Name(V* v) {                                     \
    return GetTypedProperty<Policy>(#Name, v, "CTestDetail::get_" #Name "()"); \
  }                                                                           \
  HRESULT CTestDetail::put_##Name(V v) {                                      \
    return PutTypedProperty<Policy>(#Name, v, "CTestDetail::put_" #Name "()"); \
  }

// The policy and type in each line must agree with the property's entry in the map above.
VY_TEST_PROPERTY(ID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(QZJobID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(ChangeEventID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(Sequence, double_DomainPropertyPolicies, double)
VY_TEST_PROPERTY(Description, BSTR_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(Contract, BSTR_DomainPropertyPolicies, BSTR)

#undef VY_TEST_PROPERTY

HRESULT CTestDetailMemoryContainer::PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) {
  // Picks the set interface of this container and holds a reference for the length of the call.
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set(this);
  return SetPrefill(name, value, set, doNotUpdate);
}

HRESULT CTestDetailMemoryContainer::AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long) {
  VARIANT_BOOL persisted = VARIANT_FALSE;
  const HRESULT hr = object->IsPersisted(&persisted);
  if (FAILED(hr)) return hr;
  // A member that is already persisted keeps its stored values. For a new one, the result of the
  // prefills becomes the result of this call.
  return persisted == VARIANT_TRUE ? S_OK : ApplyPrefills(object);
}

HRESULT CTestDetailMemoryContainer::TransferMemberData(CTestDetailMemoryContainer* clone, ICETotaller* given) {
  // Checked before anything is written, so a failed transfer leaves the clone's data as it was.
  if (FAILED(transferResult)) return transferResult;
  clone->classData = classData;
  // The clone gets the totaller named in the call, not the one this container holds.
  clone->totaller = given;
  return S_OK;
}

}  // namespace detailtest
