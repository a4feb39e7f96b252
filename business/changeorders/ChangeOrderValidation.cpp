// The validation of a change order: a value of one property at a time, and
// the whole order before it is saved (number, posting's number, job,
// contract, contract item, contacts, then its change events).
#include "business/changeorders/ChangeOrder.h"

#include "business/changeorders/ChangeOrderValidators.h"
#include "business/framework/ValidatorTables.h"
#include "core/suite/qztiming.h"

namespace {

using ChangeOrderTables = CValidatorTables<CChangeOrder>;

constexpr char kChangeOrderValidationSource[] = "changeordervalidation";

// The rules for one value as it is entered. ToContact and FromContact have no entry, so they are
// checked only with the whole order. ContractID uses the validator without the "required" rule, so
// a blank contract is not refused as missing here. The first registration that fails keeps its
// result and skips the rest.
HRESULT BuildChangeOrderPropertyValidators(ChangeOrderTables::PropertyValidatorMap& map) {
  HRESULT hr = ChangeOrderTables::AddComposite(map, "Number", new CO::CNumberValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddComposite(map, "QZJobID", new CO::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddComposite(map, "ContractID", new CO::CContractIDValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddComposite(map, "ContractItem", new CO::CContractItemValidator);
  return hr;
}

// The list order decides which fault the user sees: with both a bad job and a bad contract item,
// the job is reported. Number may stand twice because this is a list; the second entry asks for a
// number on a posted order, which the single-value table leaves out.
HRESULT BuildChangeOrderObjectValidators(ChangeOrderTables::ObjectValidatorList& list) {
  HRESULT hr = ChangeOrderTables::AddObjectValidator(list, "Number", new CO::CNumberValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddObjectValidator(list, "Number", new CO::CNumberPostApprovedValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddObjectValidator(list, "QZJobID", new CO::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddObjectValidator(list, "ContractID", new CO::CContractIDObjectValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddObjectValidator(list, "ContractItem", new CO::CContractItemValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddObjectValidator(list, "ToContact", new CO::CQZContactXMLValidator);
  if (SUCCEEDED(hr)) hr = ChangeOrderTables::AddObjectValidator(list, "FromContact", new CO::CQZContactXMLValidator);
  using ChangeEventsTest = CObjectCallbackValidator<CChangeOrder>;
  // The order's own IsValid is wrapped as a validator and placed last, so it is reached only when
  // the property checks before it have passed.
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<ChangeEventsTest>(ChangeEventsTest::Test{&CChangeOrder::IsValid}));
  return hr;
}

}  // namespace

// A property without a validator takes any value.
HRESULT CChangeOrder::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                   IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::DoValidValueForPropertyTest", kChangeOrderValidationSource);
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::DoValidValueForPropertyTest()", [&] {
    // The builder is a template argument, so the table type knows at compile time which function
    // fills the map.
    return ChangeOrderTables::CheckPropertyValue<&BuildChangeOrderPropertyValidators>(*this, valid, name, value, failure);
  });
}

// The first validator that finds the order not valid ends the test.
HRESULT CChangeOrder::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  const qzTiming timing("CChangeOrder::DoObjectIsValidTest", kChangeOrderValidationSource);
  // Checked before RunReported, so a missing out pointer returns E_POINTER without an error
  // report.
  if (!valid || !failure) return E_POINTER;
  return RunReported<CChangeOrder, IChangeOrder>("CChangeOrder::DoObjectIsValidTest()", [&] {
    return ChangeOrderTables::CheckObject<&BuildChangeOrderObjectValidators>(*this, valid, failure);
  });
}
