// The validation of a commitment change order: its number and job one
// value at a time, and the whole order in a fixed order before it is saved
// (commitment, job, number, contacts, then its details).
#include "business/commitments/CommitmentCO.h"

#include "business/commitments/CommitmentCOValidators.h"
#include "business/framework/ValidatorTables.h"
#include "core/suite/qztiming.h"

namespace {

using CommitmentCOTables = CValidatorTables<CCommitmentCO>;

// The one length limit for the number. Both tables below pass it to CNumberValidator, so a number
// checked on its own and one checked with the whole order meet the same limit.
constexpr long kNumberLength = 12;
constexpr double kHighestJob = 9999999999.0;
// Off in the check of a single value, on in the check of the whole order. An empty number can thus
// be set while the order is still being filled in, and is refused at the whole check if the order
// revises its commitment.
constexpr bool kReviseRuleOn = true, kReviseRuleOff = false;

// Commitment and the two contacts have no entry here; they are tested with the whole order.
HRESULT BuildCommitmentCOPropertyValidators(CommitmentCOTables::PropertyValidatorMap& map) {
  HRESULT hr = CommitmentCOTables::AddComposite(map, "Number", new CCO::CNumberValidator(kNumberLength, kReviseRuleOff));
  if (SUCCEEDED(hr)) hr = CommitmentCOTables::AddComposite(map, "QZJobID", new CCO::CQZJobIDValidator(kHighestJob));
  return hr;
}

// The order of the calls is the order of the tests, so an order with neither a commitment nor a
// number is reported for its commitment. The number follows the commitment because its uniqueness
// is looked up with the stored commitment.
HRESULT BuildCommitmentCOObjectValidators(CommitmentCOTables::ObjectValidatorList& list) {
  HRESULT hr = CommitmentCOTables::AddObjectValidator(list, "Commitment", new CCO::CCommitmentValidator);
  if (SUCCEEDED(hr)) hr = CommitmentCOTables::AddObjectValidator(list, "QZJobID", new CCO::CQZJobIDValidator(kHighestJob));
  if (SUCCEEDED(hr)) hr = CommitmentCOTables::AddObjectValidator(list, "Number", new CCO::CNumberValidator(kNumberLength, kReviseRuleOn));
  if (SUCCEEDED(hr)) hr = CommitmentCOTables::AddObjectValidator(list, "ToContact", new CCO::CContactXMLValidator);
  if (SUCCEEDED(hr)) hr = CommitmentCOTables::AddObjectValidator(list, "FromContact", new CCO::CContactXMLValidator);
  // Not a property's validator but a call back into the order, which tests its own details. It
  // goes in last, once the validators of the order's own values are in the list.
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<CObjectCallbackValidator<CCommitmentCO>>(&CCommitmentCO::AreDetailsValid));
  return hr;
}

}  // namespace

HRESULT CCommitmentCO::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                    IValidationFailure** failure) {
  qzTiming timing("CCommitmentCO::ValidatePropertyValue", __FILE__);
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::ValidatePropertyValue()", [&] {
    return CommitmentCOTables::CheckPropertyValue<&BuildCommitmentCOPropertyValidators>(*this, valid, name, value, failure);
  });
}

// The first validator that finds the order not valid ends the test.
HRESULT CCommitmentCO::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  qzTiming timing("CCommitmentCO::ValidateObject", __FILE__);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::ValidateObject()", [&] {
    return CommitmentCOTables::CheckObject<&BuildCommitmentCOObjectValidators>(*this, valid, failure);
  });
}

// Whether job costing has the commitment.
HRESULT CCommitmentCO::DoesCommitmentExist(BSTR commitment, VARIANT_BOOL* exists) {
  *exists = VARIANT_FALSE;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set;
  ThrowIfFailed(_GetCommitmentSet(&set));
  CComPtr<IUnknown> found;
  const HRESULT hr = FindInSet(set, u"CommitmentID", CComVariant(commitment), &found);
  if (hr == S_OK) *exists = VARIANT_TRUE;
  // A missing row is an answer, not an error: the caller gets S_OK with VARIANT_FALSE. Other
  // failures go back as they are, so a look-up that broke down isn't taken for a commitment that
  // doesn't exist.
  return hr == kObjectRowNotFound || SUCCEEDED(hr) ? S_OK : hr;
}
