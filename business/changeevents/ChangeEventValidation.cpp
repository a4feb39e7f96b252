// The validation of a change event: its checked properties one value at a
// time, and the whole event in a fixed order before it is saved.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEventValidators.h"
#include "business/framework/ValidatorTables.h"
#include "core/suite/qztiming.h"
#include "suite/jobcostdata/store.h"

namespace {

using ChangeEventTables = CValidatorTables<CChangeEvent>;

using changeevents::kContactProperties;

HRESULT BuildChangeEventPropertyValidators(ChangeEventTables::PropertyValidatorMap& map) {
  HRESULT hr = ChangeEventTables::AddComposite(map, "Number", new CE::CNumberValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddComposite(map, "QZJobID", new CE::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddComposite(map, "Contract", new CE::CContractValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddComposite(map, "ContractItem", new CE::CContractItemValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddComposite(map, "Extra", new CE::CExtraValidator);
  return hr;
}

// The validity tests of the detail set, then of the add-on set: the first
// member found not valid answers for the event.
class CDetailsAndAddonsValidator : public CObjectValidator<CChangeEvent> {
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

// Whether the details and add-ons can carry the transactions a save sends.
class CSendingTransactionsValidator : public CObjectValidator<CChangeEvent> {
 public:
  HRESULT IsValid(VARIANT_BOOL* valid, CChangeEvent* event, IValidationFailure** failure) override {
    if (!event) return E_FAIL;
    // A limited event holds no children.
    if (event->IsLimited()) {
      if (valid) *valid = VARIANT_TRUE;
      return valid ? S_OK : E_POINTER;
    }
    return event->AreDetailsAndAddonsValidForSendingTransactions(valid, failure);
  }
};

HRESULT BuildChangeEventObjectValidators(ChangeEventTables::ObjectValidatorList& list) {
  HRESULT hr = ChangeEventTables::AddObjectValidator(list, "QZJobID", new CE::CQZJobIDValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddObjectValidator(list, "Number", new CE::CNumberValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddObjectValidator(list, "Extra", new CE::CExtraValidator);
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddObjectValidator(list, "Contract", new CE::CContractValidator(true));
  if (SUCCEEDED(hr)) hr = ChangeEventTables::AddObjectValidator(list, "ContractItem", new CE::CContractItemValidator);
  for (const char* contact : kContactProperties) {
    if (SUCCEEDED(hr)) hr = ChangeEventTables::AddObjectValidator(list, contact, new CE::CContactsValidator);
  }
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<CSendingTransactionsValidator>());
  if (SUCCEEDED(hr)) list.push_back(std::make_unique<CDetailsAndAddonsValidator>());
  return hr;
}

}  // namespace

HRESULT CChangeEvent::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                   IValidationFailure** failure) {
  qzTiming timing("CChangeEvent::ValidatePropertyValue", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ValidatePropertyValue()", [&] {
    return ChangeEventTables::CheckPropertyValue<&BuildChangeEventPropertyValidators>(*this, valid, name, value, failure);
  });
}

// The first validator that finds the event not valid ends the test.
HRESULT CChangeEvent::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  qzTiming timing("CChangeEvent::ValidateObject", __FILE__);
  if (!valid || !failure) return E_POINTER;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ValidateObject()", [&] {
    // Every line checks its job's cost codes and categories.
    const vysuite::jc::LookupScope lookups;
    return ChangeEventTables::CheckObject<&BuildChangeEventObjectValidators>(*this, valid, failure);
  });
}

