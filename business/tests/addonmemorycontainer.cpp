/*
 * Answers the framework's hooks from fields that a test sets: saves and deletes are looked up by
 * add-on id, and the set counts as invalid once a failure description is given.
 */
#include "addonmemorycontainer.h"

#include "suite/dataaccess/vyValidationFailure.h"
#include "win/module.h"

namespace containertest {

HINSTANCE CTestAddonMemoryContainer::ResourceInstance() { return GetModuleHandleA("Alterwise"); }

namespace {

// Answers 0 for a null object or one without ITestAddon, so an id of 0 in either set matches those
// too.
LONG ObjectIdOf(vyMiddleLayerBusiness::IPersistentObject* object) {
  LONG id = 0;
  if (CComQIPtr<ITestAddon> addon{object}) addon->get_ID(&id);
  return id;
}

}  // namespace

HRESULT CTestAddonMemoryContainer::BeforeSave(vyMiddleLayerBusiness::IPersistentObject* object) {
  // S_FALSE is still a success code that FAILED() lets through, while the E_FAIL of the delete
  // hook is an error.
  return skippedSaves.count(ObjectIdOf(object)) ? S_FALSE : S_OK;
}

HRESULT CTestAddonMemoryContainer::BeforeDelete(vyMiddleLayerBusiness::IPersistentObject* object) {
  return failingDeletes.count(ObjectIdOf(object)) ? E_FAIL : S_OK;
}

HRESULT CTestAddonMemoryContainer::DoSetIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  *valid = VARIANT_TRUE;
  // On this path *failure is left as the caller set it.
  if (invalidDescription.isEmpty()) return S_OK;
  *valid = VARIANT_FALSE;
  CComPtr<IValidationFailure> made;
  const HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  made->put_Description(CComBSTR(invalidDescription));
  made->put_PropertyName(CComBSTR(invalidProperty));
  *failure = made.Detach();
  return S_OK;
}

HRESULT CTestAddonMemoryContainer::AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject*, long) {
  ++added;
  return S_OK;
}

}  // namespace containertest
