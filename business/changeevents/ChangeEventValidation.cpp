// The validation of a change event: its checked properties one value at a
// time, and the whole event in a fixed order before it is saved.
#include "business/changeevents/ChangeEvent.h"

#include "business/changeevents/ChangeEventValidators.h"
#include "business/framework/ValidatorTables.h"
#include "core/suite/qztiming.h"

namespace {

using Tables = CValidatorTables<CChangeEvent>;
using PropertyValidatorMap = Tables::PropertyValidatorMap;
using ObjectValidatorList = Tables::ObjectValidatorList;

constexpr const char* kContactProperties[] = {"ToContact",          "FromContact",            "MiscContact",
                                              "InitiatedByContact", "ApprovalGivenByContact", "CcContacts"};

HRESULT BuildPropertyValidators(PropertyValidatorMap& map) {
  HRESULT hr = Tables::AddComposite(map, "Number", new CE::CNumberValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "QZJobID", new CE::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "Contract", new CE::CContractValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "ContractItem", new CE::CContractItemValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "Extra", new CE::CExtraValidator);
  return hr;
}

HRESULT BuildObjectValidators(ObjectValidatorList& list) {
  HRESULT hr = Tables::AddObjectValidator(list, "QZJobID", new CE::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "Number", new CE::CNumberValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "Extra", new CE::CExtraValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "Contract", new CE::CContractValidator(true));
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "ContractItem", new CE::CContractItemValidator);
  for (const char* contact : kContactProperties) {
    if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, contact, new CE::CContactsValidator);
  }
  return hr;
}

}  // namespace

HRESULT CChangeEvent::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                   IValidationFailure** failure) {
  qzTiming timing("CChangeEvent::ValidatePropertyValue", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ValidatePropertyValue()", [&] {
    return Tables::CheckPropertyValue<&BuildPropertyValidators>(*this, valid, name, value, failure);
  });
}

// The first validator that finds the event not valid ends the test.
HRESULT CChangeEvent::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  qzTiming timing("CChangeEvent::ValidateObject", __FILE__);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ValidateObject()", [&] {
    return Tables::CheckObject<&BuildObjectValidators>(*this, valid, failure);
  });
}
