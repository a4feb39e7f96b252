// The validation of a change event: its checked properties one value at a
// time, and the whole event in a fixed order before it is saved.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEventValidators.h"
#include "business/framework/ObjectValidators.h"
#include "core/suite/qztiming.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using ObjectValidator = CObjectValidator<CChangeEvent>;
using ObjectValidatorList = std::vector<std::unique_ptr<ObjectValidator>>;
using PropertyValidatorMap = std::map<QString, CCountedPtr<CCompositePropertyValidator>>;

constexpr const char* kContactProperties[] = {"ToContact",          "FromContact",            "MiscContact",
                                              "InitiatedByContact", "ApprovalGivenByContact", "CcContacts"};

// Built on first use and kept for the process.  A build that fails (a
// message server not there yet) is not kept, so the next use tries again
// rather than leaving the properties unchecked for good.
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
  HRESULT hr = AddComposite(map, "Number", new CE::CNumberValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "QZJobID", new CE::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "Contract", new CE::CContractValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "ContractItem", new CE::CContractItemValidator);
  if (SUCCEEDED(hr)) hr = AddComposite(map, "Extra", new CE::CExtraValidator);
  return hr;
}

HRESULT AddObjectValidator(ObjectValidatorList& list, const char* name, CCompositePropertyValidator* validator) {
  list.push_back(std::make_unique<CObjectPropertyValidator<CChangeEvent>>(validator, QString::fromLatin1(name)));
  return list.back()->Initialize();
}

// The validity tests of the detail set, then of the add-on set: the first
// member found not valid answers for the event.
class CDetailsAndAddonsValidator : public ObjectValidator {
 public:
  HRESULT IsValid(VARIANT_BOOL* valid, CChangeEvent* event, IValidationFailure** failure) override {
    static constexpr char kMethod[] = "CChangeEvent::AreDetailsAndAddonsValid()";
    if (!valid || !failure || !event) {
      return CChangeEvent::ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer,
                                                                kMethod);
    }
    *failure = nullptr;
    *valid = VARIANT_FALSE;
    // A limited event holds no children.
    if (event->IsLimited()) {
      *valid = VARIANT_TRUE;
      return S_OK;
    }
    CComPtr<ICEDetailMemoryContainer> details;
    if (FAILED(event->GetDetailContainer(&details)) || !details) {
      return CChangeEvent::ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::IsValid - QI for spDetailMemorySet on detail memory container failed."),
          kMethod);
    }
    HRESULT hr = details->DoDetailSetIsValidTest(failure, valid);
    if (FAILED(hr) || *valid != VARIANT_TRUE) return hr;
    CComPtr<IAddonMemoryContainer> addons;
    if (FAILED(event->GetAddonContainer(&addons)) || !addons) {
      return CChangeEvent::ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::IsValid - QI for spAddonMemorySet on add-on memory container failed."),
          kMethod);
    }
    return addons->DoAddonSetIsValidSet(failure, valid);
  }
};

HRESULT BuildObjectValidators(ObjectValidatorList& list) {
  HRESULT hr = AddObjectValidator(list, "QZJobID", new CE::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "Number", new CE::CNumberValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "Extra", new CE::CExtraValidator);
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "Contract", new CE::CContractValidator(true));
  if (SUCCEEDED(hr)) hr = AddObjectValidator(list, "ContractItem", new CE::CContractItemValidator);
  for (const char* contact : kContactProperties) {
    if (SUCCEEDED(hr)) hr = AddObjectValidator(list, contact, new CE::CContactsValidator);
  }
  // The completeness for sending transactions comes before this once the
  // transactions are built.
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<CDetailsAndAddonsValidator>());
  return hr;
}

}  // namespace

HRESULT CChangeEvent::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                   IValidationFailure** failure) {
  qzTiming timing("CChangeEvent::ValidatePropertyValue", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ValidatePropertyValue()", [&] {
    *valid = VARIANT_TRUE;
    HRESULT built = S_OK;
    const PropertyValidatorMap* map = BuiltOnce<PropertyValidatorMap>(&BuildPropertyValidators, &built);
    if (!map) return built;
    const auto found = map->find(QStringFromBSTR(name));
    if (found == map->end()) return S_OK;
    return found->second->IsValidValue(valid, &value, failure, GetUnknown());
  });
}

// The first validator that finds the event not valid ends the test.
HRESULT CChangeEvent::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  qzTiming timing("CChangeEvent::ValidateObject", __FILE__);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ValidateObject()", [&] {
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

