// The validators of a commitment change order's values: the composites of
// its checked properties and the business rules they hold.  Each rule
// reaches the order it tests through the object the framework hands it.
#pragma once

#include "business/framework/PropertyValidators.h"

class CCommitmentCO;

namespace CCO {

// The failure codes of the commitment change order's rules
// (QZChangeManagementValidationFailureCodes).
enum CommitmentCOFailureCode : long {
  vfcQZContactDoesNotExist = 111,
  vfcQZCommitmentCONumberNotUnique = 162,
  vfcQZCommitmentCOJobIsDual = 163,
  vfcQZCommitmentCOJobUsingNewCOMethod = 164,
  vfcQZCommitmentCONumberRequiredIfReviseCommitment = 165,
  vfcQZCommitmentExists = 166,
  vfcQZCommitmentRequired = 167,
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
  [[nodiscard]] virtual HRESULT Test(CCommitmentCO& order, const VARIANT& value, bool* passes) = 0;
};

#define CCO_RULE(Name)                                                                            \
  class Name : public COrderRule {                                                                \
   public:                                                                                        \
    Name();                                                                                       \
                                                                                                  \
   protected:                                                                                     \
    [[nodiscard]] HRESULT Test(CCommitmentCO& order, const VARIANT& value, bool* passes) override; \
  };
CCO_RULE(CUniqueNumberIfNotEmptyRule)
CCO_RULE(CJobIsDualRule)
CCO_RULE(CJobIsNewCOMethodRule)
CCO_RULE(CCommitmentRequiredRule)
CCO_RULE(CCommitmentExistsRule)
#undef CCO_RULE

// A number is required while the order revises its commitment (only in
// the whole order's check).
class CRequiredIfReviseCommitmentRule : public COrderRule {
 public:
  explicit CRequiredIfReviseCommitmentRule(bool active);

 protected:
  [[nodiscard]] HRESULT Test(CCommitmentCO& order, const VARIANT& value, bool* passes) override;

 private:
  bool active_;
};


// The composites, each an ordered list of rules.
class CNumberValidator : public CCompositePropertyValidator {
 public:
  CNumberValidator(long maximumLength, bool reviseRule) : maximumLength_(maximumLength), reviseRule_(reviseRule) {}
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;

 private:
  long maximumLength_;
  bool reviseRule_;
};
class CQZJobIDValidator : public CNumericWithRangeValidator {
 public:
  explicit CQZJobIDValidator(double maximumJob);
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
class CCommitmentValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};
class CContactXMLValidator : public CCompositePropertyValidator {
 public:
  [[nodiscard]] HRESULT Initialize(const QString& propertyName) override;
};

}  // namespace CCO
