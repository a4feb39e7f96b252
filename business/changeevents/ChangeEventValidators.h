// The validators of a change event's values: the composites of its checked
// properties and the business rules they hold.  Each rule reaches the event
// it tests through the object the framework hands it.
#pragma once

#include "business/framework/PropertyValidators.h"

class CChangeEvent;

namespace CE {

// Base of the change event's business rules: a test of the value against
// the event; a value that breaks it gives the rule's failure.
class CEventRule : public CPropertyValidatorBase {
 public:
  using CPropertyValidatorBase::CPropertyValidatorBase;
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;

 protected:
  // Sets `passes`; a failing look-up ends the test with its HRESULT.
  [[nodiscard]] virtual HRESULT Test(CChangeEvent& event, const VARIANT& value, bool* passes) = 0;
};

#define CE_RULE(Name)                                                                       \
  class Name : public CEventRule {                                                          \
   public:                                                                                  \
    Name();                                                                                 \
                                                                                            \
   protected:                                                                               \
    [[nodiscard]] HRESULT Test(CChangeEvent& event, const VARIANT& value, bool* passes) override; \
  };
CE_RULE(CUniqueNumberIfNotEmptyRule)
CE_RULE(CJobIsDualRule)
CE_RULE(CJobIsNewCOMethodRule)
CE_RULE(CContractExistsRule)
CE_RULE(CContractInUseRule)
CE_RULE(CContractItemExistsRule)
CE_RULE(CContractItemJobIsValidRule)
CE_RULE(CExtraExistsRule)
#undef CE_RULE

// The contract's change-order method matches the job's; its message names
// what the contract is entered on.
class CContractIsNewCOMethodRule : public CEventRule {
 public:
  explicit CContractIsNewCOMethodRule(QString enteredOn);
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 protected:
  [[nodiscard]] HRESULT Test(CChangeEvent& event, const VARIANT& value, bool* passes) override;

 private:
  QString enteredOn_;
};


// The composites, each an ordered list of rules.
class CNumberValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
class CQZJobIDValidator : public CNonZeroNumericWithRangeValidator {
 public:
  CQZJobIDValidator();
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
class CContractValidator : public CCompositePropertyValidator {
 public:
  // `forObject`: the whole event's check, which also refuses a contract in use.
  explicit CContractValidator(bool forObject = false) : forObject_(forObject) {}
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 private:
  bool forObject_;
};
class CContractItemValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
class CExtraValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
class CContactsValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};

}  // namespace CE
