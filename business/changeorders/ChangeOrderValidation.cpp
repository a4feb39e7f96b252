// The validation of a change order: a value of one property at a time, and
// the whole order before it is saved (number, posting's number, job,
// contract, contract item, contacts, then its change events).
#include "business/changeorders/ChangeOrder.h"

#include "business/changeorders/ChangeOrderValidators.h"
#include "business/framework/ValidatorTables.h"
#include "core/suite/qztiming.h"

namespace {

using Tables = CValidatorTables<CChangeOrder>;
using PropertyValidatorMap = Tables::PropertyValidatorMap;
using ObjectValidatorList = Tables::ObjectValidatorList;

constexpr char kSource[] = "changeordervalidation";

HRESULT BuildPropertyValidators(PropertyValidatorMap& map) {
  HRESULT hr = Tables::AddComposite(map, "Number", new CO::CNumberValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "QZJobID", new CO::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "ContractID", new CO::CContractIDValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddComposite(map, "ContractItem", new CO::CContractItemValidator);
  return hr;
}

HRESULT BuildObjectValidators(ObjectValidatorList& list) {
  HRESULT hr = Tables::AddObjectValidator(list, "Number", new CO::CNumberValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "Number", new CO::CNumberPostApprovedValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "QZJobID", new CO::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "ContractID", new CO::CContractIDObjectValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "ContractItem", new CO::CContractItemValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "ToContact", new CO::CQZContactXMLValidator);
  if (SUCCEEDED(hr)) hr = Tables::AddObjectValidator(list, "FromContact", new CO::CQZContactXMLValidator);
  using ChangeEventsTest = CObjectCallbackValidator<CChangeOrder>;
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<ChangeEventsTest>(ChangeEventsTest::Test{&CChangeOrder::IsValid}));
  return hr;
}

}  // namespace

// A property without a validator takes any value.
HRESULT CChangeOrder::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                   IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::DoValidValueForPropertyTest", kSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::DoValidValueForPropertyTest()", [&] {
    return Tables::CheckPropertyValue<&BuildPropertyValidators>(*this, valid, name, value, failure);
  });
}

// The first validator that finds the order not valid ends the test.
HRESULT CChangeOrder::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::DoObjectIsValidTest", kSource);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::DoObjectIsValidTest()", [&] {
    return Tables::CheckObject<&BuildObjectValidators>(*this, valid, failure);
  });
}
