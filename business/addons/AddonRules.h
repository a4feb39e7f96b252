// The add-on's validators: one composite per checked job-cost reference
// (contract item, extra, cost code, category), each made of ordered rules
// that ask the add-on one question and fail with the module's failure code
// and a message of Phrasebank (or of Alterwise's own table).
#pragma once

#include "business/framework/PropertyValidators.h"

class CAddon;

namespace AO {

// The add-on question a rule asks: (value, out answer).
using AddonCheck = HRESULT (CAddon::*)(VARIANT value, VARIANT_BOOL* answer);

// A rule that fails when the add-on's check answers no.  A rule that skips
// empty values passes them without asking.
class CAddonCheckRule : public CPropertyValidatorBase {
 public:
  CAddonCheckRule(QString messageSource, long messageId, long code, AddonCheck check, bool skipEmpty);
  CAddonCheckRule(long moduleMessageId, long code, AddonCheck check, bool skipEmpty);
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;

 private:
  AddonCheck check_;
  bool skipEmpty_;
};

class CContractItemValidator : public CCompositePropertyValidator {
 public:
  explicit CContractItemValidator(long maximumLength) : maximumLength_(maximumLength) {}
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 private:
  long maximumLength_;
};

class CExtraValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};

class CCostCodeValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};

class CCategoryValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};

}  // namespace AO

namespace addonrules {

// The properties with validators, in the order an add-on's validity test
// runs them.
inline constexpr const char* kValidatedProperties[] = {"ContractItem", "Extra", "CostCode", "Category"};

// The property's validator, made and initialised once per process; none
// (and S_OK) for a property without one.
[[nodiscard]] HRESULT ValidatorFor(const QString& property, CCompositePropertyValidator** validator);

}  // namespace addonrules
