// The validation of a commitment change order: its number and job one
// value at a time, and the whole order in a fixed order before it is saved
// (commitment, job, number, contacts, then its details).
#include "business/commitments/CommitmentCO.h"

#include "business/commitments/CommitmentCOValidators.h"
#include "business/framework/ObjectValidators.h"
#include "core/suite/qztiming.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using ObjectValidator = CObjectValidator<CCommitmentCO>;
using ObjectValidatorList = std::vector<std::unique_ptr<ObjectValidator>>;
using PropertyValidatorMap = std::map<QString, CCountedPtr<CCompositePropertyValidator>>;

constexpr long kNumberLength = 12;
constexpr double kHighestJob = 9999999999.0;
constexpr bool kReviseRuleOn = true, kReviseRuleOff = false;

// Built on first use and kept for the process.  A build that fails (a
// message server not there yet) is not kept, so the next use tries again.
template <class Built>
const Built* BuiltOnce(HRESULT (*build)(Built&), HRESULT* result) {
  static std::mutex mutex;
  static std::unique_ptr<Built> built;
  std::lock_guard<std::mutex> lock(mutex);
  *result = S_OK;
  if (built) return built.get();
  auto made = std::make_unique<Built>();
  *result = build(*made);
  if (FAILED(*result)) return nullptr;
  built = std::move(made);
  return built.get();
}

HRESULT AddComposite(PropertyValidatorMap& map, const char* name, CCompositePropertyValidator* validator) {
  CCountedPtr<CCompositePropertyValidator> held(validator);
  const HRESULT hr = validator->Initialize(QString::fromLatin1(name));
  if (SUCCEEDED(hr)) map.emplace(QString::fromLatin1(name), held);
  return hr;
}

HRESULT BuildPropertyValidators(PropertyValidatorMap& map) {
  HRESULT hr = AddComposite(map, "Number", new CCO::CNumberValidator(kNumberLength, kReviseRuleOff));
  if (SUCCEEDED(hr)) hr = AddComposite(map, "QZJobID", new CCO::CQZJobIDValidator(kHighestJob));
  return hr;
}

HRESULT AddObjectValidator(ObjectValidatorList& list, const char* name, CCompositePropertyValidator* validator) {
  list.push_back(std::make_unique<CObjectPropertyValidator<CCommitmentCO>>(validator, QString::fromLatin1(name)));
  return list.back()->Initialize();
}

HRESULT BuildObjectValidators(ObjectValidatorList& list) {
  HRESULT hr = AddObjectValidator(list, "Commitment", new CCO::CCommitmentValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "QZJobID", new CCO::CQZJobIDValidator(kHighestJob));
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "Number", new CCO::CNumberValidator(kNumberLength, kReviseRuleOn));
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "ToContact", new CCO::CContactXMLValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "FromContact", new CCO::CContactXMLValidator);
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<CObjectCallbackValidator<CCommitmentCO>>(&CCommitmentCO::AreDetailsValid));
  return hr;
}

}  // namespace

HRESULT CCommitmentCO::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                    IValidationFailure** failure) {
  qzTiming timing("CCommitmentCO::ValidatePropertyValue", __FILE__);
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::ValidatePropertyValue()", [&] {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const PropertyValidatorMap* map = BuiltOnce<PropertyValidatorMap>(&BuildPropertyValidators, &built);
    if (!map) return built;
    const auto found = map->find(QStringFromBSTR(name));
    if (found == map->end()) return S_OK;
    return found->second->IsValidValue(valid, &value, failure, GetUnknown());
  });
}

// The first validator that finds the order not valid ends the test.
HRESULT CCommitmentCO::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  qzTiming timing("CCommitmentCO::ValidateObject", __FILE__);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::ValidateObject()", [&] {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const ObjectValidatorList* list = BuiltOnce<ObjectValidatorList>(&BuildObjectValidators, &built);
    if (!list) return built;
    for (const auto& validator : *list) {
      ThrowIfFailed(validator->IsValid(valid, this, failure));
      if (*valid != VARIANT_TRUE) return S_OK;
    }
    return S_OK;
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
  return hr == kObjectRowNotFound || SUCCEEDED(hr) ? S_OK : hr;
}
