// The validators of a change order's values: the composites of its checked
// properties and the business rules they hold.  Each rule reaches the order
// it tests through the object the framework hands it.
#pragma once

#include "business/framework/PropertyValidators.h"

class CChangeOrder;

namespace CO {

// The failure codes of the change order's rules
// (QZChangeManagementValidationFailureCodes).
enum ChangeOrderFailureCode : long {
  vfcQZChangeOrderNumberNotUnique = 101,
  vfcQZChangeOrderNumberRequiredIfPostApproved = 102,
  vfcQZChangeOrderJobIsDual = 103,
  vfcQZChangeOrderJobUsingNewCOMethod = 104,
  vfcQZChangeOrderContractIDRequiredIfUseContracts = 106,
  vfcQZChangeOrderContractNotFound = 107,
  vfcQZChangeOrderContractUsingNewCOMethod = 108,
  vfcQZChangeOrderContractItemNotFound = 109,
  vfcQZChangeOrderContractItemJobNotValid = 110,
  vfcQZContactDoesNotExist = 111,
};

// Alterwise's own messages and Phrasebank's.
enum ChangeOrderMessage : long {
  kDuplicateEntry = 109,
  kIsRequired = 110,
  kJobNotDual = 111,
  kJobNotNewCOMethod = 112,
  kItemNotForJob = 116,
  kContractNotValid = 651,
  kContractItemNotValid = 652,
  kContractMethodDiffers = 1917,
};

// Base of the order's business rules: a test of the value against the
// order; a value that breaks it gives the rule's failure.
class COrderRule : public CPropertyValidatorBase {
 public:
  using CPropertyValidatorBase::CPropertyValidatorBase;
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override;

 protected:
  // Sets `passes`; a failing look-up ends the test with its HRESULT.
  [[nodiscard]] virtual HRESULT Test(CChangeOrder& order, const VARIANT& value, bool* passes) = 0;
};

#define CO_RULE(Name)                                                                             \
  class Name : public COrderRule {                                                                \
   public:                                                                                        \
    Name();                                                                                       \
                                                                                                  \
   protected:                                                                                     \
    [[nodiscard]] HRESULT Test(CChangeOrder& order, const VARIANT& value, bool* passes) override; \
  };
CO_RULE(CUniqueNumberIfNotEmptyRule)
CO_RULE(CNumberRequiredIfPostApprovedRule)
CO_RULE(CJobIsDualRule)
CO_RULE(CJobIsNewCOMethodRule)
CO_RULE(CContractIsRequiredIfUseContractsRule)
CO_RULE(CContractExistsRule)
CO_RULE(CContractItemExistsRule)
CO_RULE(CContractItemJobIsValidRule)
#undef CO_RULE

// The contract's change-order method matches the job's; the message names
// what the contract is entered on (the terminology text of a code).
class CContractIsNewCOMethodRule : public COrderRule {
 public:
  explicit CContractIsNewCOMethodRule(QString termCode);
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 protected:
  [[nodiscard]] HRESULT Test(CChangeOrder& order, const VARIANT& value, bool* passes) override;

 private:
  QString termCode_;
};

// The composites, each an ordered list of rules.
#define CO_VALIDATOR(Name)                                                   \
  class Name : public CCompositePropertyValidator {                          \
   public:                                                                   \
    [[nodiscard]] HRESULT Initialize(const QString& propertyName) override; \
  };
CO_VALIDATOR(CNumberValidator)
CO_VALIDATOR(CNumberPostApprovedValidator)
CO_VALIDATOR(CContractIDValidator)
CO_VALIDATOR(CContractIDObjectValidator)
CO_VALIDATOR(CContractItemValidator)
CO_VALIDATOR(CQZContactXMLValidator)
#undef CO_VALIDATOR
class CQZJobIDValidator : public CNonZeroNumericWithRangeValidator {
 public:
  CQZJobIDValidator();
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};

}  // namespace CO
