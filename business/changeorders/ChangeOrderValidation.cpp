// The validation of a change order: a value of one property at a time, and
// the whole order before it is saved (number, posting's number, job,
// contract, contract item, contacts, then its change events).
#include "business/changeorders/ChangeOrder.h"

#include "business/changeorders/ChangeOrderValidators.h"
#include "business/framework/ClassValidators.h"
#include "core/suite/qztiming.h"

namespace {

using namespace classvalidators;
using ObjectValidators = ObjectValidatorList<CChangeOrder>;

constexpr char kSource[] = "changeordervalidation";

HRESULT BuildPropertyValidators(PropertyValidatorMap& map) {
  HRESULT hr = AddComposite(map, "Number", new CO::CNumberValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "QZJobID", new CO::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "ContractID", new CO::CContractIDValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "ContractItem", new CO::CContractItemValidator);
  return hr;
}

HRESULT BuildObjectValidators(ObjectValidators& list) {
  HRESULT hr = AddObjectValidator(list, "Number", new CO::CNumberValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "Number", new CO::CNumberPostApprovedValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "QZJobID", new CO::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "ContractID", new CO::CContractIDObjectValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "ContractItem", new CO::CContractItemValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "ToContact", new CO::CQZContactXMLValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "FromContact", new CO::CQZContactXMLValidator);
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<CObjectCallbackValidator<CChangeOrder>>(&CChangeOrder::IsValid));
  return hr;
}

}  // namespace

// A property without a validator takes any value.
HRESULT CChangeOrder::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                   IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::DoValidValueForPropertyTest", kSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::DoValidValueForPropertyTest()", [&] {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const PropertyValidatorMap* map = BuiltOnce<CChangeOrder>(&BuildPropertyValidators, &built);
    if (!map) return built;
    const auto found = map->find(QStringFromBSTR(name));
    if (found == map->end()) return S_OK;
    return found->second->IsValidValue(valid, &value, failure, GetUnknown());
  });
}

// The first validator that finds the order not valid ends the test.
HRESULT CChangeOrder::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::DoObjectIsValidTest", kSource);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::DoObjectIsValidTest()", [&] {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const ObjectValidators* list = BuiltOnce<CChangeOrder>(&BuildObjectValidators, &built);
    if (!list) return built;
    for (const auto& validator : *list) {
      ThrowIfFailed(validator->IsValid(valid, this, failure));
      if (*valid != VARIANT_TRUE) return S_OK;
    }
    return S_OK;
  });
}
